// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Gives the keyboard focus to a control and brings its window to the front,
// active. Focus set in a window that is not active only waits there: the
// reader's next keys would go on to whichever window is active, as after a
// message box, when the window manager may activate another window of the
// program.
void giveFocus(QWidget* control);

} // namespace platform
