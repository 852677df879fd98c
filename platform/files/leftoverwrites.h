// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// A whole-file write makes a new file beside its target and renames it over
// the target once every byte is on disk; a writer killed on the way would
// leave that file for ever. Each such write is recorded while it runs, in a
// folder of the program's own and under a lock its writer holds, so that
// the next start removes what a writer that no longer runs left behind.

// Where the writes are recorded: <per-user data folder>/morvak/writes, or
// "" when there is no per-user data folder.
QString writesRecordFolder(const QString& userDataRoot);

// Records the writes of this process in `folder` from now on, made for the
// owner alone with the first write; "" records none.
void recordWritesIn(const QString& folder);

// One write in progress, recorded for the object's life while writes are
// recorded: the new file it names is removed at a later start if its writer
// no longer runs by then.
class WriteInProgress {
public:
    WriteInProgress();
    ~WriteInProgress();
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;

    // Records `newFile` as the file this write makes, before it is made.
    void names(const QByteArray& newFile);

private:
    bool makeRecord();

    int m_fd = -1;
    QByteArray m_record;
};

// Removes the new files left by recorded writes whose writer no longer runs,
// and their records; the number of files removed.
int removeLeftoverWrites();

} // namespace platform
