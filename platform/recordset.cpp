/*
 * Keeps a cursor over the sections of a shared book database, either all of them or those whose
 * bodies match a query. The rows are indices into the database's sections, so reads fetch the
 * section's present values and nothing is copied. Moves, finds and refreshes follow one order:
 * store the edited note, change the position, show the new row's note, then call the reposition
 * handler. A note that cannot be stored stops the operation before the cursor moves. Choosing
 * another source has no effect on the rows until refresh() is called.
 */
#include "recordset.h"

#include "bookdatabase.h"
#include "textmatch.h"

#include <algorithm>

namespace platform {
namespace {

bool numberEquals(const QVariant& value, qint64 number)
{
    if (value.isNull())
        return false;
    // 64-bit integers are compared exactly, since a double cannot tell all whole numbers above
    // 2^53 apart. Other types go through double: 12.5 does not equal 12, and text that is not a
    // number matches nothing.
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong() == number;
    bool ok = false;
    const double stored = value.toDouble(&ok);
    return ok && stored == double(number);
}

// A body query as OR-groups of AND-terms: AND binds tighter than OR, so
// "a AND b OR c" is the groups {a, b} and {c}.
std::vector<std::vector<TextMatcher>> groupQuery(const BodyQuery& query)
{
    std::vector<std::vector<TextMatcher>> groups;
    for (const BodyQuery::Term& term : query.terms) {
        // The first term opens a group whatever its join says. A query without terms gives no
        // groups.
        if (groups.empty() || term.join == BodyQuery::Join::Or)
            groups.emplace_back();
        groups.back().emplace_back(term.text);
    }
    return groups;
}

} // namespace

struct RecordSet::Impl {
    std::shared_ptr<BookDatabase> db;
    bool tableSource = true;
    BodyQuery query;

    // Indices into db->sections(), in book order.
    std::vector<std::size_t> rows;
    // -1 is BOF, rows.size() is EOF; an empty set is at both.
    qsizetype position = 0;

    bool noMatch = false;
    bool notifyingFailedFind = false;
    std::function<void()> repositionHandler;
    std::function<void(const QString&)> noteWriteFailedHandler;
    NoteEditor* noteEditor = nullptr;

    qsizetype count() const { return qsizetype(rows.size()); }
    bool bof() const { return rows.empty() || position < 0; }
    bool eof() const { return rows.empty() || position >= count(); }
    bool hasCurrent() const { return !bof() && !eof(); }
    const Section* current() const
    {
        return hasCurrent() ? &db->sections()[rows[std::size_t(position)]] : nullptr;
    }

    void loadRows();
    bool storePendingNote();
    void showCurrentNote();
    void notify(bool failedFind);
    bool moveTo(qsizetype target);

    template <typename Matches>
    qsizetype search(qsizetype start, qsizetype step, Matches matches) const
    {
        for (qsizetype i = start; i >= 0 && i < count(); i += step) {
            if (matches(rows[std::size_t(i)]))
                return i;
        }
        return -1;
    }
    qsizetype search(qsizetype start, qsizetype step, const Criterion& criterion) const;
};

// Rebuilds the rows from the current source and leaves the position alone, so a caller that
// reloads must set it again. Indices are added in ascending order, which keeps the rows in the
// order of the sections.
void RecordSet::Impl::loadRows()
{
    const std::vector<Section>& sections = db->sections();
    rows.clear();
    if (tableSource) {
        rows.resize(sections.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = i;
        return;
    }
    const auto groups = groupQuery(query);
    const FoldedBodies& folded = db->foldedBodies();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // A section without a body matches no query. The folded bodies are indexed like the
        // sections, so i serves for both.
        if (sections[i].body.isNull())
            continue;
        // One group with all its terms in the body is enough. With no groups the result is false,
        // so an empty query selects no rows.
        const bool matches = std::any_of(groups.begin(), groups.end(), [&](const auto& group) {
            return std::all_of(group.begin(), group.end(), [&](const TextMatcher& term) {
                return term.containedInFoldedUtf8(folded.body(i));
            });
        });
        if (matches)
            rows.push_back(i);
    }
}

// Writes the edited note to the row at the current position, so it must run before the position or
// the rows change. True also when there is nothing to store: no editor, no edit or no current row.
bool RecordSet::Impl::storePendingNote()
{
    if (!noteEditor || !noteEditor->isNoteEdited() || !hasCurrent())
        return true;
    const QString text = noteEditor->editedNote();
    QString reason;
    // An emptied note is stored as NULL, not as empty text.
    if (!db->writeNote(rows[std::size_t(position)], text.isEmpty() ? QVariant() : QVariant(text),
                       &reason)) {
        if (noteWriteFailedHandler)
            noteWriteFailedHandler(reason);
        return false;
    }
    // The editor is told only after a successful write; after a failure its text still counts as
    // edited.
    noteEditor->noteStored();
    return true;
}

void RecordSet::Impl::showCurrentNote()
{
    if (!noteEditor)
        return;
    const Section* section = current();
    noteEditor->showNote(section ? section->note.toString() : QString());
}

void RecordSet::Impl::notify(bool failedFind)
{
    // A copy, so that a handler that replaces itself keeps running safely.
    const auto handler = repositionHandler;
    if (!handler)
        return;
    // The handler may itself move or search, which calls notify() again. Putting the outer value
    // back keeps the flag right for the rest of the outer handler.
    const bool outer = notifyingFailedFind;
    notifyingFailedFind = failedFind;
    handler();
    notifyingFailedFind = outer;
}

// Targets beyond the ends stop at BOF or EOF: with three rows, moving next from 2 gives 3, which
// is EOF, and moving next again stays there.
bool RecordSet::Impl::moveTo(qsizetype target)
{
    if (!storePendingNote())
        return false;
    position = std::clamp<qsizetype>(target, -1, count());
    showCurrentNote();
    notify(false);
    return true;
}

// Walks from start by step (1 or -1) and returns a place in rows, not a section index, or -1 when
// nothing matches. A start outside the rows ends the walk at once.
qsizetype RecordSet::Impl::search(qsizetype start, qsizetype step, const Criterion& criterion) const
{
    const std::vector<Section>& sections = db->sections();
    switch (criterion.kind) {
    case Criterion::Kind::PageEquals:
        return search(start, step, [&](std::size_t i) {
            return numberEquals(sections[i].page, criterion.number);
        });
    case Criterion::Kind::IdEquals:
        return search(start, step,
                      [&](std::size_t i) { return sections[i].id == criterion.number; });
    case Criterion::Kind::RomanEquals: {
        // The wanted text is folded once, before the walk; each row's text is folded as it is
        // compared.
        const QString wanted = foldCase(criterion.text);
        return search(start, step, [&](std::size_t i) {
            return !sections[i].roman.isNull() && foldCase(sections[i].roman.toString()) == wanted;
        });
    }
    case Criterion::Kind::BodyContains: {
        const TextMatcher matcher(criterion.text);
        const FoldedBodies& folded = db->foldedBodies();
        return search(start, step, [&](std::size_t i) {
            return !sections[i].body.isNull() && matcher.containedInFoldedUtf8(folded.body(i));
        });
    }
    case Criterion::Kind::NoteContains: {
        const TextMatcher matcher(criterion.text);
        return search(start, step, [&](std::size_t i) {
            return !sections[i].note.isNull() && matcher.containedIn(sections[i].note.toString());
        });
    }
    }
    return -1;
}

RecordSet::RecordSet(std::shared_ptr<BookDatabase> db)
    : d(std::make_unique<Impl>())
{
    d->db = std::move(db);
    d->loadRows();
}

RecordSet::~RecordSet() = default;

const std::shared_ptr<BookDatabase>& RecordSet::database() const
{
    return d->db;
}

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

bool RecordSet::isTableSource() const
{
    return d->tableSource;
}

// The note is stored first, while the position still points into the old rows. Afterwards the
// first row is current, or none if the set is empty.
bool RecordSet::refresh()
{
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

// Names match without regard to case. An unknown name gives the same invalid value as having no
// current row.
QVariant RecordSet::field(QStringView name) const
{
    const Section* section = d->current();
    if (!section)
        return {};
    auto is = [&](const char* field) {
        return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
    };
    if (is("ID"))
        return section->id;
    if (is("body"))
        return section->body;
    if (is("note"))
        return section->note;
    if (is("page"))
        return section->page;
    if (is("roman"))
        return section->roman;
    return {};
}

qint64 RecordSet::id() const
{
    const Section* section = d->current();
    return section ? section->id : 0;
}

QVariant RecordSet::page() const
{
    const Section* section = d->current();
    return section ? section->page : QVariant();
}

QString RecordSet::body() const
{
    const Section* section = d->current();
    return section ? section->body.toString() : QString();
}

QString RecordSet::roman() const
{
    const Section* section = d->current();
    return section ? section->roman.toString() : QString();
}

QVariant RecordSet::note() const
{
    const Section* section = d->current();
    return section ? section->note : QVariant();
}

int RecordSet::recordCount() const
{
    return int(d->count());
}

bool RecordSet::moveFirst()
{
    return d->moveTo(0);
}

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
    return d->moveTo(d->count() - 1);
}

RecordSet::Bookmark RecordSet::bookmark() const
{
    return id();
}

// A bookmark is a section ID, not a position, so it still works after a refresh if its row is in
// the new set. With rows of IDs 2, 5 and 9, bookmark 5 leads to position 1, while 6 stops at 9 and
// fails without moving.
bool RecordSet::setBookmark(Bookmark bm)
{
    // The rows are in ID order, so the bookmark is found by halving.
    const std::vector<Section>& sections = d->db->sections();
    const auto found =
        std::lower_bound(d->rows.begin(), d->rows.end(), bm,
                         [&](std::size_t row, Bookmark id) { return sections[row].id < id; });
    if (found == d->rows.end() || sections[*found].id != bm)
        return false;
    return d->moveTo(found - d->rows.begin());
}

// Next and Previous start beside the current row, so repeating a find does not return the same
// row. From BOF, Next starts at row 0; from EOF, Previous starts at the last row.
bool RecordSet::find(Direction direction, const Criterion& criterion)
{
    // If the note cannot be stored, no search is made and noMatch() keeps its earlier value.
    if (!d->storePendingNote())
        return false;
    qsizetype found = -1;
    switch (direction) {
    case Direction::First: found = d->search(0, 1, criterion); break;
    case Direction::Next: found = d->search(d->position + 1, 1, criterion); break;
    case Direction::Previous: found = d->search(d->position - 1, -1, criterion); break;
    case Direction::Last: found = d->search(d->count() - 1, -1, criterion); break;
    }
    d->noMatch = found < 0;
    // A failed search leaves the cursor where it was, yet the handler still runs and can tell the
    // case by notifyingFailedFind().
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

// The editor is held by plain pointer and not owned, so it must stay alive while bound; null
// unbinds it. The current note is shown at once, without storing an edit pending in an earlier
// editor.
void RecordSet::bindNote(NoteEditor* editor)
{
    d->noteEditor = editor;
    d->showCurrentNote();
}

bool RecordSet::storePendingNote()
{
    return d->storePendingNote();
}

void RecordSet::setNoteWriteFailedHandler(std::function<void(const QString& reason)> handler)
{
    d->noteWriteFailedHandler = std::move(handler);
}

} // namespace platform
