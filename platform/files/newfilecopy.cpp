// SPDX-License-Identifier: GPL-3.0-or-later
#include "newfilecopy.h"

#include "replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

// Copies a file by reading the whole source into memory, and only then makes the folders and
// writes, so that a source that cannot be read leaves no new folders behind.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool copyToNewFile(const QString& source, const QString& target, QString* error)
{
    QString reason;
    // The lambda runs at once, so each failure can return where it happens while one place below
    // hands `reason` to a caller who wants it.
    const bool copied = [&] {
        const QFileInfo at(target);
        // exists() follows links and is false for one that leads nowhere, so a link is looked for
        // as well.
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
        // readAll returns what it got before a failure, so only error() tells a part from the
        // whole.
        if (from.error() != QFileDevice::NoError) {
            reason = QStringLiteral("%1 could not be read: %2").arg(native(source), from.errorString());
            return false;
        }
        if (!makePrivateFolder(at.absolutePath(), &reason))
            return false;
        QString replaceError;
        if (!replaceFile(target, bytes, &replaceError, FileAccess::OwnerOnly)) {
            reason = QStringLiteral("%1 could not be written: %2").arg(native(target), replaceError);
            return false;
        }
        return true;
    }();
    if (!copied && error)
        *error = reason;
    return copied;
}

} // namespace platform
