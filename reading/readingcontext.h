// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/usersettings.h"
#include "reading/viewflags.h"

class QWidget;

namespace platform {
class Platform;
}

namespace reading {

class DataControl;

// What the reading view's pieces share: the platform, the reader's display
// settings, the view flags, the main data control and the main window.
struct ReadingContext {
    platform::Platform& platform;
    DisplaySettings& display;
    ViewFlags& flags;
    DataControl& datMain;
    QWidget& window;
};

} // namespace reading
