// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bookdatabase.h"
#include "sqlite.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The reader's wording for an SQLite failure while reading a book, and
// while storing notes in it.
QString readFailureReason(const SqliteConnection& db);
QString writeFailureReason(const SqliteConnection& db, const QString& path);
// Empty when the book holds tblMain with its five fields (names matched
// without regard to case); the reason otherwise.
QString checkBookSchema(SqliteConnection& db);

// Stores the changes in one transaction that takes the write lock before
// it reads a note, each compared with what its section holds then. One
// whose section holds what its writer saw, or no words of the reader's
// (holdsReadersWords), is stored. One whose section holds anything else was met by another
// writer: it is listed in `heldOther` (when given) with `seen` set to what
// the section holds, and is left as it is when that is its own note
// already; otherwise the other writer's note stays, unless `keepReplaced`
// is given and keeps it aside first (the reader's own typing). All of them
// or, on any failure (a full disk, a locked or read-only book, a section
// not in the table, an ID that more than one section holds, a note that
// could not be kept aside), none, with `error` set when given; `path` is
// the book's, for the reason.
bool storeNoteChanges(SqliteConnection& db, const QString& path,
                      const std::vector<NoteChange>& changes, const KeepReplacedNote& keepReplaced,
                      std::vector<NoteChange>* heldOther, QString* error);

// One row of tblMain as a scan reads it. The body is the text as SQLite
// holds it in UTF-8, valid only during the call; nothing for NULL.
struct BookRow {
    qint64 id = 0;
    std::optional<std::string_view> body;
    QVariant note;
    QVariant page;
    QVariant roman;
    // False when `note` is only a likeness of what the book holds: a BLOB,
    // or text whose bytes are not well-formed UTF-8.
    bool noteIsText = true;
};

// A book file read on a connection of its own, apart from the index of an
// open BookDatabase: for carrying notes between books and for the notes
// backups, which read every body once and keep none.
class BookFile {
public:
    // Opens an existing book; writable only when asked and the file allows.
    bool open(const QString& path, bool writable, BookOpenError* error);

    // Which sections a scan reads, and what of them.
    enum class Rows {
        All,    // every section, every field
        Noted,  // the sections with a note neither NULL nor empty
        Bodies  // every section, without page and part title
    };
    // Calls `row` for each section asked for, in ID order. False, with
    // `error`, when the file cannot be read to its end.
    bool scan(Rows rows, const std::function<void(const BookRow&)>& row, QString* error);
    // The same, read in parts at once on threads and connections of their
    // own, all seeing one state of the file: a large book is read this much
    // faster. `begin` is told how many parts there are before the first row
    // of a try; `row` then gets each section with the number of its part,
    // on that part's thread, in ID order within a part, each part's IDs
    // below the next one's. A part that cannot be read has every part read
    // again, on this connection, as one: `begin` is called again and the
    // rows before are to be dropped.
    bool scanInParts(Rows rows, const std::function<void(std::size_t)>& begin,
                     const std::function<void(std::size_t, const BookRow&)>& row, QString* error);
    // The sections with IDs from `first` to `last`, in ID order, as
    // Rows::Bodies reads them.
    bool scanRange(qint64 first, qint64 last, const std::function<void(const BookRow&)>& row);

    // The body of the section with that ID, as UTF-8; nothing for NULL or
    // for no such section.
    std::optional<QByteArray> body(qint64 id);
    // The bodies of the sections with these IDs, read in parts at once as
    // scanInParts reads: `body` gets each ID's place in `ids` and its body
    // as UTF-8 (valid during the call; nothing for NULL or for no such
    // section), on its part's thread. A part that cannot be read has every
    // body read again, on this connection. False when they cannot be read.
    bool bodiesInParts(const std::vector<qint64>& ids,
                       const std::function<void(std::size_t, std::optional<std::string_view>)>& body);

    // Holds one read transaction over many reads, so that they see one
    // state of the file and take no lock each; ended before a store.
    void beginReading();
    void endReading();

    // Stores changes from no reader's typing: another writer's note stays.
    bool storeNoteChanges(const std::vector<NoteChange>& changes, std::vector<NoteChange>* heldOther,
                          QString* error);

    const QString& fileName() const { return m_path; }

private:
    // How many parts a read is made in: one for a small book.
    std::size_t partsToRead() const;
    // Whether connections of their own see the state of the file this one
    // sees: while it holds its read lock, on a book with a rollback journal.
    bool othersSeeThisState();
    // Runs `read` for every part at once: the first on this connection,
    // each other on a connection of its own. True when every part was read.
    bool readInParts(std::size_t parts, const std::function<bool(SqliteConnection&, std::size_t)>& read);

    QString m_path;
    SqliteConnection m_db;
    std::unique_ptr<SqliteStatement> m_range;
    std::unique_ptr<SqliteStatement> m_body;
    bool m_reading = false;
};

} // namespace platform
