// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/editshortcuts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace output {
namespace {

// Decides, before the menu's shortcuts, whether the box takes Ctrl+C and
// Ctrl+X itself. A shortcut-override event the box accepts is the box's; one
// left unaccepted goes on to the menus.
class ShortcutFilter : public QObject {
public:
    ShortcutFilter(QWidget& box, std::function<bool()> hasSelection)
        : QObject(&box)
        , m_hasSelection(std::move(hasSelection))
    {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            key->setAccepted(m_hasSelection());
            return true;
        }
        if (key->matches(QKeySequence::Cut)) {
            key->accept();
            return true;
        }
        return false;
    }

private:
    std::function<bool()> m_hasSelection;
};

} // namespace

void keepEditingShortcuts(QLineEdit& box)
{
    new ShortcutFilter(box, [&box] { return box.hasSelectedText(); });
}

void keepEditingShortcuts(QPlainTextEdit& box)
{
    new ShortcutFilter(box, [&box] { return box.textCursor().hasSelection(); });
}

} // namespace output
