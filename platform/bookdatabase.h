#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <string_view>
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

// The bodies of all sections folded with foldCase() and encoded as UTF-8,
// end to end in one buffer: half the bytes of UTF-16 to scan, and no
// allocation per section. A NULL body is empty here.
class FoldedBodies {
public:
    explicit FoldedBodies(const std::vector<Section>& sections);

    std::string_view body(std::size_t index) const
    {
        const std::size_t start = m_starts[index];
        return std::string_view(m_text).substr(start, m_starts[index + 1] - start);
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_starts; // section i is m_starts[i] up to m_starts[i + 1]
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

    ~BookDatabase();
    BookDatabase(const BookDatabase&) = delete;
    BookDatabase& operator=(const BookDatabase&) = delete;

    QString fileName() const;
    bool isReadOnly() const;

    const std::vector<Section>& sections() const;

    // Every body folded with foldCase(), built on first use: the finds scan
    // this instead of folding each body again.
    const FoldedBodies& foldedBodies() const;

    // Stores `note` (null QVariant for NULL) in the section at `index` of
    // sections(), durably, in its own transaction. On failure (a read-only
    // book, a locked or vanished file, a section no longer in the table)
    // returns false and sets `error` when given; nothing changes.
    bool writeNote(std::size_t index, const QVariant& note, QString* error);

private:
    struct Impl;
    explicit BookDatabase(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform
