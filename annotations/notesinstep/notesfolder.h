// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/journalfile.h"

#include <QString>

#include <vector>

namespace annotations {

// This machine as its journal names it: an id made once, at random, and the
// machine's name for the reader.
struct ThisMachine {
    QString id;
    QString name;

    QString journalName() const { return journalFileName(name, id); }
};

// This machine's identity, kept in <per-user data folder>/morvak/notes-machine
// (made the first time, for the owner alone). False with `error` when it
// can be neither read nor made.
bool thisMachine(const QString& userDataRoot, ThisMachine* machine, QString* error);

// A machine the folder tells of, for the reader.
struct OtherMachine {
    QString id;
    QString name;
    qint64 lastClock = 0; // the clock of its latest change read, 0 for none
};

// Everything read from the notes folder at one time.
struct FolderContents {
    bool folderThere = false;
    // Every change, once each: a change read from several files (the
    // machine's own, a copy another machine carries, a conflict copy) is
    // one, with all the versions they say it replaces.
    std::vector<JournalRecord> records;
    // Whether each record is in this machine's own journal.
    std::vector<bool> inOwnJournal;
    int ownRecordLines = 0;
    qint64 latestClock = 0;
    std::vector<OtherMachine> machines;
    // What could not be read, one sentence each, naming the file.
    std::vector<QString> problems;
};

// Reads every journal of `folder`, this machine's (`ownFileName`) among them.
FolderContents readNotesFolder(const QString& folder, const QString& ownFileName);

// Empty when the book and the folder may be used together; otherwise why
// not: a sync tool copying an open SQLite file can leave a damaged copy, so
// the book may be neither inside the folder nor hold the folder beside it.
QString bookAndFolderClash(const QString& bookPath, const QString& folder);

} // namespace annotations
