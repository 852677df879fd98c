// SPDX-License-Identifier: GPL-3.0-or-later
#include "deactivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

// Calls a handler when activation passes from a watched window to another one of the program. The
// event filter notices the loss, puts the decision off to the event loop, and there climbs the new
// active window's parents to leave out the watched window and its descendants.
bool belongsTo(const QWidget* candidate, const QWidget* window)
{
    for (const QWidget* w = candidate; w; w = w->parentWidget()) {
        if (w == window)
            return true;
    }
    return false;
}

class DeactivationFilter : public QObject {
public:
    DeactivationFilter(QWidget* window, std::function<void()> handler)
        : QObject(window)
        , m_window(window)
        , m_handler(std::move(handler))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowDeactivate) {
            // The newly active window is known only once activation settles.
            QTimer::singleShot(0, this, [this] {
                QWidget* active = QApplication::activeWindow();
                // activeWindow() is null when another program has taken over. The window may also
                // have been hidden since the event.
                if (m_window && m_window->isVisible() && active && !belongsTo(active, m_window))
                    m_handler();
            });
        }
        // The event is only observed and still reaches the window.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_handler;
};

} // namespace

void whenDeactivatedByOwnWindow(QWidget* window, std::function<void()> handler)
{
    new DeactivationFilter(window, std::move(handler));
}

void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace platform
