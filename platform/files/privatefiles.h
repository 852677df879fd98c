// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace platform {

// The folder of the reader's notes backups and of the notes an import could
// not place: <per-user data folder>/morvak/backups, or "" when there is no
// per-user data folder.
QString backupsFolder(const QString& userDataRoot);

// Creates the backups folder when it is missing, readable by the owner alone
// (0700); fails when there is no per-user data folder ("").
bool makeBackupsFolder(const QString& folder, QString* error);

// Writes the whole file through the whole-file replace; a new file is the
// owner's alone (0600).
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error);

// "<prefix>-YYYYMMDD-HHMMSS.json" in `folder` for the moment `utc`, with
// "-2", "-3" ... before the extension when that name is taken.
QString timestampedPath(const QString& folder, const QString& prefix, const QDateTime& utc);

} // namespace platform
