// SPDX-License-Identifier: GPL-3.0-or-later
#include "leftoverwrites.h"

#include "replacefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A record still empty is being made (its writer locks it next); one as old
// as this is a writer's that died right after making it.
constexpr qint64 EmptyRecordSeconds = 60;

std::mutex folderLock;
QString recordFolder;

QString currentFolder()
{
    const std::lock_guard<std::mutex> hold(folderLock);
    return recordFolder;
}

// Whether `path` may be a new file the whole-file replace made: a regular
// file named <target>.<six letters or digits>.
bool isNewFileOfAWrite(const QByteArray& path)
{
    static const QRegularExpression name(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           name.match(QFile::decodeName(path)).hasMatch();
}

} // namespace

QString writesRecordFolder(const QString& userDataRoot)
{
    return userDataRoot.isEmpty() ? QString()
                                  : QDir(userDataRoot).filePath(QStringLiteral("morvak/writes"));
}

void recordWritesIn(const QString& folder)
{
    const std::lock_guard<std::mutex> hold(folderLock);
    recordFolder = folder;
}

WriteInProgress::WriteInProgress() = default;

WriteInProgress::~WriteInProgress()
{
    if (m_fd < 0)
        return;
    ::unlink(m_record.constData());
    ::close(m_fd);
}

bool WriteInProgress::makeRecord()
{
    const QString folder = currentFolder();
    // The folder is made with the first write, so that a run that writes
    // nothing makes nothing.
    if (folder.isEmpty() || !makePrivateFolder(folder, nullptr))
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray record = QFile::encodeName(QDir(folder).filePath(
            QStringLiteral("write-%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                           QLatin1Char('0'))));
        m_fd = ::open(record.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_record = record;
            // Held until the write ends: a start that can take the lock
            // knows the writer is gone.
            ::flock(m_fd, LOCK_EX);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void WriteInProgress::names(const QByteArray& newFile)
{
    if (m_fd < 0 && !makeRecord())
        return;
    // The next start may run in another folder.
    QByteArray absolute = newFile;
    if (!absolute.startsWith('/')) {
        char here[4096];
        if (!::getcwd(here, sizeof here))
            return;
        absolute = QByteArray(here) + '/' + absolute;
    }
    // No sync: a record lost to a power cut leaves only a stray file.
    if (::ftruncate(m_fd, 0) == 0)
        (void)!::pwrite(m_fd, absolute.constData(), size_t(absolute.size()), 0);
}

int removeLeftoverWrites()
{
    const QString folder = currentFolder();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList records =
        QDir(folder).entryInfoList({QStringLiteral("write-*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& record : records) {
        const QByteArray path = QFile::encodeName(record.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A writer that still runs holds its record's lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QFile file;
            QByteArray newFile;
            if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
                newFile = file.read(4096);
            if (!newFile.isEmpty() && isNewFileOfAWrite(newFile) && ::unlink(newFile.constData()) == 0)
                ++removed;
            if (!newFile.isEmpty() || record.lastModified().secsTo(now) >= EmptyRecordSeconds)
                ::unlink(path.constData());
        }
        ::close(fd);
    }
    return removed;
}

} // namespace platform
