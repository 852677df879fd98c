#include "startup.h"

#include "app/mainwindow.h"
#include "app/session.h"
#include "app/splashwindow.h"

#include "platform/platform.h"

#include <QApplication>
#include <QFont>

void prepareVelmarinApplication()
{
    QApplication::setApplicationName(QStringLiteral("morvak"));
    QApplication::setDesktopFileName(QStringLiteral("velmarin"));
    // The windows are laid out in twips for an 8-point dialog font; a larger
    // desktop default would clip their captions.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
}

int runVelmarin(platform::Platform& platform)
{
    Session session(platform);
    InitTables(session.tables, session.flags);
    LoadSettings(platform.settings(), session.settings);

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
