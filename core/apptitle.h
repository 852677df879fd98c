// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The application title: the title of every message box, the first part of
// the main window's caption and the text of the splash and about windows.
inline const QString AppTitle = QStringLiteral("Velmarin");
