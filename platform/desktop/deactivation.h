// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace platform {

// Calls `handler` whenever `window` loses activation to another window of
// this program: not to another program, and not to a message box or popup
// that belongs to `window` itself. The handler runs from the event loop,
// after the other window has become active.
void whenDeactivatedByOwnWindow(QWidget* window, std::function<void()> handler);

// Shows a window again, in front of the others and active.
void bringToFront(QWidget* window);

} // namespace platform
