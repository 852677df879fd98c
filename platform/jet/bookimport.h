// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/bookdatabase.h"

#include <QString>

#include <functional>

namespace platform {

// What a Jet book holds: its sections, and how many of them carry a note
// (a note that is not NULL and not empty; a blank " " is a note).
struct JetBookCount {
    qint64 sections = 0;
    qint64 notes = 0;
};

// Reads the whole of tblMain of the Jet file to count it, and so finds the
// faults that would stop an import. False, filling `error`, when the file
// cannot be imported.
bool countJetBook(const QString& jetPath, JetBookCount* count, BookOpenError* error);

// Removes from `folder` the temporary books that imports killed or crashed
// on the way left behind (".morvak-import-XXXXXX.mdb"): those no running
// import holds, ten seconds old or more. Each import does so in its target
// folder first, and the program at start in the reader's book folder. The
// number removed.
int removeStaleImports(const QString& folder);

// The name the Jet file at `bookPath` is kept under when the imported book
// takes its place: "morvak-jet.mdb" beside it, or "morvak-jet-2.mdb",
// "morvak-jet-3.mdb" and so on, the first that is not taken.
QString jetKeepName(const QString& bookPath);

struct JetImport {
    JetBookCount count;
    // Where the Jet file is now, when it stood at the book's place and was
    // moved aside (its bytes unchanged); empty otherwise.
    QString keptJetPath;
};

// Called now and then during an import with the rows read so far and the
// rows the table claims to hold; returning false stops the import.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// Imports tblMain of the Jet file `jetPath` into a new SQLite book at
// `bookPath`: every row, with ID, body, note, page and roman as stored, in
// ID order. The book is built in a temporary file in the target folder, in
// one transaction, and renamed into place only when complete, so that a
// crash or a full disk leaves either no book or the whole book.
//
// A symbolic link at `bookPath` is followed to the place it leads to, even
// where nothing is there yet. When `bookPath` is the Jet file itself, the Jet file is kept under
// jetKeepName() and the new book takes its name. A book already at
// `bookPath` is never replaced. On failure nothing is left behind, the Jet
// file is where and as it was, and `error` says why.
bool importJetBook(const QString& jetPath, const QString& bookPath, JetImport* result,
                   BookOpenError* error, const ImportProgress& progress = {});

} // namespace platform
