// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notematcher.h"
#include "annotations/carriednotes/notesfile.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform {
class BookDatabase;
}

namespace annotations {

// Every note of the book file (SQLite) that is neither NULL nor empty, in
// book order, with the book's identity; written now. False with `error`
// when the book cannot be read.
bool readBookNotes(const QString& bookPath, NotesFile* notes, QString* error);

// The SHA-256 of each body of a book in ID order, nothing for a NULL body.
using BodyHashes = std::vector<std::optional<platform::BodySha256>>;
// The identity of the book whose bodies have these hashes.
BookIdentity identityOf(const BodyHashes& bodies);

// The hashes of a book open in the program, as they were taken while it
// was read (no body is read again); nothing for a book damaged in places,
// which cannot be known whole. Both wait for the whole book.
std::optional<BodyHashes> openBookHashes(const platform::BookDatabase& book);
// Its identity from them.
std::optional<BookIdentity> openBookIdentity(const platform::BookDatabase& book);

// The same notes from a book open in the program, whose identity is known
// (or cannot be, for a book damaged in places): its notes as the file holds
// them now (what another writer stored included), with the hashes of their
// bodies taken as it was read; each noted section's body is read again.
NotesFile openBookNotes(platform::BookDatabase& book,
                        const std::optional<BookIdentity>& identity);

// The notes-file entry of the section at `index` of a book open in the
// program, with `note` as its note; the body is read from the file.
NoteEntry openBookEntry(const platform::BookDatabase& book, std::size_t index, const QString& note);

// What a file brings to an import: the notes of a notes file (JSON), or of
// another book, SQLite or Jet, with their sections' bodies; in ID order.
struct IncomingNotes {
    std::vector<IncomingNote> notes;
    std::optional<BookIdentity> book; // as a notes file gives it
    bool fromBook = false;
};

// Whether `path` is a book (Jet or SQLite) rather than a notes file, as
// readIncomingNotes will take it; false for a file that cannot be read.
bool isBookSource(const QString& path);

// Reads `path`, which is only read. False with `error` naming the file and
// what is wrong with it.
bool readIncomingNotes(const QString& path, IncomingNotes* incoming, QString* error);

} // namespace annotations
