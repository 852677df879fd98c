// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform {
class BookIndex;
}

namespace annotations {

// The section a note record was made on, as that machine's book holds it.
struct RecordSection {
    qint64 id = 0;
    QVariant page; // integer, or null
    QVariant part; // text, or null
    QByteArray bodySha256; // lowercase hex; empty for a NULL body
    // The whole body; a journal carries it once for each section.
    std::optional<QString> body;
};

// A bookmark slot's four values, as the settings keep them.
struct BookmarkValue {
    QString text;
    QString section;
    QString page;
    QString id;

    bool isEmpty() const { return text.isEmpty(); }
    bool operator==(const BookmarkValue&) const = default;
};

// One change of a note or a bookmark, as a line of a machine's journal.
struct JournalRecord {
    enum class Kind { Note, Bookmark };
    Kind kind = Kind::Note;
    QString machine; // the machine that made the change
    qint64 clock = 0; // its logical clock then: one (machine, clock) is one change

    RecordSection section; // for a note
    int slot = -1;         // for a bookmark, 0 to 8
    std::optional<QString> note; // nothing for a note emptied
    BookmarkValue bookmark;

    // The versions this change replaces (versionOf), more than one where it
    // settles a conflict or a compacted journal folds a run of changes.
    std::vector<QByteArray> replaces;

    // Which note or bookmark it changes: one slot of the merge; and the
    // version it leads to. Each is worked out once, on first use: a merge
    // asks for them many times, and a record's note and section are not
    // changed once it is made.
    const QString& slotKey() const;
    const QByteArray& version() const;

private:
    mutable QString m_slotKey;
    mutable std::optional<QByteArray> m_version;
};

// The version of a note: the empty version for none (NULL, "", or the
// program's empty note " "), else a hash of its text.
QByteArray versionOf(const std::optional<QString>& note);
QByteArray versionOf(const BookmarkValue& bookmark);
// Whether a note is the program's empty note or none.
bool isEmptyNote(const QString& note);

// The SHA-256 of a section's body as a record names it: one place, so that
// hashes the book engine already holds can stand in for it.
QByteArray bodySha256(QByteArrayView utf8);
inline QByteArray bodySha256(const QString& body)
{
    return bodySha256(QByteArrayView(body.toUtf8()));
}
// The same for the section at `at` of an open book's index, from the hash
// taken as it was read; empty for a NULL body.
QByteArray bodySha256(const platform::BookIndex& index, std::size_t at);

// A journal line: the record as compact JSON and a line feed.
QByteArray recordLine(const JournalRecord& record);
// Reads one line (without its line feed). False for a line that is not a
// record of this format.
bool parseRecordLine(QByteArrayView line, JournalRecord* record);

} // namespace annotations
