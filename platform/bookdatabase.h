#pragma once

#include <QString>
#include <QVariant>

#include <memory>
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
// The sections are read once at open, in ID order; the record sets that
// browse the book work on that snapshot, which note writes keep current.
class BookDatabase {
public:
    // Opens `path` shared and read-write, or read-only when the file or its
    // folder cannot be written. Fails when the file is not an SQLite
    // database, or lacks tblMain or one of its five fields (names matched
    // without regard to case).
    static std::shared_ptr<BookDatabase> open(const QString& path, BookOpenError* error);

    ~BookDatabase();
    BookDatabase(const BookDatabase&) = delete;
    BookDatabase& operator=(const BookDatabase&) = delete;

    QString fileName() const;
    bool isReadOnly() const;

    const std::vector<Section>& sections() const;

    // Body text folded with foldCase(), one entry per section, built on first
    // use: the finds scan this instead of folding each body again.
    const std::vector<QString>& foldedBodies() const;

    // Stores `note` (null QVariant for NULL) in the section at `index` of
    // sections(), durably, in its own transaction. On failure returns false
    // and sets `error`; nothing changes.
    bool writeNote(std::size_t index, const QVariant& note, QString* error);

private:
    struct Impl;
    explicit BookDatabase(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform
