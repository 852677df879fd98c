// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordset.h"

#include "bookdatabase.h"
#include "pagevalue.h"
#include "textmatch.h"

#include <algorithm>
#include <optional>

namespace platform {
namespace {

// A body query as OR-groups of AND-terms: AND binds tighter than OR, so
// "a AND b OR c" is the groups {a, b} and {c}.
std::vector<std::vector<TextMatcher>> groupQuery(const BodyQuery& query)
{
    std::vector<std::vector<TextMatcher>> groups;
    for (const BodyQuery::Term& term : query.terms) {
        // The first term opens a group whatever its join says, so groups.back() always exists
        // below.
        if (groups.empty() || term.join == BodyQuery::Join::Or)
            groups.emplace_back();
        groups.back().emplace_back(term.text);
    }
    return groups;
}

} // namespace

// The state behind a RecordSet. Moves, finds and refreshes share one order: store the edited note
// while `position` still points at its section, change the position, show the note there, then run
// the reposition handler. When the note cannot be stored, they stop before anything has changed.
struct RecordSet::Impl {
    std::shared_ptr<BookDatabase> db;
    // The record source asked for, which the next refresh opens.
    bool tableSource = true;
    BodyQuery query;

    // The source the set was last opened on. On the table, record i is the
    // book's section i, so nothing is held per record and the set never
    // waits for sections beyond those it reaches; on a query, `rows` holds
    // the indices of the matching sections, in book order.
    bool showingTable = true;
    // Ascending, as loadRows fills it; setBookmark's halving relies on that.
    std::vector<std::size_t> rows;
    // -1 is BOF, the record count is EOF; an empty set is at both.
    qsizetype position = 0;

    // Set by find() alone; moves and refreshes leave it as it was.
    bool noMatch = false;
    bool notifyingFailedFind = false;
    std::function<void()> repositionHandler;
    std::function<void(const QString&)> noteWriteFailedHandler;
    // Not owned; null while no note box is bound.
    NoteEditor* noteEditor = nullptr;
    // The note the editor was last shown: what the reader saw before typing.
    QVariant noteShown;
    int noteDisplayHolds = 0;
    bool noteDisplayHeld = false; // a move was made under a hold

    // Whether the set has a record at `i`; beyond the sections read so far
    // this waits for the book.
    bool holds(qsizetype i) const
    {
        // Tested before the casts below, which would turn -1 into a huge index.
        if (i < 0)
            return false;
        return showingTable ? db->hasSection(std::size_t(i)) : std::size_t(i) < rows.size();
    }
    qsizetype count() const
    {
        return showingTable ? qsizetype(db->sectionCount()) : qsizetype(rows.size());
    }
    bool empty() const { return !holds(0); }
    bool bof() const { return position < 0 || empty(); }
    // Position -1 in a set with records is BOF only, so it is excluded here before holds() would
    // report it as missing.
    bool eof() const { return empty() || (position >= 0 && !holds(position)); }
    bool hasCurrent() const { return holds(position); }
    std::size_t sectionAt(qsizetype i) const
    {
        // Does not check `i`: callers make sure that the record exists first.
        return showingTable ? std::size_t(i) : rows[std::size_t(i)];
    }
    // The book's index of the current section, if there is one.
    std::optional<std::size_t> current() const
    {
        return hasCurrent() ? std::optional(sectionAt(position)) : std::nullopt;
    }
    const BookIndex& book() const { return db->readIndex(); }

    void loadRows();
    bool storePendingNote();
    void showCurrentNote();
    void notify(bool failedFind);
    bool moveTo(qsizetype target);

    // Walks the records from `start` by `step` and returns the position in the set, not the
    // section's index. A start outside the records gives -1 at once, which is how a find past
    // either end fails.
    template <typename Matches>
    qsizetype search(qsizetype start, qsizetype step, Matches matches) const
    {
        const qsizetype records = count();
        for (qsizetype i = start; i >= 0 && i < records; i += step) {
            if (matches(sectionAt(i)))
                return i;
        }
        return -1;
    }
    qsizetype search(qsizetype start, qsizetype step, const Criterion& criterion) const;
};

void RecordSet::Impl::loadRows()
{
    // Only here does the source asked for become the one shown. The position is left alone, so a
    // caller that reloads must reset it.
    showingTable = tableSource;
    rows.clear();
    if (showingTable)
        return;
    // A query without terms makes no groups, and any_of over none is false: such a set has no
    // records.
    const auto groups = groupQuery(query);
    const BookIndex& sections = db->index();
    const FoldedBodies& folded = sections.foldedBodies();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections.bodyIsNull(i))
            continue;
        const bool matches = std::any_of(groups.begin(), groups.end(), [&](const auto& group) {
            return std::all_of(group.begin(), group.end(), [&](const TextMatcher& term) {
                return term.containedInFoldedUtf8(folded.body(i));
            });
        });
        if (matches)
            rows.push_back(i);
    }
}

bool RecordSet::Impl::storePendingNote()
{
    // Nothing to store counts as success, so callers can go on.
    if (!noteEditor || !noteEditor->isNoteEdited() || !hasCurrent())
        return true;
    const QString text = noteEditor->editedNote();
    QString reason;
    // A cleared box is stored as NULL. `noteShown` goes along as the note the writer last saw, so
    // that another writer's note is not replaced unseen.
    if (!db->writeNote(sectionAt(position), text.isEmpty() ? QVariant() : QVariant(text),
                       noteShown, &reason)) {
        if (noteWriteFailedHandler)
            noteWriteFailedHandler(reason);
        // noteStored() is not called on this path, so the editor is not told that its text was
        // stored, and the caller stays on the record.
        return false;
    }
    noteEditor->noteStored();
    return true;
}

void RecordSet::Impl::showCurrentNote()
{
    if (!noteEditor)
        return;
    if (noteDisplayHolds > 0) {
        // Only remembered here; the end of the last hold shows the note once, however many moves
        // were made.
        noteDisplayHeld = true;
        return;
    }
    // A move is where the reader looks again: a note another writer stored
    // meanwhile is shown, not the one read before.
    db->readNotesChangedElsewhere();
    const auto section = current();
    // Keeps NULL as NULL for the next store, although the editor is shown empty text for it.
    noteShown = section ? book().note(*section) : QVariant();
    noteEditor->showNote(noteShown.toString());
}

void RecordSet::Impl::notify(bool failedFind)
{
    // A copy, so that a handler that replaces itself keeps running safely.
    const auto handler = repositionHandler;
    if (!handler)
        return;
    // The handler may itself move the set and so come back here. If a failed find's handler calls
    // moveFirst(), the inner call sets the flag to false, and the outer one needs true again once
    // that returns.
    const bool outer = notifyingFailedFind;
    notifyingFailedFind = failedFind;
    handler();
    notifyingFailedFind = outer;
}

// Limits the target to the range from BOF to EOF: with 5 records, 9 becomes 5 and -4 becomes -1.
// Reaching either end still counts as a move and returns true; only a note that could not be
// stored gives false.
bool RecordSet::Impl::moveTo(qsizetype target)
{
    if (!storePendingNote())
        return false;
    if (target < -1)
        target = -1;
    else if (target >= 0 && !holds(target))
        target = count();
    position = target;
    showCurrentNote();
    notify(false);
    return true;
}

// Returns the position of the first match from `start` in the direction of `step`, or -1. On the
// table a position is also a section index, which lets several kinds use the book's own lookups
// instead of a scan.
qsizetype RecordSet::Impl::search(qsizetype start, qsizetype step, const Criterion& criterion) const
{
    switch (criterion.kind) {
    case Criterion::Kind::PageEquals:
        // The table's page search halves the page index; a query's few
        // records are scanned.
        if (showingTable)
            return db->index().findPage(criterion.number, start, int(step));
        // Compares by numeric value, so a page stored as the text "12" is found by 12.
        return search(start, step, [&](std::size_t i) {
            return pageNumber(book().page(i)) == criterion.number;
        });
    case Criterion::Kind::IdEquals:
        if (showingTable) {
            const auto found = db->indexOfId(criterion.number);
            if (!found)
                return -1;
            const qsizetype at = qsizetype(*found);
            // The lookup ignores direction, so a hit behind the start is refused: section 7 does
            // not answer a forward find from 10.
            return (step > 0 ? at >= start : at <= start) ? at : -1;
        }
        return search(start, step, [&](std::size_t i) { return book().id(i) == criterion.number; });
    case Criterion::Kind::RomanEquals: {
        const QString wanted = foldCase(criterion.text);
        const BookIndex& sections = db->index();
        return search(start, step, [&](std::size_t i) {
            const QVariant& roman = sections.roman(i);
            // Without the null test a NULL would read as empty text and match a find for an empty
            // numeral.
            return !roman.isNull() && foldCase(roman.toString()) == wanted;
        });
    }
    case Criterion::Kind::BodyContains: {
        const TextMatcher matcher(criterion.text);
        // Only a forward find for some text on the table goes to findBody; backward finds, queries
        // and empty text scan the folded bodies below.
        if (showingTable && step > 0 && !matcher.isEmpty())
            return start < 0 ? -1 : db->findBody(matcher, std::size_t(start));
        const BookIndex& sections = db->index();
        const FoldedBodies& folded = sections.foldedBodies();
        return search(start, step, [&](std::size_t i) {
            return !sections.bodyIsNull(i) && matcher.containedInFoldedUtf8(folded.body(i));
        });
    }
    case Criterion::Kind::NoteContains: {
        const TextMatcher matcher(criterion.text);
        const BookIndex& sections = db->index();
        return search(start, step, [&](std::size_t i) {
            const QVariant& note = sections.note(i);
            return !note.isNull() && matcher.containedIn(note.toString());
        });
    }
    }
    return -1;
}

// Opens on the table at record 0, ready without a refresh(). No handler runs, as none can be set
// yet.
RecordSet::RecordSet(std::shared_ptr<BookDatabase> db)
    : d(std::make_unique<Impl>())
{
    d->db = std::move(db);
    d->loadRows();
}

// Defined here because deleting Impl needs its full definition. An edited note is not stored on
// the way out; call storePendingNote() before.
RecordSet::~RecordSet() = default;

const std::shared_ptr<BookDatabase>& RecordSet::database() const
{
    return d->db;
}

// Takes effect at the next refresh(); until then the records and position stay those of the old
// source.
void RecordSet::setTableSource()
{
    d->tableSource = true;
    d->query = {};
}

void RecordSet::setQuerySource(const BodyQuery& query)
{
    d->tableSource = false;
    d->query = query;
}

// Tells the source asked for, which differs from the one shown between a change of source and the
// refresh.
bool RecordSet::isTableSource() const
{
    return d->tableSource;
}

bool RecordSet::refresh()
{
    // Must come before loadRows(): the position still refers to the old rows, and with new ones
    // the note could go to another section.
    if (!d->storePendingNote())
        return false;
    d->loadRows();
    d->position = 0;
    d->showCurrentNote();
    d->notify(false);
    return true;
}

bool RecordSet::bof() const
{
    return d->bof();
}

bool RecordSet::eof() const
{
    return d->eof();
}

// Names match in any case. An unknown name and a set without a current record both give an invalid
// QVariant.
QVariant RecordSet::field(QStringView name) const
{
    const auto section = d->current();
    if (!section)
        return {};
    auto is = [&](const char* field) {
        return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
    };
    if (is("ID"))
        return d->book().id(*section);
    if (is("body"))
        return d->db->body(*section);
    if (is("note"))
        return d->book().note(*section);
    if (is("page"))
        return d->book().page(*section);
    if (is("roman"))
        return d->book().roman(*section);
    return {};
}

qint64 RecordSet::id() const
{
    const auto section = d->current();
    return section ? d->book().id(*section) : 0;
}

QVariant RecordSet::page() const
{
    const auto section = d->current();
    return section ? d->book().page(*section) : QVariant();
}

QString RecordSet::body() const
{
    const auto section = d->current();
    return section ? d->db->body(*section).toString() : QString();
}

QString RecordSet::roman() const
{
    const auto section = d->current();
    return section ? d->book().roman(*section).toString() : QString();
}

QVariant RecordSet::note() const
{
    const auto section = d->current();
    return section ? d->book().note(*section) : QVariant();
}

int RecordSet::recordCount() const
{
    return int(d->count());
}

bool RecordSet::moveFirst()
{
    return d->moveTo(0);
}

// From BOF this reaches record 0; at EOF moveTo holds it there.
bool RecordSet::moveNext()
{
    return d->moveTo(d->position + 1);
}

bool RecordSet::movePrevious()
{
    return d->moveTo(d->position - 1);
}

bool RecordSet::moveLast()
{
    // An empty set gives target -1, where it is still at both BOF and EOF.
    return d->moveTo(d->count() - 1);
}

RecordSet::Bookmark RecordSet::bookmark() const
{
    // An ID rather than a position, so it can still be found after a change of source has
    // renumbered the records.
    return id();
}

bool RecordSet::setBookmark(Bookmark bm)
{
    std::optional<qsizetype> found;
    if (d->showingTable) {
        if (const auto section = d->db->indexOfId(bm))
            found = qsizetype(*section);
    } else {
        // The rows are in ID order, so the bookmark is found by halving.
        const BookIndex& sections = d->book();
        const auto row = std::lower_bound(
            d->rows.begin(), d->rows.end(), bm,
            [&](std::size_t section, Bookmark id) { return sections.id(section) < id; });
        // lower_bound stops at the next greater ID when the bookmark is absent: among 3, 8 and 12,
        // bookmark 9 lands on 12 and is refused.
        if (row != d->rows.end() && sections.id(*row) == bm)
            found = row - d->rows.begin();
    }
    if (!found)
        return false;
    return d->moveTo(*found);
}

// A find without a match stays on the current record but still runs the handler, which can tell it
// by notifyingFailedFind(). False also means that the note could not be stored; noMatch() then
// keeps its earlier value.
bool RecordSet::find(Direction direction, const Criterion& criterion)
{
    if (!d->storePendingNote())
        return false;
    qsizetype found = -1;
    switch (direction) {
    case Direction::First: found = d->search(0, 1, criterion); break;
    // Starts one past the current record, so repeated finds advance; from BOF that is record 0.
    case Direction::Next: found = d->search(d->position + 1, 1, criterion); break;
    case Direction::Previous: found = d->search(d->position - 1, -1, criterion); break;
    case Direction::Last: found = d->search(d->count() - 1, -1, criterion); break;
    }
    d->noMatch = found < 0;
    if (!d->noMatch)
        d->position = found;
    d->showCurrentNote();
    d->notify(d->noMatch);
    return !d->noMatch;
}

bool RecordSet::noMatch() const
{
    return d->noMatch;
}

bool RecordSet::notifyingFailedFind() const
{
    return d->notifyingFailedFind;
}

void RecordSet::setRepositionHandler(std::function<void()> handler)
{
    d->repositionHandler = std::move(handler);
}

// Shows the current note at once, replacing what the editor holds. The pointer is kept, so bind
// null before the editor goes away.
void RecordSet::bindNote(NoteEditor* editor)
{
    d->noteEditor = editor;
    d->showCurrentNote();
}

bool RecordSet::storePendingNote()
{
    return d->storePendingNote();
}

void RecordSet::noticeOtherWriters()
{
    d->db->readNotesChangedElsewhere();
    const auto section = d->current();
    // Text being edited is left alone, and `noteShown` with it, so the later store still names the
    // note the reader really saw. An unchanged note is not shown again.
    if (!d->noteEditor || d->noteEditor->isNoteEdited() || !section ||
        sameNote(d->book().note(*section), d->noteShown))
        return;
    d->showCurrentNote();
}

// Holds nest by counting. Moves under one still store edits and run the handler; only showing the
// note waits. The hold must not outlive its set.
RecordSet::NoteDisplayHold::NoteDisplayHold(RecordSet& records)
    : m_records(records)
{
    ++m_records.d->noteDisplayHolds;
}

RecordSet::NoteDisplayHold::~NoteDisplayHold()
{
    Impl& set = *m_records.d;
    if (--set.noteDisplayHolds > 0 || !set.noteDisplayHeld)
        return;
    // Cleared so that a later hold without a move shows nothing when it ends.
    set.noteDisplayHeld = false;
    set.showCurrentNote();
}

void RecordSet::setNoteWriteFailedHandler(std::function<void(const QString& reason)> handler)
{
    d->noteWriteFailedHandler = std::move(handler);
}

} // namespace platform
