// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/startup.h"

#include "platform/desktop/nodisplay.h"
#include "platform/desktop/platform.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Decodes argv without Qt's application object, since main needs the list to choose which kind of
// application to create.
QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Looks at the raw bytes first; once fromLocal8Bit has replaced those it cannot decode, the
    // original name is lost.
    if (!checkArgumentBytes(argc, argv, err))
        return 2;
    // Help, the version, an import and the notes commands need no window,
    // nor a display.
    if (runsInTerminal(argumentList(argc, argv))) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("morvak"));
        return runCommandLine(QCoreApplication::arguments(), platform::Locations::forThisProgram(),
                              out, err);
    }

    // Must precede QApplication, whose constructor ends the program when it finds no display.
    platform::reportMissingDisplayPlainly();
    QApplication app(argc, argv);
    prepareVelmarinApplication();
    // Checked only now, because QApplication's constructor removes the options Qt itself
    // understands from the list.
    if (!checkWindowArguments(QApplication::arguments(), err))
        return 2;
    const auto platform = platform::createQtPlatform();
    endVelmarin(runVelmarin(*platform));
}
