// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testdesktop.h"
#include "testdialogs.h"
#include "testmessagebox.h"
#include "testprinter.h"
#include "testsettingsstore.h"

#include "platform/desktop/platform.h"

namespace platform {

// The platform for tests: every service is a double, reached through the
// usual accessors by its own type, so a test scripts it and reads what it
// recorded. The locations are empty (no place maps to a path) until the test
// sets them.
class TestPlatform final : public Platform {
public:
    TestMessageBox& messageBox() override { return m_messageBox; }
    TestDialogs& dialogs() override { return m_dialogs; }
    TestPrinter& printer() override { return m_printer; }
    TestDesktop& desktop() override { return m_desktop; }
    TestSettingsStore& settings() override { return m_settings; }
    const Locations& locations() const override { return m_locations; }
    void setLocations(const Locations& locations) { m_locations = locations; }

private:
    TestMessageBox m_messageBox;
    TestDialogs m_dialogs;
    TestPrinter m_printer;
    TestDesktop m_desktop;
    TestSettingsStore m_settings;
    Locations m_locations;
};

} // namespace platform
