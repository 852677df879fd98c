// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowframe.h"

#include <QEvent>
#include <QWidget>

namespace platform {
namespace {

// Watches a window until its frame is known, then places it once more and
// goes away.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget* window, std::function<void()> place)
        : QObject(window)
        , m_window(window)
        , m_place(std::move(place))
    {
        // The window is also this object's parent, so a placement still waiting when the window is
        // destroyed goes with it.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate: break;
        default: return false;
        }
        if (watched != m_window || m_done || frameExtent(m_window).isNull())
            return false;
        // Set before m_place(), whose moves and resizes can come straight back to this filter and
        // would place again. Deletion is deferred because the filter is still running.
        m_done = true;
        m_place();
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_place;
    bool m_done = false;
};

} // namespace

QSize frameExtent(const QWidget* window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

void placeByFrame(QWidget* window, std::function<void()> place)
{
    place();
    // A null extent counts as a frame not yet known. A window that never gets one keeps its first
    // placement, and the watcher stays until the window goes.
    if (frameExtent(window).isNull())
        new FramePlacement(window, std::move(place));
}

} // namespace platform
