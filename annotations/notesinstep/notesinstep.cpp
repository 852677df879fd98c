// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/notesinstep.h"

#include "annotations/carriednotes/notesimport.h"
#include "annotations/notesinstep/sectionplacing.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/book/bookindex.h"
#include "platform/files/appendfile.h"
#include "platform/files/privatefiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace annotations {
namespace {

// The records of one note or bookmark, by their place in the folder's list.
struct Group {
    // Positions in Merge::records, in the order of that list. `own` holds the subset found in this
    // machine's journal: merging `own` tells where that journal leaves the slot, merging `all`
    // tells where every machine's changes together lead.
    std::vector<std::size_t> all;
    std::vector<std::size_t> own;
};

// The heads of the result refer to their records by pointer, so the list handed in must outlive
// the state and must not grow while the state is in use.
SlotState mergeOf(const std::vector<JournalRecord>& records, const std::vector<std::size_t>& which)
{
    std::vector<const JournalRecord*> chosen;
    chosen.reserve(which.size());
    for (const std::size_t k : which)
        chosen.push_back(&records[k]);
    return mergeSlot(chosen);
}

// A section's note as the book holds it, and the section as a record names it.
struct BookNote {
    QString note;
    RecordSection section;
    // Where the open book's index holds the section, whose body is read
    // from the file only for a record that carries it.
    std::optional<std::size_t> openIndex;
};

// Every note of the book neither NULL nor empty, by section ID: from the
// open book's index, brought level with the file, when given; else read
// from the file.
bool readNotesNow(platform::BookFile& book, platform::BookDatabase* open, std::map<qint64, BookNote>* inBook,
                  QString* error)
{
    if (open) {
        // The notes another writer stored since the index was loaded are taken in before the index
        // is walked; otherwise a stale note would be compared with the journal and the newer one
        // missed by this sync.
        open->readNotesChangedElsewhere();
        const platform::BookIndex& index = open->index();
        for (const auto& [at, note] : index.notes()) {
            if (note.isNull() || note.toString().isEmpty())
                continue;
            BookNote& held = (*inBook)[index.id(at)];
            held.note = note.toString();
            held.section.id = index.id(at);
            held.section.page = index.page(at);
            held.section.part = index.roman(at);
            held.section.bodySha256 = bodySha256(index, at);
            // The body is left unread here and only its hash is taken. sync() fetches it by this
            // index when a change needs a body that the journal does not carry yet.
            held.openIndex = at;
        }
        return true;
    }
    QString reason;
    // The scan reads the body along with the note, so on this path the body is already in the
    // section and openIndex stays empty.
    const bool bookRead = book.scan(platform::BookFile::Rows::Noted, [&](const platform::BookRow& row) {
        BookNote& held = (*inBook)[row.id];
        held.note = row.note.toString();
        held.section.id = row.id;
        held.section.page = row.page;
        held.section.part = row.roman;
        if (row.body) {
            const QByteArrayView utf8(row.body->data(), qsizetype(row.body->size()));
            held.section.bodySha256 = bodySha256(utf8);
            held.section.body = QString::fromUtf8(utf8);
        }
    }, &reason);
    if (!bookRead && error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(book.fileName()), reason);
    return bookRead;
}

// Gives NULL for a missing note and for an empty one alike, so a removed note is stored as NULL
// and not as an empty text.
QVariant stored(const std::optional<QString>& note)
{
    return note && !isEmptyNote(*note) ? QVariant(*note) : QVariant();
}

// No text comes back in two cases: the head has no record behind it, or its record is a removal.
std::optional<QString> noteOf(const SlotState::Head& head)
{
    return head.record ? head.record->note : std::nullopt;
}

} // namespace

// The folder's records grouped as this book places them.
struct NotesInStep::Merge {
    // `own` runs parallel to `records`, so whatever adds a record must add its flag too. `places`
    // leads from a record's section key to a section ID of this book, and several keys may lead to
    // the same section.
    std::vector<JournalRecord> records;
    std::vector<bool> own;
    std::unordered_map<QString, qint64> places;
    std::map<qint64, Group> notes;
    std::map<int, Group> bookmarks;
    std::map<QString, Group> notPlaced;

    // Builds the groups anew from the records, so it has to run again after records are added or
    // `places` changes. A note whose key has no place goes to notPlaced under that key; two keys
    // placed on one section share a group and are merged as one note.
    void group()
    {
        notes.clear();
        bookmarks.clear();
        notPlaced.clear();
        for (std::size_t k = 0; k < records.size(); ++k) {
            const JournalRecord& record = records[k];
            Group* group = nullptr;
            if (record.kind == JournalRecord::Kind::Bookmark) {
                // The slot number is taken as the record gives it, in range or not. Such a record
                // is still carried in the journal; the range is checked in sync() before a slot is
                // used as an index.
                group = &bookmarks[record.slot];
            } else {
                const auto place = places.find(record.slotKey());
                group = place != places.end() ? &notes[place->second] : &notPlaced[record.slotKey()];
            }
            group->all.push_back(k);
            if (own[k])
                group->own.push_back(k);
        }
    }
};

NotesInStep::NotesInStep(QString folder, ThisMachine machine, QString backupsFolder, WallClock now)
    : m_folder(std::move(folder))
    , m_machine(std::move(machine))
    , m_backupsFolder(std::move(backupsFolder))
    , m_now(now ? std::move(now) : WallClock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
}

QString NotesInStep::journalPath() const
{
    return QDir(m_folder).filePath(m_machine.journalName());
}

// Each call returns more than the call before, even within one millisecond. With a wall clock of
// 1000, a latest read clock of 1500 and a last clock of 1200 the result is 1501; with a wall clock
// of 2000 it would be 2000.
qint64 NotesInStep::nextClock(qint64 latestRead)
{
    // Past every clock read, so that a change made after another one was
    // seen comes after it whatever the system clocks say; the wall clock
    // only breaks the ties of changes made apart.
    m_lastClock = std::max({m_now(), latestRead + 1, m_lastClock + 1});
    return m_lastClock;
}

bool NotesInStep::append(const std::vector<JournalRecord>& records, QString* error)
{
    // With nothing to write the journal is left untouched, so a machine without changes of its own
    // or others' to carry does not create a file.
    if (records.empty())
        return true;
    QByteArray bytes;
    QFile journal(journalPath());
    if (!journal.exists()) {
        bytes = journalHeader(m_machine.id, m_machine.name);
    } else if (journal.open(QIODevice::ReadOnly) && journal.size() > 0 && journal.seek(journal.size() - 1) &&
               journal.read(1) != "\n") {
        bytes = "\n"; // a write that never finished: it stays a damaged line of its own
    }
    journal.close();
    // The lines are joined first and go out in a single append, after the header or the closing
    // line break when one is needed.
    for (const JournalRecord& record : records)
        bytes += recordLine(record);
    QString reason;
    if (!platform::appendToFile(journalPath(), bytes, &reason)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(journalPath()), reason);
        return false;
    }
    return true;
}

bool NotesInStep::compact(const std::vector<JournalRecord>& records, QString* error)
{
    // Grouped by the key in the record, not by the section the book places it on, so that the
    // journal written does not depend on which edition this machine has.
    std::map<QString, std::vector<const JournalRecord*>> bySlot;
    for (const JournalRecord& record : records)
        bySlot[record.slotKey()].push_back(&record);
    JournalFile journal{m_machine.id, m_machine.name, {}, 0};
    for (const auto& [key, slotRecords] : bySlot) {
        const SlotState state = mergeSlot(slotRecords);
        std::optional<QString> body;
        for (const JournalRecord* record : slotRecords) {
            if (record->section.body)
                body = record->section.body;
        }
        // Each head keeps its machine and clock, and replaces every version
        // the folded changes led through, so that a machine that never read
        // them still sees what it replaces.
        std::vector<QByteArray> replaced;
        // A version that is still a head must stay out of this list. In a conflict of B and C that
        // both came from A, the two kept lines name A alone; if B's line named C as well, reading
        // it back would drop C and end the conflict.
        for (const QByteArray& version : state.known) {
            if (!state.hasHead(version))
                replaced.push_back(version);
        }
        for (const SlotState::Head& head : state.heads) {
            // A head without a record stands for the slot before any change, so there is no line
            // to write for it.
            if (!head.record)
                continue;
            JournalRecord kept = *head.record;
            kept.replaces = replaced;
            kept.section.body = body;
            body.reset(); // once for each section
            journal.records.push_back(std::move(kept));
        }
    }
    std::sort(journal.records.begin(), journal.records.end(),
              [](const JournalRecord& a, const JournalRecord& b) { return comesBefore(a, b); });
    return platform::writePrivateFile(journalPath(), journalBytes(journal), error);
}

// Works in a fixed order: read the folder, record what changed in the book and the bookmarks,
// append that with the others' changes to the journal, then merge and store. The journal is
// written before the book, so a text the merge overwrites is in the journal by then. `report` is
// filled only when the result is true.
bool NotesInStep::sync(platform::BookFile& book, const StoreChanges& store, BookmarkSlots* bookmarks,
                       SyncReport* report, QString* error, platform::BookDatabase* open)
{
    // A damaged book is read from its file instead; notes its index lacks would otherwise look
    // like notes the reader had removed.
    if (open && !open->damageReport().isEmpty())
        open = nullptr;
    SyncReport done;
    FolderContents folder = readNotesFolder(m_folder, m_machine.journalName());
    done.folderThere = folder.folderThere;
    if (!folder.folderThere) {
        *report = std::move(done);
        return true;
    }
    done.problems = folder.problems;
    for (const OtherMachine& machine : folder.machines) {
        if (machine.id != m_machine.id)
            done.machines.push_back(machine);
    }

    // The records are moved out of `folder`, whose clock and line count are still used further
    // down.
    Merge merge{std::move(folder.records), std::move(folder.inOwnJournal), {}, {}, {}, {}};
    std::map<QString, const RecordSection*> sections;
    std::unordered_set<QString> ownKeysWithBody;
    for (std::size_t k = 0; k < merge.records.size(); ++k) {
        const JournalRecord& record = merge.records[k];
        if (record.kind != JournalRecord::Kind::Note)
            continue;
        const RecordSection*& section = sections[record.slotKey()];
        // One section description stands for each key, and one that carries the body is preferred
        // over one that does not, so that placeSections has the body to work with where a record
        // gives it.
        if (!section || (!section->body && record.section.body))
            section = &record.section;
        if (merge.own[k] && record.section.body)
            ownKeysWithBody.insert(record.slotKey());
    }
    if (!placeSections(book, open ? &open->index() : nullptr, sections, &merge.places, error))
        return false;
    merge.group();

    // The book as it is now.
    std::map<qint64, BookNote> inBook;
    if (!readNotesNow(book, open, &inBook, error))
        return false;

    // What changed here since the last sync, by any means: the book against
    // where this machine's own journal leaves each note.
    qint64 latest = folder.latestClock;
    std::vector<JournalRecord> fresh;
    // Both sources are needed: a note removed from the book shows only in the journal's groups,
    // and a note just made shows only in the book.
    std::set<qint64> targets;
    for (const auto& [id, group] : merge.notes)
        targets.insert(id);
    for (const auto& [id, held] : inBook)
        targets.insert(id);
    for (const qint64 id : targets) {
        const auto group = merge.notes.find(id);
        // Only this machine's own records count here. If the journal says A, the book holds A and
        // another machine wrote B, nothing changed here. Measured against the merge of all
        // records, A would look like a fresh change and would replace B.
        const SlotState base = group != merge.notes.end() ? mergeOf(merge.records, group->second.own)
                                                          : SlotState{{{QByteArray(), nullptr}}, {}};
        const auto held = inBook.find(id);
        const std::optional<QString> now =
            held != inBook.end() ? std::optional<QString>(held->second.note) : std::nullopt;
        const auto heldBack = m_heldBack.find(id);
        // After a refused store the book is compared with what it held then, not with the merged
        // note. Say A was in the book, the merge gave B, and another writer stored C: C is
        // recorded as replacing A and stands beside B as a conflict. Compared with B, it would
        // replace a text its writer had not seen.
        const QByteArray baseVersion = heldBack != m_heldBack.end() ? heldBack->second : base.shown().version;
        if (versionOf(now) == baseVersion)
            continue;
        JournalRecord change;
        change.machine = m_machine.id;
        // `latest` moves on with each change, so the changes of one sync get rising clocks.
        change.clock = latest = nextClock(latest);
        // When the book has no note for this ID, the section is described as the journal's shown
        // record describes it, since the reading of the book yielded only sections with a note.
        change.section = held != inBook.end() ? held->second.section : base.shown().record->section;
        // A section's body is long and needs to be in this journal just once. The key is
        // remembered as soon as a body goes out, so later changes to the same section leave it
        // away.
        if (ownKeysWithBody.count(change.slotKey())) {
            change.section.body.reset();
        } else {
            if (held != inBook.end() && held->second.openIndex) {
                const QVariant body = open->body(*held->second.openIndex);
                if (!body.isNull())
                    change.section.body = body.toString();
            }
            if (change.section.body)
                ownKeysWithBody.insert(change.slotKey());
        }
        change.note = now && !isEmptyNote(*now) ? now : std::nullopt;
        // The first note of a section has no version before it, so it replaces nothing.
        if (!baseVersion.isEmpty())
            change.replaces.push_back(baseVersion);
        fresh.push_back(std::move(change));
    }
    m_heldBack.clear();
    if (bookmarks) {
        // The same comparison as for the notes, but without a held-back version: bookmarks are
        // written straight into the caller's array, where no store can refuse them.
        for (int slot = 0; slot < int(bookmarks->size()); ++slot) {
            const auto group = merge.bookmarks.find(slot);
            const SlotState base = group != merge.bookmarks.end()
                                       ? mergeOf(merge.records, group->second.own)
                                       : SlotState{{{QByteArray(), nullptr}}, {}};
            const BookmarkValue& now = (*bookmarks)[std::size_t(slot)];
            if (versionOf(now) == base.shown().version)
                continue;
            JournalRecord change;
            change.kind = JournalRecord::Kind::Bookmark;
            change.machine = m_machine.id;
            change.clock = latest = nextClock(latest);
            change.slot = slot;
            change.bookmark = now;
            if (!base.shown().version.isEmpty())
                change.replaces.push_back(base.shown().version);
            fresh.push_back(std::move(change));
        }
    }
    // Counted before the others' changes are added, so the first `recorded` entries of `fresh` are
    // this machine's own. The loop after the append relies on that.
    done.recorded = int(fresh.size());
    // The other machines' changes this journal knows nothing of yet: a
    // change whose version it names (reached, or replaced in a compacted
    // line) is carried already.
    const auto carry = [&](const Group& group) {
        std::vector<QByteArray> known;
        for (const std::size_t k : group.own) {
            known.push_back(merge.records[k].version());
            known.insert(known.end(), merge.records[k].replaces.begin(), merge.records[k].replaces.end());
        }
        for (const std::size_t k : group.all) {
            const JournalRecord& record = merge.records[k];
            if (!merge.own[k] && std::find(known.begin(), known.end(), record.version()) == known.end())
                fresh.push_back(record);
        }
    };
    for (const auto& [id, group] : merge.notes)
        carry(group);
    for (const auto& [slot, group] : merge.bookmarks)
        carry(group);
    // Notes with no place in this book are carried too, so that this journal can pass them on to a
    // machine whose edition has the section.
    for (const auto& [key, group] : merge.notPlaced)
        carry(group);
    if (!append(fresh, error))
        return false;
    // Counts the carried lines along with this machine's own changes, because both make the
    // journal grow towards compaction.
    const int ownLines = folder.ownRecordLines + int(fresh.size());
    for (std::size_t k = 0; k < std::size_t(done.recorded); ++k) {
        // A change of this machine names a section of this very book.
        if (fresh[k].kind == JournalRecord::Kind::Note)
            merge.places.emplace(fresh[k].slotKey(), fresh[k].section.id);
        // Only this machine's changes are added; the carried ones were copied from this very list
        // and would otherwise appear twice.
        merge.records.push_back(fresh[k]);
        merge.own.push_back(true);
    }
    std::fill(merge.own.begin(), merge.own.end(), true);
    merge.group();

    // What the merge leads to, stored where the book still holds what it
    // was read to hold.
    std::vector<platform::NoteChange> changes;
    // Each merged state is kept for the filling of m_own below, which needs the shown version
    // again after the store.
    std::map<qint64, SlotState> merged;
    for (const auto& [id, group] : merge.notes) {
        const SlotState& state = merged.emplace(id, mergeOf(merge.records, group.all)).first->second;
        const auto held = inBook.find(id);
        const std::optional<QString> now =
            held != inBook.end() ? std::optional<QString>(held->second.note) : std::nullopt;
        // A conflict is reported and its shown text is still stored like any other merge result.
        // It comes back in the next reports until a change replaces the versions it names. The
        // section is taken from the last head that has a record.
        if (state.isConflict()) {
            NoteConflict conflict;
            conflict.sectionId = id;
            for (const SlotState::Head& head : state.heads) {
                conflict.texts.push_back(noteOf(head));
                conflict.versions.push_back(head.version);
                conflict.machines.push_back(head.record ? head.record->machine : QString());
                if (head.record)
                    conflict.section = head.record->section;
            }
            done.conflicts.push_back(std::move(conflict));
        }
        // The third value is the note as this sync read it, which the store compares with the
        // book. A section that already holds the shown version is left out.
        if (state.shown().version != versionOf(now))
            changes.push_back({id, stored(noteOf(state.shown())), now ? QVariant(*now) : QVariant()});
    }
    if (!changes.empty()) {
        std::vector<platform::NoteChange> heldOther;
        if (!store(changes, &heldOther, error))
            return false;
        // Another writer's note met on the way stays; a section that held
        // the merged note already counts as stored.
        done.refused = int(std::count_if(heldOther.begin(), heldOther.end(), [](const platform::NoteChange& c) {
            return !platform::sameNote(c.note, c.seen);
        }));
        for (const platform::NoteChange& change : changes) {
            const bool held = std::any_of(heldOther.begin(), heldOther.end(), [&](const platform::NoteChange& c) {
                return c.id == change.id && !platform::sameNote(c.note, c.seen);
            });
            if (!held)
                done.changedSections.push_back(change.id);
        }
        // With five changes of which two come back in heldOther, one holding another text and one
        // the merged note already, refused is 1 and applied is 4.
        done.applied = int(done.changedSections.size());
        for (const platform::NoteChange& change : changes) {
            if (std::find(done.changedSections.begin(), done.changedSections.end(), change.id) ==
                done.changedSections.end()) {
                const auto held = inBook.find(change.id);
                // Keeps the version read at the start of this sync, not the other writer's, so
                // that the next sync sees that writer's note as a change and records it.
                m_heldBack[change.id] = versionOf(
                    held != inBook.end() ? std::optional<QString>(held->second.note) : std::nullopt);
            }
        }
    }

    if (bookmarks) {
        for (const auto& [slot, group] : merge.bookmarks) {
            // The slot comes from a journal line, so it may lie outside the nine slots of the
            // array.
            if (slot < 0 || slot >= int(bookmarks->size()))
                continue;
            const SlotState state = mergeOf(merge.records, group.all);
            if (state.isConflict()) {
                BookmarkConflict conflict;
                conflict.slot = slot;
                for (const SlotState::Head& head : state.heads) {
                    conflict.values.push_back(head.record ? head.record->bookmark : BookmarkValue());
                    conflict.versions.push_back(head.version);
                    conflict.machines.push_back(head.record ? head.record->machine : QString());
                }
                done.bookmarkConflicts.push_back(std::move(conflict));
            }
            BookmarkValue& now = (*bookmarks)[std::size_t(slot)];
            const BookmarkValue shown = state.shown().record ? state.shown().record->bookmark
                                                             : BookmarkValue();
            if (versionOf(now) != versionOf(shown)) {
                now = shown;
                ++done.bookmarksApplied;
            }
        }
    }

    // Notes made on a section this edition lacks go to a notes file, as an
    // import's would, once each.
    QString reason;
    NotesFile kept{QDateTime::currentDateTimeUtc(), std::nullopt, {}};
    std::vector<QString> keptKeys;
    for (const auto& [key, group] : merge.notPlaced) {
        const SlotState state = mergeOf(merge.records, group.all);
        // A removal of a note that has no place here leaves nothing to keep.
        if (!state.shown().record || !state.shown().record->note)
            continue;
        // Counted at each sync while the note has no place, but written to a notes file only the
        // first time this object meets the key.
        ++done.notPlaced;
        if (m_keptNotPlaced.count(key))
            continue;
        const JournalRecord& record = *state.shown().record;
        NoteEntry entry;
        entry.id = record.section.id;
        entry.page = record.section.page;
        entry.part = record.section.part;
        entry.bodySha256 = record.section.bodySha256;
        if (const RecordSection* section = sections[key]; section && section->body)
            entry.opening = openingOf(*section->body);
        entry.note = *record.note;
        entry.reason = missedReason(false);
        kept.notes.push_back(std::move(entry));
        keptKeys.push_back(key);
    }
    if (!kept.notes.empty()) {
        const QString path = platform::timestampedPath(m_backupsFolder, QStringLiteral("not-placed"), kept.written);
        if (platform::makeBackupsFolder(m_backupsFolder, &reason) &&
            platform::writePrivateFile(path, notesFileBytes(kept), &reason)) {
            done.notPlacedPath = path;
            // Marked as kept only after the file is written, so a failed write is tried again at
            // the next sync. The failure is a problem in the report and does not fail the sync, as
            // the journal holds these notes too.
            m_keptNotPlaced.insert(keptKeys.begin(), keptKeys.end());
        } else {
            done.problems.push_back(
                QStringLiteral("The notes that could not be placed could not be kept: %1").arg(reason));
        }
    }

    m_own.clear();
    for (const auto& [id, group] : merge.notes) {
        const SlotState& state = merged.at(id);
        const bool carried = std::any_of(group.all.begin(), group.all.end(), [&](std::size_t k) {
            return ownKeysWithBody.count(merge.records[k].slotKey()) > 0;
        });
        const auto refused = m_heldBack.find(id);
        // For a refused section this is the version the book held, so a note stored there next
        // replaces that one and leaves the merged note standing beside it. `carried` spares
        // recordStore from writing the body again.
        m_own[id] = {refused != m_heldBack.end() ? refused->second : state.shown().version, carried};
    }
    // From here on recordStore may append without reading the folder, since m_own and m_latestRead
    // now say where the journal stands.
    m_ownKnown = true;
    m_latestRead = latest;

    // Compacted once it has grown well past what it keeps; the merged
    // records are all in it by now.
    const std::size_t keptSlots = merge.notes.size() + merge.notPlaced.size() + merge.bookmarks.size();
    if (ownLines > int(2 * keptSlots) + CompactionSlack) {
        if (!compact(merge.records, &reason))
            done.problems.push_back(QStringLiteral("%1 could not be compacted: %2")
                                        .arg(m_machine.journalName(), reason));
    }
    *report = std::move(done);
    return true;
}

bool NotesInStep::settle(platform::BookFile& book, const StoreChanges& store, const NoteConflict& conflict,
                         const std::optional<QString>& text, QString* error)
{
    // The folder is read again for its latest clock, so that the choice comes after changes that
    // arrived since the conflict was reported.
    const FolderContents folder = readNotesFolder(m_folder, m_machine.journalName());
    if (!folder.folderThere) {
        if (error)
            *error = QStringLiteral("The notes folder %1 is not there.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    JournalRecord choice;
    choice.machine = m_machine.id;
    choice.clock = nextClock(folder.latestClock);
    choice.section = conflict.section;
    choice.note = text && !isEmptyNote(*text) ? text : std::nullopt;
    // Names the versions the reader was shown and no others. A change that came in later is not
    // replaced and stands beside the choice at the next sync.
    choice.replaces = conflict.versions;
    if (!append({choice}, error))
        return false;
    QVariant holds;
    // Reads the one section as the book holds it now, which is what the store then compares
    // against. The journal already has the choice at this point, so a failed store does not lose
    // it.
    book.scanRange(conflict.sectionId, conflict.sectionId,
                   [&](const platform::BookRow& row) { holds = row.note; });
    std::vector<platform::NoteChange> heldOther;
    return store({{conflict.sectionId, stored(choice.note), holds}}, &heldOther, error);
}

bool NotesInStep::settle(const BookmarkConflict& conflict, const BookmarkValue& value,
                         BookmarkSlots* bookmarks, QString* error)
{
    const FolderContents folder = readNotesFolder(m_folder, m_machine.journalName());
    if (!folder.folderThere) {
        if (error)
            *error = QStringLiteral("The notes folder %1 is not there.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    JournalRecord choice;
    choice.kind = JournalRecord::Kind::Bookmark;
    choice.machine = m_machine.id;
    choice.clock = nextClock(folder.latestClock);
    // conflict.slot is used as an index below without a check; the conflicts sync() reports have
    // it in range.
    choice.slot = conflict.slot;
    choice.bookmark = value;
    choice.replaces = conflict.versions;
    if (!append({choice}, error))
        return false;
    (*bookmarks)[std::size_t(conflict.slot)] = value;
    return true;
}

bool NotesInStep::recordStore(const RecordSection& section, const std::optional<QString>& note,
                              QString* error)
{
    // True here means that nothing went wrong, not that a line was written. The next sync finds
    // the note by comparing the book with the journal.
    if (!m_ownKnown || !QFileInfo(m_folder).isDir())
        return true;
    // A section not met before gets an entry with an empty version, so its first note replaces
    // nothing, and storing an empty note there writes no line.
    OwnNote& own = m_own[section.id];
    const QByteArray version = versionOf(note);
    if (version == own.version)
        return true;
    JournalRecord change;
    change.machine = m_machine.id;
    change.clock = m_latestRead = nextClock(m_latestRead);
    change.section = section;
    if (own.bodyCarried)
        change.section.body.reset();
    change.note = version.isEmpty() ? std::nullopt : note;
    if (!own.version.isEmpty())
        change.replaces.push_back(own.version);
    if (!append({change}, error))
        return false;
    // Moved on only after the append succeeded; after a failure the old version stays, and the
    // next store still names the right one as replaced.
    own = {version, own.bodyCarried || change.section.body.has_value()};
    // The journal now has what the book holds. Were the held-back version kept, the next sync
    // would compare the book with it and record the same note a second time.
    m_heldBack.erase(section.id);
    return true;
}

bool NotesInStep::keepDisplaced(const RecordSection& section, const QString& displaced, const QString& stored,
                                QString* error)
{
    if (!QFileInfo(m_folder).isDir()) {
        if (error)
            *error = QStringLiteral("The notes folder %1 is not there.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    // Where this machine's journal leaves the note: the displaced one
    // replaces it, unless the journal has it already; the stored one
    // replaces nothing, so that it stands beside whatever else the note
    // became: the reader typed it over a version they had not seen.
    OwnNote& own = m_own[section.id];
    std::vector<JournalRecord> both;
    const auto add = [&](const QString& text, std::vector<QByteArray> replaces) {
        JournalRecord change;
        change.machine = m_machine.id;
        change.clock = m_latestRead = nextClock(m_latestRead);
        change.section = section;
        // When two lines are written, the body goes with the first alone.
        if (own.bodyCarried || !both.empty())
            change.section.body.reset();
        change.note = isEmptyNote(text) ? std::nullopt : std::optional<QString>(text);
        change.replaces = std::move(replaces);
        both.push_back(std::move(change));
    };
    if (versionOf(std::optional<QString>(displaced)) != own.version)
        add(displaced, own.version.isEmpty() ? std::vector<QByteArray>{} : std::vector<QByteArray>{own.version});
    // Added last, so its clock is the higher one. With the journal at A, a displaced B and a
    // stored C, the lines are B replacing A, then C replacing nothing, which leaves B and C as
    // heads.
    add(stored, {});
    if (!append(both, error))
        return false;
    // The last record is the stored note, which is what the book is about to hold, so later
    // changes go on from it.
    own = {both.back().version(), own.bodyCarried || section.body.has_value()};
    m_heldBack.erase(section.id);
    return true;
}

// The function returned keeps a reference to the book, which therefore has to outlive it.
StoreChanges storeInBookFile(platform::BookFile& book)
{
    return [&book](const std::vector<platform::NoteChange>& changes, std::vector<platform::NoteChange>* heldOther,
                   QString* error) { return book.storeNoteChanges(changes, heldOther, error); };
}

} // namespace annotations
