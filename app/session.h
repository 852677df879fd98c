// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/fixedtables.h"
#include "core/usersettings.h"
#include "reading/viewflags.h"

namespace platform {
class Platform;
}

// The program's shared state for the whole run: the platform it talks to,
// the settings kept between runs, the fixed tables and the view flags.
struct Session {
    explicit Session(platform::Platform& p)
        : platform(p)
    {
    }

    platform::Platform& platform;
    UserSettings settings;
    FixedTables tables;
    ViewFlags flags;
};
