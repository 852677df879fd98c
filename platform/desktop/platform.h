// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commondialogs.h"
#include "desktop.h"
#include "platform/files/locations.h"
#include "messagebox.h"
#include "printer.h"
#include "platform/settings/settingsstore.h"

#include <memory>

namespace platform {

// Everything the windows ask of the outside world, in one place they are
// handed. The real platform is built on Qt; tests hand in doubles.
class Platform {
public:
    virtual ~Platform() = default;

    virtual MessageBox& messageBox() = 0;
    virtual CommonDialogs& dialogs() = 0;
    virtual Printer& printer() = 0;
    virtual Desktop& desktop() = 0;
    virtual SettingsStore& settings() = 0;
    virtual const Locations& locations() const = 0;
};

// The platform of the running program: Qt's dialogs, printer and clipboard,
// the settings file under the per-user config folder and the real locations.
std::unique_ptr<Platform> createQtPlatform();

} // namespace platform
