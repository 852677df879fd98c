// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class QWidget;

namespace platform {

// The frame a window manager on X11 says it will put around a window, asked
// for before the window is shown (_NET_REQUEST_FRAME_EXTENTS), so that the
// window can be mapped at once at the size that leaves the outer size
// wanted, instead of being framed first and resized after.

// Asks the window manager for the frame of `window`, which is created for
// that but not shown. Does nothing where the window manager does not offer
// it, or off X11. The answer comes while the program goes on.
void askForFrameExtent(QWidget* window);

// The frame's width and height beyond the client area as the window
// manager announced it, waiting a moment for an answer not yet in; 0 x 0
// when none was asked for or none came.
QSize announcedFrameExtent(QWidget* window);

// The frame of `window` as it is once the window is framed, and as
// announced before that.
QSize expectedFrameExtent(QWidget* window);

} // namespace platform
