// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtservices.h"

#include "twips.h"

#include "platform/book/bookdatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace platform {
namespace {

QRect usableScreenPixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Whether the program has windows but none of them on the screen yet, as
// while the first page is composed at the start: a pointer set then shows
// over none of them, and setting it loads the cursor theme, milliseconds of
// the start. Without any window the override only waits for the next one.
bool onlyWindowsOnTheirWay()
{
    bool anyWindow = false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->handle())
            continue;
        if (window->isExposed())
            return false;
        anyWindow = true;
    }
    return anyWindow;
}

// How long a window just shown may take the window manager to put on the
// screen before the program goes on without waiting for it.
constexpr int ShowingWaitMs = 100;

bool aShownWindowNotOnScreen()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
        return window->isVisible() && !window->isExposed();
    });
}

} // namespace

QtDesktop::QtDesktop()
{
    // Pushed on Qt's stack of override cursors, apart from setBusyPointer's
    // own, so that a wait inside a busy stretch ends only its own hourglass.
    BookDatabase::setWaitNotice([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

QtDesktop::~QtDesktop()
{
    BookDatabase::setWaitNotice({});
}

void QtDesktop::clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

void QtDesktop::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

int QtDesktop::screenWidthTwips() const
{
    return pixelsToTwipsX(usableScreenPixels().width());
}

int QtDesktop::screenHeightTwips() const
{
    return pixelsToTwipsY(usableScreenPixels().height());
}

QPoint QtDesktop::screenOriginTwips() const
{
    const QRect usable = usableScreenPixels();
    return {pixelsToTwipsX(usable.x()), pixelsToTwipsY(usable.y())};
}

bool QtDesktop::placesWindows() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QtDesktop::setBusyPointer(bool busy)
{
    // Qt keeps a stack of override cursors; the program has one pointer.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        m_busyPointerShown = !onlyWindowsOnTheirWay();
        if (m_busyPointerShown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyPointerShown) {
        m_busyPointerShown = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

void QtDesktop::beep()
{
    QApplication::beep();
}

void QtDesktop::processEvents()
{
    QCoreApplication::processEvents();
}

void QtDesktop::showPendingWindows()
{
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(ShowingWaitMs);
    QCoreApplication::processEvents();
    while (aShownWindowNotOnScreen() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QDate QtDesktop::today() const
{
    return QDate::currentDate();
}

} // namespace platform
