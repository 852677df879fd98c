// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesfile.h"

#include "platform/book/bookfile.h"

#include <QString>

#include <functional>
#include <vector>

namespace annotations {

// A note placed where the text changed, for the reader to check: the note
// with its section as the source gives it, and the section it went to.
struct ChangedPlacement {
    NoteEntry entry;
    qint64 placedId = 0;
    QString placedOpening;
};

// What an import did.
struct ImportReport {
    QString sourcePath;
    int placed = 0;      // in the section of the same text, or where it moved
    int textChanged = 0; // in the section whose text changed a little
    int alreadyThere = 0;
    int conflicts = 0; // the section holds another note, which it keeps
    int notPlaced = 0; // no section matches
    // Every note placed where the text changed, in book order.
    std::vector<ChangedPlacement> changed;
    // Every note not placed, conflicts included, with its reason.
    std::vector<NoteEntry> missed;
    // The notes file that keeps them, in the backups folder.
    QString missedPath;

    bool allPlaced() const { return missed.empty(); }
};

// Stores the notes placed, all in one transaction, each compared with what
// the book holds then (platform::storeNoteChanges with WhenHeldOther::Keep):
// those whose section another writer changed since the placing read it are
// left and listed in `heldOther`. False with `error` when nothing could be
// stored.
using StoreNotes = std::function<bool(const std::vector<platform::NoteChange>&,
                                      std::vector<platform::NoteChange>* heldOther, QString* error)>;

// The store of a book open on no window: straight into the book file.
StoreNotes storeInto(platform::BookFile& book);

// Brings the notes of `sourcePath` (a notes file, or a book, SQLite or Jet)
// into `book`: places them, writes the ones not placed to a notes file
// "not-placed-YYYYMMDD-HHMMSS.json" in `backupsFolder` (unless a file there
// holds them already), then stores the others through `store`. A note whose
// section another writer (another import, the reader in a window) changed
// meanwhile is counted as already there or as a conflict, and kept in such
// a file too. The source is only read. False with `error` on a failure,
// with nothing stored and no new file left.
bool importNotes(const QString& sourcePath, platform::BookFile& book, const QString& backupsFolder,
                 const StoreNotes& store, ImportReport* report, QString* error);

// The reason given for a note not placed.
QString missedReason(bool conflict);

} // namespace annotations
