// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/appendfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Works through raw descriptor calls and gathers the first failure after the open in `code`, so
// that the cut back and the close still run and the reason reported is the one that came first.
bool appendToFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = qt_error_string(code);
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return fail(errno);
    // The length to cut back to on failure. It is -1 where the descriptor cannot seek, as with a
    // pipe, and then nothing is cut.
    const off_t start = ::lseek(fd, 0, SEEK_END);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    int code = 0;
    while (left > 0 && code == 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        // A signal that came before any byte went out is no failure: the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            code = written == 0 ? EIO : errno;
            break;
        }
        data += written;
        left -= written;
    }
    if (code == 0 && ::fdatasync(fd) != 0)
        code = errno;
    if (code != 0 && start >= 0 && ::ftruncate(fd, start) == 0)
        ::fdatasync(fd);
    if (::close(fd) != 0 && code == 0)
        code = errno;
    return code == 0 || fail(code);
}

} // namespace platform
