// SPDX-License-Identifier: GPL-3.0-or-later
#include "replacefile.h"

#include "filekind.h"
#include "leftoverwrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Written here with the system's calls rather than QSaveFile: Qt 6.4's
// commit() reports success when the last buffered write fails, so that a
// full disk left a file cut at a block boundary in place of the old one.

QString systemReason(int error)
{
    return qt_error_string(error);
}

FileEndCalls& endCalls()
{
    static FileEndCalls calls{::fsync, ::close};
    return calls;
}

// A file descriptor closed when it goes, for the paths that have already
// failed; the path that succeeds closes it itself and checks the close.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes it; false with errno set when the system reports a failure
    // (a network file system may report a failed write only here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return endCalls().close(fd) == 0;
    }

private:
    int m_fd;
};

// Writes every byte from the start of the file, going on after a short
// write until the system refuses one; false with errno set then.
bool writeAllFromStart(int fd, const QByteArray& bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Writes the bytes, cuts the file to their length and syncs it to disk.
bool writeWhole(int fd, const QByteArray& bytes)
{
    return writeAllFromStart(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 &&
           endCalls().sync(fd) == 0;
}

// The folder's own entry of a file renamed into it is synced too, so that
// after a power cut the name leads to the new file. A folder that cannot be
// synced changes nothing: the new file is already whole under its name.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        endCalls().sync(fd);
        endCalls().close(fd);
    }
}

// A new file beside `target` under a name no other file has, created with
// `mode` (less the umask), each name recorded in `record` before the file
// is made. Not open, with errno set, when the folder takes no new file.
Descriptor createBeside(const QByteArray& target, mode_t mode, WriteInProgress& record,
                        QByteArray* name)
{
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A folder that is not there takes no file, and no write is recorded.
    struct stat folder {};
    const QByteArray folderName = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    if (::stat(folderName.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        errno = ENOENT;
        return Descriptor();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = target + '.';
        for (int i = 0; i < 6; ++i)
            candidate += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
        record.names(candidate);
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *name = candidate;
            return Descriptor(fd);
        }
        if (errno != EEXIST)
            return Descriptor();
    }
    return Descriptor();
}

// The file's bytes as they are, when it can be read.
std::optional<QByteArray> currentBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Writes the file over itself, for a folder that takes no new file. The
// room for the new bytes is taken first, so that a full disk mostly stops
// the write before it changes anything; a write that fails all the same
// puts the old bytes back (they fit where they were), or removes a file
// that was not there before. Not attempted (`*opened` false) when the file
// cannot be opened to write.
bool writeInPlace(const QString& path, const QByteArray& target, mode_t mode, bool existed,
                  const QByteArray& bytes, bool* opened, int* error)
{
    const std::optional<QByteArray> old = currentBytes(path);
    Descriptor file(::open(target.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
    *opened = file.isOpen();
    if (!*opened) {
        *error = errno;
        return false;
    }
    if (!bytes.isEmpty() &&
        ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        *error = errno;
        return false;
    }
    if (!writeWhole(file.get(), bytes)) {
        *error = errno;
        if (!existed)
            ::unlink(target.constData());
        else if (old)
            writeWhole(file.get(), *old);
        return false;
    }
    if (!file.close()) {
        *error = errno;
        return false;
    }
    return true;
}

// Writes a new file beside the target and renames it over the target.
// Not attempted (`*made` false) when no new file can be made there.
bool writeBesideAndRename(const QByteArray& target, mode_t mode,
                          const std::optional<mode_t>& keptMode, const QByteArray& bytes,
                          bool* made, int* error)
{
    // A write killed before the rename leaves its new file to the next
    // start to remove.
    WriteInProgress record;
    QByteArray name;
    Descriptor file = createBeside(target, mode, record, &name);
    *made = file.isOpen();
    if (!*made) {
        *error = errno;
        return false;
    }
    const bool written = (!keptMode || ::fchmod(file.get(), *keptMode) == 0) &&
                         writeWhole(file.get(), bytes) && file.close() &&
                         ::rename(name.constData(), target.constData()) == 0;
    if (!written) {
        *error = errno;
        ::unlink(name.constData());
        return false;
    }
    return true;
}

} // namespace

QString keptWholeNotice()
{
    return QStringLiteral("A file that was there before is kept whole, as it was.");
}

QString linkedFile(const QString& path)
{
    QString file = path;
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(file);
        if (!info.isSymLink())
            return file;
        file = info.symLinkTarget();
    }
    return file;
}

FileEndCallsInPlace::FileEndCallsInPlace(FileEndCalls calls)
    : m_saved(std::exchange(endCalls(), std::move(calls)))
{
}

FileEndCallsInPlace::~FileEndCallsInPlace()
{
    endCalls() = std::move(m_saved);
}

bool replaceFile(const QString& path, const QByteArray& bytes, QString* error, FileAccess access)
{
    // A device, a pipe or a folder is never replaced by a file, nor written
    // to: a device may take bytes without end, and its node is the system's.
    if (const QString special = specialFileReason(path); !special.isEmpty()) {
        if (error)
            *error = special;
        return false;
    }
    const QString resolved = linkedFile(path);
    const QByteArray target = QFile::encodeName(resolved);
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    const auto fail = [error](int reason) {
        if (error)
            *error = systemReason(reason);
        return false;
    };
    std::optional<mode_t> keptMode;
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // A file the reader may not write is not replaced behind its back.
        if (::access(target.constData(), W_OK) != 0)
            return fail(errno);
        keptMode = existing.st_mode & 07777;
    }

    int reason = 0;
    bool made = false;
    if (writeBesideAndRename(target, mode, keptMode, bytes, &made, &reason)) {
        syncFolder(QFile::encodeName(QFileInfo(resolved).absolutePath()));
        return true;
    }
    if (made || reason == ENOENT || reason == ENOTDIR)
        return fail(reason);
    // A folder the reader may not add to can still hold a file they may
    // write. When that file cannot be opened either, the folder's reason
    // stands.
    bool opened = false;
    int inPlaceReason = 0;
    if (writeInPlace(resolved, target, mode, keptMode.has_value(), bytes, &opened, &inPlaceReason))
        return true;
    return fail(opened ? inPlaceReason : reason);
}

bool makePrivateFolder(const QString& path, QString* error)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString above = QFileInfo(folder).path();
    if (above != folder && !makePrivateFolder(above, error))
        return false;
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 ||
        (errno == EEXIST && QFileInfo(folder).isDir()))
        return true;
    if (error) {
        const QString name = QDir::toNativeSeparators(folder);
        *error = errno == EEXIST
                     ? QStringLiteral("%1 is not a folder.").arg(name)
                     : QStringLiteral("The folder %1 cannot be created: %2")
                           .arg(name, systemReason(errno));
    }
    return false;
}

QString damagedCopyPath(const QString& path)
{
    for (int n = 1; n < 1000; ++n) {
        const QString aside =
            path + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
        if (!QFileInfo::exists(aside))
            return aside;
    }
    return {};
}

} // namespace platform
