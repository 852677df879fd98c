// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, driven a line at a time from standard input as a reader
// would drive it, for the test of two programs kept in step by a sync tool:
//   type <text>   types the text into the note box with real key events and
//                 pages on and back, which stores it; prints "stored"
//   note          prints "note: <the note box's text>"
//   conflicts     prints "conflicts: <rows of Notes Changed on Two Machines>"
//   keep both     presses "Keep &Both" there; prints "kept"
//   quit          closes the window
// Prints "ready" once the first page is up. Every message box is printed as
// "message: <text>" and answered OK.

#include "annotations/notesinstepwindows/twomachineswindow.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/book/recordset.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/textbox.h"
#include "reading/datacontrol.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

MainWindow* mainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(window);
            main && main->isVisible() && main->windowTitle().startsWith(QLatin1String("Velmarin -")))
            return main;
    }
    return nullptr;
}

void run(MainWindow& window, const QString& command)
{
    auto* conflicts = window.findChild<annotations::TwoMachinesWindow*>();
    if (command.startsWith(QLatin1String("type "))) {
        window.txtNote().setFocus();
        window.txtNote().selectAll();
        QTest::keyClicks(&window.txtNote(), command.mid(5));
        window.datMain().Recordset()->moveNext();
        window.datMain().Recordset()->movePrevious();
        say(QStringLiteral("stored"));
    } else if (command == QLatin1String("note")) {
        say(QStringLiteral("note: ") + window.txtNote().text());
    } else if (command == QLatin1String("conflicts")) {
        const int rows = conflicts && conflicts->isVisible()
                             ? conflicts->findChild<QListWidget*>(QStringLiteral("lstConflicts"))->count()
                             : 0;
        say(QStringLiteral("conflicts: %1").arg(rows));
    } else if (command == QLatin1String("keep both") && conflicts) {
        conflicts->findChild<QPushButton*>(QStringLiteral("cmdKeepBoth"))->click();
        say(QStringLiteral("kept"));
    } else if (command == QLatin1String("quit")) {
        window.close();
    } else {
        say(QStringLiteral("unknown: ") + command);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvak"));
    const auto platform = platform::createQtPlatform();

    bool ready = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&ready] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            say(QStringLiteral("message: ") + box->text().replace(QLatin1String("\r\n"), QLatin1String("\\n")));
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            return;
        }
        if (!ready && mainWindow()) {
            ready = true;
            say(QStringLiteral("ready"));
        }
    });
    driver.start();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QString command = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (MainWindow* window = mainWindow())
                run(*window, command);
        }
    });
    return runVelmarin(*platform);
}
