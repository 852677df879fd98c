// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bookindex.h"
#include "notechange.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// One section of the book as stored in tblMain; a NULL field is a null
// QVariant.
struct Section {
    qint64 id = 0;
    QVariant page;  // integer or null
    QVariant body;  // string or null
    QVariant note;  // string or null
    QVariant roman; // string or null
};

// Why a book could not be opened, worded for the reader.
struct BookOpenError {
    QString fileName;
    QString reason;

    // "<file>" + CR LF CR LF + reason: ready for a message box.
    QString message() const;
};

// An open book file: the SQLite database holding tblMain. The program writes
// nothing but the note field, each write in its own transaction.
//
// Opening reads only the first sections, enough for the first page; a
// worker thread with a connection of its own reads the rest into the
// book's index (keys, pages, part titles, notes, bodies folded for finds)
// while the reader looks at that page. Whatever needs a section not yet
// read waits for the worker, under the wait notice, but for a body find,
// which searches the sections not yet read on the file and adds those up
// to its hit to the index; everything else is answered at once. The index is a snapshot taken as the book is read,
// which note writes keep current; a body is read from the file when it is
// shown.
class BookDatabase {
public:
    enum class OpenMode {
        Normal,  // read-write when the file and its folder can be written
        ReadOnly // never writes, whatever the file allows
    };

    // Opens the existing file `path` shared and read-write, or read-only when
    // the file or its folder cannot be written (SQLite's journal lives beside
    // the file) or `mode` asks for it. Never creates a file. Fails, filling
    // `error` when given, when the file is missing or unreadable, is not an
    // SQLite database, or lacks tblMain or one of its five fields (names
    // matched without regard to case).
    static std::shared_ptr<BookDatabase> open(const QString& path, BookOpenError* error,
                                              OpenMode mode = OpenMode::Normal);
    // The same, with the reading of the rest of the book held back until
    // `startReading` is ready: a test issues calls while the book is still
    // being read.
    static std::shared_ptr<BookDatabase> open(const QString& path, BookOpenError* error,
                                              OpenMode mode, std::shared_future<void> startReading);

    // Whether this process can write the book at `path`: the file, and its
    // folder, where SQLite keeps its journal. A book that cannot be written
    // is opened read-only.
    static bool canWrite(const QString& path);

    ~BookDatabase();
    BookDatabase(const BookDatabase&) = delete;
    BookDatabase& operator=(const BookDatabase&) = delete;

    QString fileName() const;
    bool isReadOnly() const;

    // Whether the whole book has been read into the index.
    bool isFullyRead() const;

    // Empty for a book read whole. For a file damaged where it was read:
    // that it is damaged, how many sections could be read and which parts
    // could not, worded for the reader. Reading goes on past a damaged part
    // wherever SQLite can reach the sections after it, so the book holds
    // every section that can be read; it is known in full once the whole
    // book is read (isFullyRead()).
    QString damageReport() const;

    // --- the sections in ID order, by index ----------------------------
    // Whether the book holds a section at `index`: at once for the sections
    // read so far, after the rest is read otherwise.
    bool hasSection(std::size_t index) const;
    bool isEmpty() const { return !hasSection(0); }
    // Waits for the whole book.
    std::size_t sectionCount() const;
    // The sections read so far; every index below which hasSection() was
    // true is in it.
    const BookIndex& readIndex() const;
    // The whole book's index (waits for it).
    const BookIndex& index() const;
    // The index of the section with that key, if the book holds it; waits
    // only for a key beyond the sections read so far.
    std::optional<std::size_t> indexOfId(qint64 id) const;
    // The body of the section at `index` as written, read from the file:
    // null for NULL, and for a section no longer in the file.
    QVariant body(std::size_t index) const;

    // Every section, fields and bodies as read, in ID order. Built on first
    // use for callers that want the book whole; the record sets never do.
    const std::vector<Section>& sections() const;

    // The first section at or after `from` whose body holds the matcher's
    // text (not empty), or -1. While the book is still being read, the
    // sections beyond those read are searched on the file without waiting
    // for the worker: a text none holds is answered at once, and the
    // sections up to the one that holds it, and the page after it, are added
    // to the index (without their folded bodies, which the worker's index
    // brings) so that it can be made current.
    qsizetype findBody(const TextMatcher& matcher, std::size_t from) const;

    // Every body folded with foldCase(): the finds scan this instead of
    // folding each body again. Waits for the whole book.
    const FoldedBodies& foldedBodies() const;

    // Stores the note the reader typed (null QVariant for NULL) in the
    // section at `index`, durably, in its own transaction; `seen` is the
    // note the reader was shown there. When another writer stored a note
    // there since, the reader's is stored all the same, as the newer, and
    // the other is handed to the keeper of replaced notes. On failure (a
    // read-only book, a locked or vanished file, a section no longer in the
    // table) returns false and sets `error` when given; nothing changes.
    bool writeNote(std::size_t index, const QVariant& note, const QVariant& seen, QString* error);
    // The same over the note the book's index holds there.
    bool writeNote(std::size_t index, const QVariant& note, QString* error)
    {
        return writeNote(index, note, hasSection(index) ? readIndex().note(index) : QVariant(), error);
    }

    // Stores notes placed by an import (by ID, each with the note its
    // writer saw) in one transaction, each compared with what the book
    // holds then: one whose section another writer changed meanwhile is
    // left as the book holds it and listed in `heldOther`. All of them or,
    // on any failure, none, with `error` set when given.
    bool writeNoteChanges(const std::vector<NoteChange>& changes, std::vector<NoteChange>* heldOther,
                          QString* error);

    // Keeps aside, before the reader's own note replaces it, a note another
    // writer stored meanwhile. Without a keeper, or when it fails, such a
    // note is not replaced: the store fails and the reader's note stays in
    // the note box.
    static void setReplacedNoteKeeper(KeepReplacedNote keeper);

    // When another connection (another program, an import, a merge)
    // changed the book since the last look, reads every note of the index
    // again from the file, so that it holds what the file holds. Costs a
    // look at the file's header when nothing changed. Whether a note
    // changed.
    bool readNotesChangedElsewhere();

    // For a book in WAL mode: copies what the write-ahead log holds into the
    // book file and empties the log, so that the book file alone holds every
    // stored note (a copy of it lacks nothing). The program calls it as it
    // ends, which never closes the connection that would do it. Nothing for
    // a book open read-only or kept in another journal mode.
    void checkpoint();

    // What the program shows while a caller waits for the rest of the book
    // (the desktop's busy pointer): called with true before such a wait and
    // with false after it. The engine itself knows no display; by default
    // nothing is shown.
    static void setWaitNotice(std::function<void(bool waiting)> notice);

private:
    struct Impl;
    explicit BookDatabase(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform
