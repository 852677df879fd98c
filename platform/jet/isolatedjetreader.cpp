// SPDX-License-Identifier: GPL-3.0-or-later
#include "isolatedjetreader.h"

#include "jetreader.h"

#include <QBuffer>
#include <QDataStream>
#include <QSysInfo>
#include <QIODevice>

#include <array>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// What the child sends: a frame is its size (4 bytes, native order), then
// a kind byte and the kind's values in QDataStream form.
enum FrameKind : quint8 { Opened, Row, Complete, Failed };

// Far longer than any row takes to read: a child that sends nothing for
// this long is caught in a loop of a damaged file.
constexpr int SilenceLimitMs = 30000;
constexpr qint32 FrameLimit = 1 << 30; // a frame larger than this is no frame of the child's

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// Frames go out in batches of about this size: one write per row would be
// a system call, and a wake-up of the reader here, for every row.
constexpr qsizetype BatchBytes = 1 << 16;

// Both ends of the pipe are this program on this machine: the values go in
// its own byte order, which spares swapping every character of the text.
constexpr QDataStream::ByteOrder PipeByteOrder =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QDataStream::LittleEndian : QDataStream::BigEndian;

class FrameWriter {
public:
    explicit FrameWriter(int fd)
        : m_fd(fd)
    {
        // One stream for every frame: a short row costs little more to
        // write than the making of a stream would.
        m_device.open(QIODevice::WriteOnly);
        m_stream.setByteOrder(PipeByteOrder);
    }
    // Adds a frame to the batch; a batch that has grown large enough, and
    // every frame but a row, goes out at once.
    template <typename... Values>
    bool send(FrameKind kind, const Values&... values)
    {
        const qsizetype start = m_batch.size();
        m_stream << qint32(0) << quint8(kind);
        if constexpr (sizeof...(values) > 0)
            (m_stream << ... << values);
        const qint32 size = qint32(m_batch.size() - start - 4);
        std::memcpy(m_batch.data() + start, &size, 4);
        return kind == Row && m_batch.size() < BatchBytes ? true : flush();
    }

private:
    bool flush()
    {
        const bool written = writeAll(m_fd, m_batch.constData(), std::size_t(m_batch.size()));
        m_batch.clear();
        m_device.seek(0);
        return written;
    }

    int m_fd;
    QByteArray m_batch;
    QBuffer m_device{&m_batch};
    QDataStream m_stream{&m_device};
};

// The child's whole life: read the file and send what comes.
void readInChild(const QString& path, int fd)
{
    FrameWriter out(fd);
    JetReader reader;
    if (!reader.open(path)) {
        out.send(Failed, reader.reason());
        return;
    }
    if (!out.send(Opened, reader.declaredRows()))
        return;
    Section row;
    while (reader.next(row)) {
        if (!out.send(Row, row.id, row.page, row.body, row.note, row.roman))
            return; // the reader here wants no more rows
    }
    if (reader.failed() || !reader.checkComplete())
        out.send(Failed, reader.reason());
    else
        out.send(Complete);
}

// In the child, right after the fork: the program's own signal handlers
// belong to the parent's event loop, and the child must not outlive it.
void becomeChild(pid_t parent)
{
    for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        std::signal(number, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(0);
    // libmdb's warnings about the bytes it meets are not for the reader;
    // what counts comes back as the reason.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
}

} // namespace

IsolatedJetReader::~IsolatedJetReader()
{
    endChild();
}

bool IsolatedJetReader::open(const QString& path)
{
    endChild();
    m_buffer.clear();
    m_failed = m_complete = m_ended = false;
    m_reason.clear();
    m_declaredRows = m_rowsRead = 0;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail(QStringLiteral("The Jet file cannot be read: no pipe to read it through."));
    // Sized before the child writes to it; where the system refuses, the
    // usual size does.
    ::fcntl(ends[0], F_SETPIPE_SZ, m_pipeBytes);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return fail(QStringLiteral("The Jet file cannot be read: no process to read it in."));
    }
    if (child == 0) {
        ::close(ends[0]);
        becomeChild(parent);
        readInChild(path, ends[1]);
        // No exit handlers, no destructors: they belong to the parent.
        ::_exit(0);
    }
    ::close(ends[1]);
    m_child = child;
    m_fd = ends[0];

    if (!m_frames.isOpen()) {
        m_frames.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_values.setByteOrder(PipeByteOrder);
    }
    quint8 kind = 0;
    if (!readFrame(kind))
        return false;
    if (kind == Opened) {
        m_values >> m_declaredRows;
        return true;
    }
    if (kind == Failed) {
        m_values >> m_reason;
        return fail(m_reason);
    }
    return childDied();
}

bool IsolatedJetReader::next(Section& row)
{
    if (m_failed || m_ended)
        return false;
    quint8 kind = 0;
    if (!readFrame(kind))
        return false;
    switch (kind) {
    case Row:
        m_values >> row.id >> row.page >> row.body >> row.note >> row.roman;
        if (m_values.status() != QDataStream::Ok || m_frames.pos() != m_read)
            return childDied();
        ++m_rowsRead;
        return true;
    case Complete:
        m_complete = true;
        m_ended = true;
        endChild();
        return false;
    case Failed: {
        QString why;
        m_values >> why;
        return fail(why);
    }
    default:
        return childDied();
    }
}

bool IsolatedJetReader::checkComplete()
{
    return !m_failed && m_complete;
}

bool IsolatedJetReader::fillTo(qsizetype size)
{
    if (m_buffer.size() - m_read < size) {
        // What was taken goes only when more must come, not frame by frame.
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    while (m_buffer.size() < size) {
        pollfd ready{m_fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, SilenceLimitMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        std::array<char, BatchBytes> chunk;
        const ssize_t got = ::read(m_fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        m_buffer.append(chunk.data(), got);
    }
    return true;
}

bool IsolatedJetReader::readFrame(quint8& kind)
{
    qint32 size = 0;
    if (!fillTo(4))
        return childDied();
    std::memcpy(&size, m_buffer.constData() + m_read, 4);
    if (size < 1 || size > FrameLimit || !fillTo(4 + qsizetype(size)))
        return childDied();
    kind = quint8(m_buffer.at(m_read + 4));
    // A frame's values end where it does: reading past it is a frame no
    // child sent.
    m_frames.seek(m_read + 5);
    m_values.resetStatus();
    m_read += 4 + size;
    return true;
}

bool IsolatedJetReader::fail(const QString& why)
{
    m_failed = true;
    m_reason = why;
    endChild();
    return false;
}

// The child ended, or went silent, before it said how the reading ended:
// libmdb crashed or looped on the file's bytes.
bool IsolatedJetReader::childDied()
{
    return fail(jetDamagedReason());
}

void IsolatedJetReader::endChild()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        while (::waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_child = 0;
    }
}

} // namespace platform
