/*
 * Answers desktop requests through Qt, from clipboard and beep to screen measures and the busy
 * pointer. The screen measures share one pixel rectangle, converted to twips separately across and
 * down.
 */
#include "qtservices.h"

#include "twips.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

// The available area leaves out space the system reserves, such as a taskbar. Without a primary
// screen it is empty at 0,0.
QRect usableScreenPixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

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

void QtDesktop::setBusyPointer(bool busy)
{
    // Qt keeps a stack of override cursors; the program has one pointer.
    if (busy == m_busy)
        return;
    // Remembering the state pairs one push with one pop, so two calls with true are undone by a
    // single call with false.
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtDesktop::beep()
{
    QApplication::beep();
}

void QtDesktop::processEvents()
{
    QCoreApplication::processEvents();
}

QDate QtDesktop::today() const
{
    return QDate::currentDate();
}

} // namespace platform
