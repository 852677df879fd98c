// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblename.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace platform {
namespace {

const char* const RoleProperty = "velmarinAccessibleRole";
const char* const NamedComboProperty = "velmarinNamedCombo";

// A combo box as a screen reader meets it, named by its caption. (Qt's own
// answer on this platform names a combo box by its value, "3" or "AND",
// whatever name it was given.) Its value, its parts and its actions are
// those of Qt's own: the list, then the typing field when there is one.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && combo()->accessibleName().isEmpty()))
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        if (t == QAccessible::Accelerator)
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return combo()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!combo()->isEditable())
            return nullptr;
        const QRect field(combo()->lineEdit()->mapToGlobal(QPoint(0, 0)), combo()->lineEdit()->size());
        return field.contains(x, y) ? child(1) : nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
};

// Answers for the controls given a role of their own and for the combo
// boxes named by a caption, before the widget's class is asked.
QAccessibleInterface* programInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && combo->property(NamedComboProperty).toBool())
        return new NamedComboBox(combo);
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

void installProgramInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(programInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

class CaptionAnnouncer : public QObject {
public:
    explicit CaptionAnnouncer(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange && watched == parent()) {
            QAccessibleEvent changed(watched, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
        // The event is only observed; the window still handles it.
        return false;
    }
};

} // namespace

QString readableCaption(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the marker and takes the next character as it is, so the second ampersand of "&&"
        // is kept. A lone ampersand at the very end has nothing to mark and stays.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

void setAccessibleCaption(QWidget* control, const QString& caption)
{
    const QString name = readableCaption(caption);
    // Marked before it is named: naming it tells a screen reader listening,
    // which asks for its interface there and then.
    if (qobject_cast<QComboBox*>(control)) {
        installProgramInterfaces();
        control->setProperty(NamedComboProperty, true);
        // One made before, as when the box was filled first (a new value is
        // told as it comes), gives way to the named one.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control);
        if (made && !dynamic_cast<NamedComboBox*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    control->setAccessibleName(name);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->view()->setAccessibleName(name);
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        area->verticalScrollBar()->setAccessibleName(name);
        area->horizontalScrollBar()->setAccessibleName(name);
    }
}

void nameAfterFrame(QWidget* input)
{
    // The nearest group box wins, and the search stops at the window. The input must already have
    // its parent when this is called.
    for (QWidget* w = input->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            setAccessibleCaption(input, frame->title());
            return;
        }
    }
}

void nameAfterLabel(QLabel* label, QWidget* input)
{
    label->setBuddy(input);
    setAccessibleCaption(input, label->text());
}

void setAccessibleRole(QWidget* control, QAccessible::Role role)
{
    installProgramInterfaces();
    control->setProperty(RoleProperty, int(role));
}

void announceCaptionChanges(QWidget* window)
{
    new CaptionAnnouncer(window);
}

} // namespace platform
