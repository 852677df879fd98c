// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QPoint>
#include <QString>

namespace platform {

// The rest of what the program asks of the desktop: the clipboard, the
// screen, the bell, the event loop and the calendar.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual void clearClipboard() = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // The part of the primary screen that windows may use, without the
    // panels and task bars that would cover them: its size in twips (1440 to
    // the inch), and its top left corner in twips from the screen's.
    virtual int screenWidthTwips() const = 0;
    virtual int screenHeightTwips() const = 0;
    virtual QPoint screenOriginTwips() const = 0;
    // Whether a window may choose where on the screen it stands: so under
    // X11; not under Wayland, where the compositor places every window and
    // keeps from the program where it did, and where the panels are.
    virtual bool placesWindows() const = 0;
    // The hourglass (true) or the normal pointer (false), for the whole
    // program.
    virtual void setBusyPointer(bool busy) = 0;

    virtual void beep() = 0;
    // Lets the window system handle what is pending, once.
    virtual void processEvents() = 0;
    // The same, and then waits a moment, a tenth of a second at most, for
    // every window just shown to be put on the screen and painted: the
    // window manager does that only after the window is shown.
    virtual void showPendingWindows() = 0;
    virtual QDate today() const = 0;
};

} // namespace platform
