// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Who may read a file the program creates. An existing file always keeps
// the mode it has.
enum class FileAccess {
    Usual,     // as the umask gives it: the reader's own documents (an export)
    OwnerOnly, // 0600: what holds the reader's words or settings
};

// Creates the file, or replaces the whole of an existing one, with `bytes`.
// The bytes are written to a new file beside it, every write and the sync
// to disk checked, and that file is renamed over the old one only once every
// byte is on disk: a failure (a full disk, a file size limit) leaves an old
// file whole, and the new file is removed. Where the folder takes no new
// file but the file itself may be written, it is written in place; a
// failure then puts the old bytes back where it can. A symbolic link is
// followed: the file it names is replaced, or created when the link leads
// to nothing yet. A folder, a device, a named pipe or a socket is refused.
// False with `error` set to the reason (from the system) otherwise.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error,
                 FileAccess access = FileAccess::Usual);

// What a failed replaceFile() leaves, told to the reader after its reason.
QString keptWholeNotice();

// The file a path names once every symbolic link on its end is followed,
// whether or not that file exists yet: what a write through the path
// creates or replaces.
QString linkedFile(const QString& path);

// Creates the folder and every missing folder above it, each for the owner
// alone (0700); folders that exist keep their mode. False with `error` set
// to the reason otherwise.
bool makePrivateFolder(const QString& path, QString* error);

// A name beside `path` for a damaged file set aside: <path>.damaged, or
// <path>.damaged-2 and so on when that is taken, so that no earlier copy is
// ever replaced. Empty when none is free.
QString damagedCopyPath(const QString& path);

// The calls with which replaceFile() ends its writes: the sync to disk and
// the close, of the file written and of the folder it is renamed in. Each
// takes a file descriptor and answers as the system call does (0, or -1
// with errno set).
struct FileEndCalls {
    std::function<int(int fd)> sync;
    std::function<int(int fd)> close;
};

// Puts `calls` in place of the system's for the object's life, so that a
// test sees each one made, in order, and can make one fail.
class FileEndCallsInPlace {
public:
    explicit FileEndCallsInPlace(FileEndCalls calls);
    ~FileEndCallsInPlace();
    FileEndCallsInPlace(const FileEndCallsInPlace&) = delete;
    FileEndCallsInPlace& operator=(const FileEndCallsInPlace&) = delete;

private:
    FileEndCalls m_saved;
};

} // namespace platform
