// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.h"

#include "platform/settings/inisettingsstore.h"
#include "qtservices.h"

namespace platform {
namespace {

// Holds one of each desktop service by value and hands them out by reference through the Platform
// interface. The references therefore stay valid just as long as the object from
// createQtPlatform(), which the caller owns and must keep while any service is in use.
class QtPlatform final : public Platform {
public:
    MessageBox& messageBox() override { return m_messageBox; }
    CommonDialogs& dialogs() override { return m_dialogs; }
    Printer& printer() override { return m_printer; }
    Desktop& desktop() override { return m_desktop; }
    SettingsStore& settings() override { return m_settings; }
    const Locations& locations() const override { return m_locations; }

private:
    QtMessageBox m_messageBox;
    QtCommonDialogs m_dialogs;
    QtPrinter m_printer;
    QtDesktop m_desktop;
    IniSettingsStore m_settings{IniSettingsStore::userConfigFolder()};
    Locations m_locations = Locations::forThisProgram();
};

} // namespace

std::unique_ptr<Platform> createQtPlatform()
{
    return std::make_unique<QtPlatform>();
}

} // namespace platform
