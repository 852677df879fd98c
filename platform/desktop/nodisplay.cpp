// SPDX-License-Identifier: GPL-3.0-or-later
#include "nodisplay.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Puts a message handler in front of the current one to catch Qt's fatal message about the
// platform plugin. For that message it works out from the environment which display was tried,
// prints this and exits; other messages go to the handler saved here.
QtMessageHandler previousHandler = nullptr;

// The variable that names the display of the platform Qt tries first.
QByteArray displayVariable()
{
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    // The variable may hold a list: "wayland;xcb" gives "wayland". Unset, it gives an empty name,
    // which is treated like xcb below.
    const QByteArray first = platforms.split(';').value(0).trimmed();
    if (first.startsWith("wayland"))
        return "WAYLAND_DISPLAY";
    if (first.isEmpty() || first.startsWith("xcb"))
        return "DISPLAY";
    // Another platform, such as "offscreen", has no display variable, so the report names the
    // platform setting instead.
    return {};
}

QByteArray whatWasLookedAt()
{
    const QByteArray variable = displayVariable();
    if (variable.isEmpty())
        return "the platform QT_QPA_PLATFORM=" + qgetenv("QT_QPA_PLATFORM") + " could not start";
    const QByteArray value = qgetenv(variable.constData());
    // A variable set to nothing is reported as not set.
    if (value.isEmpty())
        return variable + " is not set";
    return variable + '=' + value + " did not answer";
}

void reportInsteadOfAborting(QtMsgType type, const QMessageLogContext& context,
                             const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr,
                     "velmarin: no display could be opened: %s\n"
                     "velmarin: the window needs one; --help, --version, --import, "
                     "--export-notes and --import-notes work without.\n",
                     whatWasLookedAt().constData());
        // _Exit runs no exit handlers or destructors and need not flush streams, so buffered
        // output is written out first.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

void reportMissingDisplayPlainly()
{
    previousHandler = qInstallMessageHandler(reportInsteadOfAborting);
}

} // namespace platform
