// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/privatefiles.h"

#include "platform/files/replacefile.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

// Names the backups folder and the files stamped with a time, and leaves making folders and
// writing files to makePrivateFolder and replaceFile, with access for the owner only.
QString backupsFolder(const QString& userDataRoot)
{
    if (userDataRoot.isEmpty())
        return {};
    return QDir(userDataRoot).filePath(QStringLiteral("morvak/backups"));
}

bool makeBackupsFolder(const QString& folder, QString* error)
{
    if (!folder.isEmpty())
        return makePrivateFolder(folder, error);
    if (error)
        *error = QStringLiteral("There is no per-user data folder for the backups.");
    return false;
}

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return replaceFile(path, bytes, error, FileAccess::OwnerOnly);
}

// Finds a free name but reserves nothing: two calls for the same second give the same path unless
// the first file is written in between.
QString timestampedPath(const QString& folder, const QString& prefix, const QDateTime& utc)
{
    const QString stem =
        QDir(folder).filePath(prefix + QLatin1Char('-') + utc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = stem + QStringLiteral(".json");
    // With stem.json and stem-2.json taken, n goes from 2 to 3 and stem-3.json is returned.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.json").arg(n);
    return path;
}

} // namespace platform
