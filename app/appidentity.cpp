// SPDX-License-Identifier: GPL-3.0-or-later
#include "appidentity.h"

#include "core/apptitle.h"

#include <QGuiApplication>

void nameTheApplication()
{
    // The name alone, not a display name as well: Qt would append a display
    // name to every window's caption ("Search Notes — Velmarin"), and the
    // captions are the program's own. The display name reads the same
    // without it.
    QGuiApplication::setApplicationName(AppTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmarin.velmarin"));
}
