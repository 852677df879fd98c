// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window as start-up leaves it, over the session's platform: the
// settings read, the load steps run, the book open and the window shown.

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/desktop/platform.h"

#include <memory>

// Null when the book could not be found or opened.
inline std::unique_ptr<MainWindow> loadMainWindow(Session& session)
{
    LoadSettings(session.platform.settings(), session.settings);
    auto window = std::make_unique<MainWindow>(session);
    if (!window->Form_Load() || !window->openBook())
        return nullptr;
    window->show();
    return window;
}
