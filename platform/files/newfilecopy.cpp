#include "newfilecopy.h"

#include "replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace platform {
namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Makes `folder` and every folder missing above it, each for the owner alone.
bool makeOwnFolders(const QString& folder, QString* error)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(folder); !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString& path : missing) {
        if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST) {
            *error = QStringLiteral("The folder %1 could not be made: %2")
                         .arg(native(path), qt_error_string(errno));
            return false;
        }
    }
    return true;
}

} // namespace

bool copyToNewFile(const QString& source, const QString& target, QString* error)
{
    QString reason;
    const bool copied = [&] {
        const QFileInfo at(target);
        if (at.exists() || at.isSymLink()) {
            reason = QStringLiteral("%1 already exists.").arg(native(target));
            return false;
        }
        QFile from(source);
        if (!from.open(QIODevice::ReadOnly)) {
            reason = QStringLiteral("%1 could not be read: %2").arg(native(source), from.errorString());
            return false;
        }
        const QByteArray bytes = from.readAll();
        if (from.error() != QFileDevice::NoError) {
            reason = QStringLiteral("%1 could not be read: %2").arg(native(source), from.errorString());
            return false;
        }
        if (!makeOwnFolders(at.absolutePath(), &reason))
            return false;
        QString replaceError;
        if (!replaceFile(target, bytes, &replaceError)) {
            reason = QStringLiteral("%1 could not be written: %2").arg(native(target), replaceError);
            return false;
        }
        // A new file gets the usual mode (0644 under umask 022); the copy
        // holds only what the source holds until it is the owner's alone.
        if (!QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner)) {
            reason = QStringLiteral("%1 could not be made private.").arg(native(target));
            QFile::remove(target);
            return false;
        }
        return true;
    }();
    if (!copied && error)
        *error = reason;
    return copied;
}

} // namespace platform
