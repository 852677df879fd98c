// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace platform {

// Work to do if the process ends through exit() while the program still
// runs, as Qt's X11 connection does when the display goes away: the event
// loop is gone then, so the work must not touch any widget. An empty
// function (the program's own end) cancels it.
void setLastChanceExit(std::function<void()> work);

} // namespace platform
