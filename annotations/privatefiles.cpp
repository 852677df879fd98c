/*
 * Finds the backups folder, creates it for its owner alone, and writes files there that only the
 * owner can read and write. Failures come back as false with a reason in error. A caller gets the
 * folder, makes it, picks a free name with timestampedPath() and then writes.
 */
#include "annotations/privatefiles.h"

#include "platform/files/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace annotations {

// An empty root gives an empty path, which makePrivateFolder() refuses, so backups never land
// relative to the working directory.
QString backupsFolder(const QString& userDataRoot)
{
    if (userDataRoot.isEmpty())
        return {};
    return QDir(userDataRoot).filePath(QStringLiteral("morvak/backups"));
}

bool makePrivateFolder(const QString& folder, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("There is no per-user data folder for the backups."));
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return fail(QStringLiteral("%1 is not a folder.").arg(QDir::toNativeSeparators(folder)));
    // Permissions are set only on a folder made here; one that already exists keeps its own.
    if (!info.exists()) {
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("The folder %1 could not be created.")
                            .arg(QDir::toNativeSeparators(folder)));
        if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner))
            return fail(QStringLiteral("The folder %1 could not be made private.")
                            .arg(QDir::toNativeSeparators(folder)));
    }
    return true;
}

bool makePrivate(const QString& path, QString* error)
{
    if (QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    if (error)
        *error = QStringLiteral("The file %1 could not be made private.")
                     .arg(QDir::toNativeSeparators(path));
    return false;
}

// False can also mean that the bytes are in place but the permissions could not be set.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return platform::replaceFile(path, bytes, error) && makePrivate(path, error);
}

QString timestampedPath(const QString& folder, const QString& prefix, const QDateTime& utc)
{
    const QString stem =
        QDir(folder).filePath(prefix + QLatin1Char('-') + utc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = stem + QStringLiteral(".json");
    // A second file within the same second gets "-2", the next "-3". The name is only looked up,
    // not reserved, until the caller writes it.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.json").arg(n);
    return path;
}

} // namespace annotations
