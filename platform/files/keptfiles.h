// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// The one place that says which files the program keeps and which no export
// or save the reader names may write over. An owner registers what it
// keeps for as long as the object lives: the book open (with the journal,
// write-ahead log and shared-memory files SQLite keeps beside it), the
// settings file, the folder of the notes backups.
class KeptFile {
public:
    enum class Kind {
        Book,   // the file and SQLite's <file>-journal, -wal and -shm
        File,   // the file alone
        Folder, // every file in the folder and below
    };
    // `what` names it for the reader: "the book", "the settings file". An
    // empty path keeps nothing.
    KeptFile(const QString& path, Kind kind, const QString& what);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

private:
    quint64 m_key;
};

// Keeps the folder of the program's own files under the per-user data
// folder (<userDataRoot>/morvak: the backups, the note being typed, a book
// placed there).
KeptFile keepOwnFolder(const QString& userDataRoot);

// Empty when an export or a save may write `target`; the reason otherwise:
// it is, or is beside as SQLite's own, a file the program keeps, or the
// book `source` the export reads from (compared through symbolic and hard
// links alike), or it is not a regular file (specialFileReason).
QString refusalToWrite(const QString& target, const QString& source = {});

} // namespace platform
