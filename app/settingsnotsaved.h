// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// When a signal ended the program and the settings could not be saved, no
// one may be there to read a message: the reason is kept in a file of the
// program's own (<per-user data folder>/morvak/settings-not-saved.txt) for
// the next start to tell.

// Keeps `reason` for the next start; false when it cannot be kept either
// (the reason has gone to standard error all the same).
bool keepSettingsNotSavedNotice(const QString& userDataRoot, const QString& reason);

// What the last ending kept, removed as it is taken; nothing when there is
// none.
std::optional<QString> takeSettingsNotSavedNotice(const QString& userDataRoot);
