#include "startup.h"

#include "app/mainwindow.h"
#include "app/session.h"
#include "app/splashwindow.h"

#include "platform/platform.h"

#include <QApplication>
#include <QFont>

#include <cstdio>
#include <cstdlib>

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

    auto window = std::make_unique<MainWindow>(session);
    const bool loaded = window->Form_Load();
    splash.reset();
    if (!loaded)
        return 1;
    window->show();
    if (!window->openBook())
        return 1;
    const int status = QApplication::exec();
    // The window and the book it holds are left to the end of the process
    // (endVelmarin): freeing a large book piece by piece takes longer than
    // the rest of the exit.
    window.release();
    return status;
}

void endVelmarin(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}
