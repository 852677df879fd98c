// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "app/appidentity.h"
#include "app/jetbookoffer.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "app/settingsnotsaved.h"
#include "app/splashwindow.h"

#include "core/messages.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/fontdatabasewarmup.h"
#include "platform/desktop/lastchanceexit.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/readableselection.h"
#include "platform/desktop/terminationsignals.h"
#include "platform/files/keptfiles.h"
#include "platform/files/leftoverwrites.h"
#include "platform/desktop/twips.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QSessionManager>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// What must fit the screen however large the windows grow: the main
// window's four frames side by side, with its border (their width alone
// counts), and the largest fixed dialog (the bookmarks) with a title bar.
constexpr QSize MainFramesRowTwips{10500, 1};
constexpr QSize LargestDialogTwips{7800, 5700};

// Tells the reader once, at the start after the damage, what was kept of a
// damaged settings file and where its copy is; the save at exit then
// replaces the file.
void reportSettingsDamage(platform::Platform& platform, const UserSettings& settings,
                          QWidget* window)
{
    const std::optional<platform::SettingsDamage> damage = settingsDamage(platform.settings());
    if (!damage)
        return;
    int bookmarks = 0;
    for (int slot = 0; slot < Bookmarks::SlotCount; ++slot)
        bookmarks += settings.bookmarks.BookMarkText[slot].trimmed().isEmpty() ? 0 : 1;
    const QString among = bookmarks == 0   ? QString()
                          : bookmarks == 1 ? QStringLiteral(", among them 1 bookmark")
                                           : QStringLiteral(", among them %1 bookmarks").arg(bookmarks);
    const QString text =
        QStringLiteral("The settings file was damaged:\r\n%1\r\n\r\n"
                       "Velmarin kept the %2 settings it could read whole%3; everything else is "
                       "back to its default.\r\n\r\n")
            .arg(damage->filePath)
            .arg(damage->keptCount)
            .arg(among) +
        (damage->copyPath.isEmpty()
             ? QStringLiteral("The damaged file could not be copied aside.")
             : QStringLiteral("A copy of the damaged file is kept at:\r\n") + damage->copyPath);
    showMessage(platform.messageBox(), window, text, platform::MessageIcon::Exclamation);
}

} // namespace

void prepareVelmarinApplication()
{
    nameTheApplication();
    platform::keepSelectionReadable();
    // The windows are laid out in twips for an 8-point dialog font. A
    // desktop that asks for larger text has them grow as a whole, as far as
    // the screen holds the largest: the main window's row of frames across
    // 98 % of it, and the bookmarks dialog with its title bar.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize usable = screen->availableGeometry().size();
    const qreal asked = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF() /
                        platform::DesignPointSize;
    const qreal fits = std::min(
        platform::scaleToFit(MainFramesRowTwips, QSize(int(0.98 * usable.width()), usable.height())),
        platform::scaleToFit(LargestDialogTwips, usable));
    platform::setWindowScale(std::max<qreal>(1, std::min(asked, fits)));
}

int runVelmarin(platform::Platform& platform)
{
    // Installed first, so that a signal during start-up waits for the event
    // loop instead of ending the program at once.
    platform::TerminationSignals terminationSignals;
    // Started before anything else, to run while the splash is built and
    // shown.
    const platform::FontDatabaseWarmUp fontDatabase;
    // What whole-file writes killed on the way left is removed, and the
    // writes from now on are recorded so that it can be.
    platform::recordWritesIn(platform::writesRecordFolder(platform.locations().userDataRoot));
    platform::removeLeftoverWrites();
    // No export or save writes over the program's own files.
    const platform::KeptFile ownFolder = platform::keepOwnFolder(platform.locations().userDataRoot);
    Session session(platform);
    InitTables(session.tables, session.flags);
    LoadSettings(platform.settings(), session.settings);
    {
        // A signal while the Jet question or the import's progress is up
        // closes it, which answers No or stops the import: the program ends
        // as a signal ends it elsewhere, with nothing written.
        const QMetaObject::Connection closeQuestion = QObject::connect(
            &terminationSignals, &platform::TerminationSignals::received, qApp, [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
        const bool goOn =
            offerJetImport(platform, [&terminationSignals] { return terminationSignals.hasReceived(); });
        QObject::disconnect(closeQuestion);
        if (!goOn)
            return terminationSignals.hasReceived() ? 0 : 1;
    }

    auto splash = std::make_unique<SplashWindow>(platform.desktop());
    splash->show();
    platform.desktop().showPendingWindows();

    auto window = std::make_unique<MainWindow>(session);
    const bool loaded = window->Form_Load();
    splash.reset();
    if (!loaded)
        return 1;
    window->show();
    if (!window->openBook())
        return 1;
    reportSettingsDamage(platform, session.settings, window.get());
    if (const std::optional<QString> notice =
            takeSettingsNotSavedNotice(platform.locations().userDataRoot))
        showMessage(platform.messageBox(), window.get(),
                    QStringLiteral("When Velmarin was last ended by a signal, it could not save "
                                   "your settings and bookmarks.\r\n\r\n") +
                        *notice,
                    platform::MessageIcon::Exclamation);

    // A signal ends the program as closing the window does; one that came
    // while the program started (the splash lets events run) does so once
    // the event loop runs.
    QObject::connect(&terminationSignals, &platform::TerminationSignals::received, window.get(),
                     &MainWindow::closeForSignal);
    if (terminationSignals.hasReceived())
        QMetaObject::invokeMethod(window.get(), &MainWindow::closeForSignal, Qt::QueuedConnection);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, window.get(),
                     [&window](QSessionManager&) { window->commitData(); });
    platform::setLastChanceExit([&window] { window->storeWhatIsHeld(); });
    const int status = QApplication::exec();
    platform::setLastChanceExit({});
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
