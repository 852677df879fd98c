// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/resource.h>
#include <sys/types.h>

namespace testsupport {

// The whole file, or nothing when it cannot be read.
QByteArray fileBytes(const QString& path);
// The SHA-256 of the file's bytes, to show a file was left untouched; empty
// when it cannot be read.
QByteArray checksum(const QString& path);
// Creates or replaces the file with `bytes`, its folder included. Fails the
// current test on an error.
void writeBytes(const QString& path, const QByteArray& bytes);
// The permission bits of the file or folder (of a link itself, not what it
// points to), or 0 when there is none.
mode_t fileMode(const QString& path);

// Sets the umask for the object's life, as a reader's desktop commonly has
// it (022), to show what a writer makes of it.
class Umask {
public:
    explicit Umask(mode_t mask);
    ~Umask();
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

// Runs `check` as an account that permissions apply to: in a child process
// with the uid and gid of nobody (65534) when the test runs as root, else
// here. The result is what `check` returned.
bool asUnprivilegedUser(const std::function<bool()>& check);
// Gives the file or folder, with all it holds, to the account that
// asUnprivilegedUser() runs as, and lets that account pass through the
// folders above it inside the temporary folder: when the test runs as root,
// to nobody, as the reader owns their own files; otherwise they are the
// test's own already. Fails the current test on an error.
void giveToUnprivilegedUser(const QString& path);

// Whether the file or folder may be read by its owner and by no one else.
bool isOwnersAlone(const QString& path);

// Files of this process may grow to `bytes` at most while it lives; a write
// beyond fails with EFBIG instead of raising SIGXFSZ. Works for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace testsupport
