// SPDX-License-Identifier: GPL-3.0-or-later
#include "designedwindow.h"

#include "twips.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// Presses a focused command button on Enter or Return.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!enter || modifiers != Qt::NoModifier || !button || !button->isEnabled())
            return false;
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

// Whether the widget is a menu bar or a menu, or stands in one.
bool inMenus(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget))
            return true;
    return false;
}

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0 || widget->focusProxy();
}

// The direct children of `container` in reading order: rows from the top,
// a row being the widgets that begin above the bottom of its first one, and
// each row from the left. Widgets not yet placed keep the order they were
// made in.
std::vector<QWidget*> childrenInReadingOrder(QWidget* container)
{
    if (QLayout* layout = container->layout())
        layout->activate();
    std::vector<QWidget*> children;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            children.push_back(child);
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    for (auto rowStart = children.begin(); rowStart != children.end();) {
        const int rowBottom = (*rowStart)->geometry().bottom();
        auto rowEnd = std::find_if(rowStart + 1, children.end(), [&](const QWidget* w) {
            return w->geometry().top() > rowBottom;
        });
        std::stable_sort(rowStart, rowEnd, [](const QWidget* a, const QWidget* b) {
            return a->geometry().left() < b->geometry().left();
        });
        rowStart = rowEnd;
    }
    return children;
}

// A control that takes Tab is one stop; a container is walked into.
void collectTabStops(QWidget* container, std::vector<QWidget*>& stops)
{
    for (QWidget* child : childrenInReadingOrder(container)) {
        if (takesTab(child))
            stops.push_back(child);
        else
            collectTabStops(child, stops);
    }
}

} // namespace

QFont designFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(scaledPointSize(DesignPointSize));
    return font;
}

qreal scaledPointSize(qreal points)
{
    return points * windowScale();
}

void orderTabsByPlace(QWidget* window)
{
    std::vector<QWidget*> stops;
    collectTabStops(window, stops);
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void setUpDesignedWindow(QWidget* window)
{
    // A window with a menu bar keeps the desktop's font itself, for the
    // menu bar to take; its controls take the design font all the same.
    const bool hasMenuBar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window->testAttribute(Qt::WA_SetFont) && !hasMenuBar)
        window->setFont(designFont());
    const bool windowHasFont = window->testAttribute(Qt::WA_SetFont);
    // Each control holds the font as its own too: a theme gives fonts by
    // class (push buttons, labels, frames), and those come before a font
    // the control only inherits. A control that chose its own keeps it.
    // (Parents come before their children here.)
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->testAttribute(Qt::WA_SetFont) || inMenus(control))
            continue;
        QWidget* parent = control->parentWidget();
        control->setFont(parent == window && !windowHasFont ? designFont() : parent->font());
    }
    orderTabsByPlace(window);
    auto* enter = new EnterPressesButton(window);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))
            button->installEventFilter(enter);
}

} // namespace platform
