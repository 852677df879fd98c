// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/bodyhash.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace annotations {

// What tells two books apart: how many sections they hold, and the SHA-256
// of their bodies (bodiesSha256() below).
struct BookIdentity {
    qint64 sections = 0;
    QByteArray bodiesSha256; // lowercase hex

    bool operator==(const BookIdentity&) const = default;
};

// One note of a notes file: the section it was made on and its text.
struct NoteEntry {
    qint64 id = 0;
    QVariant page; // integer, or null
    QVariant part; // text, or null
    QString opening;
    // The section's whole text, as a file of version 2 carries it; nothing
    // for a NULL body, or when the file does not carry it.
    std::optional<QString> body;
    // Lowercase hex SHA-256 of the body's UTF-8 bytes; nothing for a NULL
    // body, or when the file does not say.
    std::optional<QByteArray> bodySha256;
    QString note;
    // Why the note was not placed; only in a file of notes not placed.
    QString reason;
};

// The reader's notes outside the book, as the program writes them to a
// notes file, an export or a backup.
struct NotesFile {
    QDateTime written; // UTC
    std::optional<BookIdentity> book; // nothing when the book is not known
    std::vector<NoteEntry> notes;     // in book order
};

// The version of the notes file the program writes; it reads this one and
// version 1, which carries no `body`.
constexpr int NotesFileVersion = 2;

// How long the opening of a section in a notes file is, in UTF-16 units.
constexpr int OpeningLength = 80;

// The section's first OpeningLength units, cut at a character as the reader
// sees it.
QString openingOf(const QString& body);
// Lowercase hex SHA-256 of UTF-8 bytes.
QByteArray sha256Hex(QByteArrayView utf8);
// The same of a body's SHA-256 taken already.
QByteArray sha256Hex(const platform::BodySha256& digest);

// Builds the bodies' fingerprint of a book as its sections are read in ID
// order: the SHA-256 of each section's body_sha256 followed by a line feed
// (a NULL body adds the line feed alone).
class BookIdentityBuilder {
public:
    BookIdentityBuilder();
    ~BookIdentityBuilder();
    // Adds the next section: its body's hex SHA-256, or nothing for NULL.
    void add(std::optional<QByteArrayView> bodySha256);
    BookIdentity result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The largest notes file read, in bytes: 256 MB, room for some 300,000
// notes (100,000 notes make about 76 MB). A larger file is refused before
// it is read, so that no file, however large, holds the memory.
constexpr qint64 MostNotesFileBytes = 256'000'000;

// The UTF-8 JSON text of a notes file.
QByteArray notesFileBytes(const NotesFile& file);

// Reads a notes file of version 1 or 2. A text that is not this format,
// another version, malformed JSON, or an entry without an "id" that is a
// decimal string or without a "note" that is text (a lone surrogate is no
// text) is refused as a whole: false, with `error` naming the place.
bool parseNotesFile(const QByteArray& bytes, NotesFile* file, QString* error);

} // namespace annotations
