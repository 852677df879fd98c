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
    // `hasSelection` is empty for the page box, which never takes Ctrl+C.
    ShortcutFilter(QWidget& box, std::function<bool()> hasSelection, bool cuts)
        : QObject(&box)
        , m_hasSelection(std::move(hasSelection))
        , m_cuts(cuts)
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
            key->setAccepted(m_hasSelection && m_hasSelection());
            return true;
        }
        if (m_cuts && key->matches(QKeySequence::Cut)) {
            key->accept();
            return true;
        }
        return false;
    }

private:
    std::function<bool()> m_hasSelection;
    bool m_cuts;
};

} // namespace

void keepEditingShortcuts(QLineEdit& box)
{
    new ShortcutFilter(
        box, [&box] { return box.hasSelectedText(); }, true);
}

void keepEditingShortcuts(QPlainTextEdit& box)
{
    new ShortcutFilter(
        box, [&box] { return box.textCursor().hasSelection(); }, true);
}

void leaveCopyToMenu(QPlainTextEdit& page)
{
    new ShortcutFilter(page, {}, false);
}

} // namespace output
