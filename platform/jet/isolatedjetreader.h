// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/bookdatabase.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <sys/types.h>

namespace platform {

// Reads tblMain of a Jet file as JetReader does, but in a child process
// that sends the rows over a pipe. libmdb is a C library that reads the
// file's bytes as they come; a damaged file can make it read past what it
// allocated or follow a pointer it never set. In the child such a fault
// ends only the child, and the reader here reports the file as damaged:
// no Jet file, however damaged, takes the program down.
//
// The child is ended when the reader is destroyed, also when not every row
// was read, and it ends with the program. One reader per import, used on
// one thread.
class IsolatedJetReader {
public:
    // The pipe holds several batches of rows, so that the child reads on
    // while the rows before are stored.
    static constexpr int UsualPipeBytes = 1 << 20;

    // `pipeBytes` is how much the pipe holds before the child waits for the
    // reader here: a test makes it small to keep the child at work until
    // it is read from.
    explicit IsolatedJetReader(int pipeBytes = UsualPipeBytes)
        : m_pipeBytes(pipeBytes)
    {
    }
    ~IsolatedJetReader();
    IsolatedJetReader(const IsolatedJetReader&) = delete;
    IsolatedJetReader& operator=(const IsolatedJetReader&) = delete;

    // Starts the child on `path`, which opens the file read-only and finds
    // tblMain with its five fields. False, with reason(), as JetReader::open.
    bool open(const QString& path);
    // The next row; false at the end or on a failure (failed() tells).
    bool next(Section& row);
    // After next() has returned false without failing: whether every row
    // the table claims came, as JetReader::checkComplete tells.
    bool checkComplete();

    bool failed() const { return m_failed; }
    QString reason() const { return m_reason; }
    qint64 declaredRows() const { return m_declaredRows; }
    qint64 rowsRead() const { return m_rowsRead; }

    // The child's process ID while it runs, 0 otherwise.
    pid_t childProcess() const { return m_child; }

private:
    // The next frame's kind, its values then read from m_values.
    bool readFrame(quint8& kind);
    bool fillTo(qsizetype size);
    bool fail(const QString& why);
    bool childDied();
    void endChild();

    int m_pipeBytes;
    pid_t m_child = 0;
    int m_fd = -1;
    QByteArray m_buffer;  // what came from the child
    qsizetype m_read = 0; // how much of it the frames taken so far hold
    // The values of the frame taken last, read in place: a short row costs
    // little more to read than a copy of it, or a stream made for it.
    QBuffer m_frames{&m_buffer};
    QDataStream m_values{&m_frames};
    bool m_failed = false;
    bool m_complete = false;
    bool m_ended = false;
    QString m_reason;
    qint64 m_declaredRows = 0;
    qint64 m_rowsRead = 0;
};

} // namespace platform
