// SPDX-License-Identifier: GPL-3.0-or-later
#include "locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Turns places written with a drive letter into paths under this system's data folders, and tests
// whether a path names a file. forThisProgram collects the roots; map picks one by the drive
// letter and joins the rest of the place to it. FileExists uses no roots and asks the system
// directly.
bool hasDrivePrefix(const QString& place)
{
    // isLetter takes letters of any script, so the bound of 128 narrows it to ASCII. "c:book",
    // with no slash, has no prefix.
    return place.size() >= 3 && place[0].isLetter() && place[0].unicode() < 128 &&
           place[1] == u':' && (place[2] == u'\\' || place[2] == u'/');
}

bool isFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

Locations Locations::forThisProgram()
{
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share")),
            QDir::currentPath()};
}

QString Locations::map(const QString& place) const
{
    QString path = place;
    path.replace(u'\\', u'/');
    if (!hasDrivePrefix(place))
        return QDir::cleanPath(path);

    const QChar drive = place[0].toLower();
    const QString root = drive == u'c' ? userDataRoot : drive == u'd' ? programDataRoot : QString();
    if (root.isEmpty())
        return {};
    // mid(3) drops the letter, colon and slash: with the root /data, "c:\a\b" becomes /data/a/b.
    return QDir::cleanPath(root + u'/' + path.mid(3));
}

QString homeFolder()
{
    return QDir::homePath();
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a named pipe answers at once instead of waiting
    // for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES && !isFolder(name);
    struct stat status {};
    // A folder opens for reading without an error, so the open alone does not rule one out.
    const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(fd);
    return !folder;
}

} // namespace platform
