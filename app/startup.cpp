#include "startup.h"

#include "app/jetbookoffer.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "app/splashwindow.h"

#include "platform/platform.h"

#include <QApplication>

int runVelmarin(platform::Platform& platform)
{
    Session session(platform);
    InitTables(session.tables, session.flags);
    LoadSettings(platform.settings(), session.settings);
    if (!offerJetImport(platform))
        return 1;

    auto splash = std::make_unique<SplashWindow>(platform.desktop());
    splash->show();
    platform.desktop().processEvents();

    MainWindow window(session);
    const bool loaded = window.Form_Load();
    splash.reset();
    if (!loaded)
        return 1;
    window.show();
    if (!window.openBook())
        return 1;
    return QApplication::exec();
}
