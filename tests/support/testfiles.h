#pragma once

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

namespace testsupport {

// The whole file, or nothing when it cannot be read.
QByteArray fileBytes(const QString& path);
// Creates or replaces the file with `bytes`, its folder included. Fails the
// current test on an error.
void writeBytes(const QString& path, const QByteArray& bytes);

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
