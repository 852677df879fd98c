/*
 * Gives controls the names and roles that assistive technology reads. Names come from captions
 * with the access key marker removed, and are copied once, so a later change of label or frame
 * title needs a new call. Roles travel as a dynamic property on the widget, which a factory
 * registered with QAccessible looks up when an interface is wanted. Caption changes are reported
 * by an event filter that the window owns.
 */
#include "accessiblename.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace platform {
namespace {

const char* const RoleProperty = "velmarinAccessibleRole";

// Answers for the controls given a role of their own, before the widget's
// class is asked.
QAccessibleInterface* interfaceWithRole(const QString&, QObject* object)
{
    // A null answer leaves the object to Qt's other factories, so controls without the property
    // keep their usual interface.
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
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
    control->setAccessibleName(name);
    // The list and the typing field are widgets of their own and don't take over the combo box's
    // name.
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
    // A static local is initialised once, so the factory is registered a single time however many
    // controls get a role.
    static const bool installed = [] {
        QAccessible::installFactory(interfaceWithRole);
        return true;
    }();
    Q_UNUSED(installed);
    control->setProperty(RoleProperty, int(role));
}

void announceCaptionChanges(QWidget* window)
{
    new CaptionAnnouncer(window);
}

} // namespace platform
