// SPDX-License-Identifier: GPL-3.0-or-later
#include "filekind.h"

#include <QFile>
#include <QLocale>

#include <sys/stat.h>

namespace platform {

// Tells what kind of thing a path names, and reads a regular file under a size limit. The read
// asks for the kind first, since opening a named pipe would wait for a writer, and then checks the
// size twice: as the file states it, and by the bytes that come.
QString specialFileReason(const QString& path)
{
    struct stat info {};
    // A path that cannot be looked up gives no reason here; in readBoundedFile the open then
    // reports the system's error.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 ||
        S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("This is a folder, not a file.");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("This is a device, not a file.");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("This is a named pipe, not a file.");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("This is a socket, not a file.");
    return QStringLiteral("This is not a regular file.");
}

bool readBoundedFile(const QString& path, qint64 mostBytes, QByteArray* bytes, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (const QString special = specialFileReason(path); !special.isEmpty())
        return fail(special);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QString tooLarge =
        QStringLiteral("The file is larger than %1 MB, more than Velmarin reads.")
            .arg(QLocale::c().toString(mostBytes / 1'000'000));
    if (file.size() > mostBytes)
        return fail(tooLarge);
    // One byte more than the limit tells a full file from one too large: with a limit of 10, a
    // file of 10 gives 10 and passes, one grown to 12 gives 11 and is refused.
    QByteArray read = file.read(mostBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (read.size() > mostBytes)
        return fail(tooLarge);
    *bytes = std::move(read);
    return true;
}

} // namespace platform
