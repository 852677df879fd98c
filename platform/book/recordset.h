// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "criteria.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class BookDatabase;

// The editing side of a text box bound to the note field. The record set asks
// it for an edited text before the current record changes, and tells it the
// note of each record that becomes current.
class NoteEditor {
public:
    virtual ~NoteEditor() = default;

    // Shows the note of the new current record ("" for NULL or for no
    // current record). Showing is not an edit.
    virtual void showNote(const QString& note) = 0;
    virtual bool isNoteEdited() const = 0;
    virtual QString editedNote() const = 0;
    // The edited text has been stored; it is no longer an edit.
    virtual void noteStored() = 0;
};

// A cursor over the book: the record set of a data control. Its source is the
// whole table or a body query; it has a current record, BOF and EOF, finds,
// bookmarks and the reposition notification.
//
// Positions follow the classic cursor model: besides the records there is a
// position before the first (BOF) and after the last (EOF). MoveNext from the
// last record reaches EOF; MovePrevious from EOF reaches the last record. An
// empty set is at BOF and EOF at once.
class RecordSet {
public:
    using Bookmark = qint64; // the ID of the record

    explicit RecordSet(std::shared_ptr<BookDatabase> db);
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    const std::shared_ptr<BookDatabase>& database() const;

    // --- record source -------------------------------------------------
    // The whole table ("tblMain"), or the sections matching a query. The
    // change takes effect at the next refresh().
    void setTableSource();
    void setQuerySource(const BodyQuery& query);
    bool isTableSource() const;

    // Reopens on the record source: the first record becomes current (or
    // BOF/EOF on an empty set). Notifies. Like a move, it first stores an
    // edited note; when that fails it does nothing more and returns false.
    bool refresh();

    // --- current record ------------------------------------------------
    bool bof() const;
    bool eof() const;
    bool hasCurrent() const { return !bof() && !eof(); }

    // Field value of the current record by name, without regard to case
    // ("ID", "body", "note", "page", "roman"). Null for NULL, for an unknown
    // name or when there is no current record.
    QVariant field(QStringView name) const;
    qint64 id() const;     // 0 without a current record
    QVariant page() const; // as field("page")
    QString body() const;  // "" for NULL
    QString roman() const; // "" for NULL
    QVariant note() const; // as field("note")

    // Record count of the set. (Counts are always complete here.)
    int recordCount() const;

    // --- moves (each notifies) -----------------------------------------
    // A move that would leave a record with an edited note first stores it;
    // when that store fails, the move is not made, noteWriteFailed is
    // called, nothing is notified and the call returns false. A move past
    // either end stays at BOF or EOF.
    bool moveFirst();
    bool moveNext();
    bool movePrevious();
    bool moveLast();

    Bookmark bookmark() const; // of the current record
    // Makes the record with that bookmark current and notifies; false, with
    // no move and no notification, when the set does not hold it.
    bool setBookmark(Bookmark bm);

    // --- finds (each notifies, matched or not) -------------------------
    // First: from the first record. Next: after the current one. Previous:
    // before the current one, backwards. Last: from the last, backwards.
    // No match keeps the current record and sets noMatch(). Like a move, a
    // find first stores an edited note; when that fails nothing is searched
    // or notified and noMatch() is unchanged. True when a record matched.
    enum class Direction { First, Next, Previous, Last };
    bool find(Direction direction, const Criterion& criterion);
    bool findFirst(const Criterion& c) { return find(Direction::First, c); }
    bool findNext(const Criterion& c) { return find(Direction::Next, c); }
    bool findPrevious(const Criterion& c) { return find(Direction::Previous, c); }
    bool findLast(const Criterion& c) { return find(Direction::Last, c); }

    // Whether the last find matched nothing; kept until the next find.
    bool noMatch() const;
    // True only while the notification raised by a find that matched nothing
    // is running (and not inside notifications nested in it), so a handler
    // can tell a failed find's notification from a later move's.
    bool notifyingFailedFind() const;

    // --- notification and binding -------------------------------------
    // Called synchronously inside every find, move, bookmark set or refresh.
    void setRepositionHandler(std::function<void()> handler);

    // Binds a note editor (or nullptr to unbind). Binding shows the current
    // note at once.
    void bindNote(NoteEditor* editor);
    // Stores a pending edit now (the program ending, say). True when there
    // was nothing to store or it was stored.
    bool storePendingNote();
    // Shows in the bound editor a note that another writer (another
    // program, an import, a merge) stored in the current section since it
    // was shown; a note the reader is editing stays, and is stored as the
    // newer one. For the window's idle look and its return to the front.
    void noticeOtherWriters();
    // Called when storing an edited note fails, with the reason.
    void setNoteWriteFailedHandler(std::function<void(const QString& reason)> handler);

    // While one lives, a move does not show its record's note in the bound
    // editor: a walk through the records only to read them (composing a
    // page, the headers index) shows just the note of the record current
    // when it ends, once, instead of laying out every note it passes. An
    // edited note is still stored before a move, as always. Holds nest.
    class NoteDisplayHold {
    public:
        explicit NoteDisplayHold(RecordSet& records);
        ~NoteDisplayHold();
        NoteDisplayHold(const NoteDisplayHold&) = delete;
        NoteDisplayHold& operator=(const NoteDisplayHold&) = delete;

    private:
        RecordSet& m_records;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
