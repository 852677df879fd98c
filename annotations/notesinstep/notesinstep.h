// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/journalrecord.h"
#include "annotations/notesinstep/notesfolder.h"
#include "annotations/notesinstep/slotmerge.h"
#include "platform/book/notechange.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform {
class BookDatabase;
class BookFile;
}

namespace annotations {

// The reader's nine bookmarks, as the notes folder carries them.
using BookmarkSlots = std::array<BookmarkValue, 9>;

// Stores the changes in one transaction against what the book holds then
// (platform::storeNoteChanges); a change whose section another writer
// changed is left and listed in `heldOther`. False with `error` when
// nothing could be stored.
using StoreChanges = std::function<bool(const std::vector<platform::NoteChange>& changes,
                                        std::vector<platform::NoteChange>* heldOther, QString* error)>;

// A note changed on two machines before either saw the other, as this book
// has it: every text kept, the one shown last.
struct NoteConflict {
    qint64 sectionId = 0;
    RecordSection section; // as a record names it, with its body when known
    std::vector<std::optional<QString>> texts;
    std::vector<QByteArray> versions;
    std::vector<QString> machines; // the id of the machine each text came from
};
struct BookmarkConflict {
    int slot = 0;
    std::vector<BookmarkValue> values; // the one shown last
    std::vector<QByteArray> versions;
    std::vector<QString> machines;
};

// What one sync did and found.
struct SyncReport {
    bool folderThere = false;
    int recorded = 0; // changes of this machine taken into its journal
    int applied = 0;  // notes stored in the book
    int bookmarksApplied = 0;
    int refused = 0; // notes another writer changed meanwhile: the next sync takes them
    std::vector<qint64> changedSections;
    std::vector<NoteConflict> conflicts;
    std::vector<BookmarkConflict> bookmarkConflicts;
    std::vector<OtherMachine> machines; // the other machines
    std::vector<QString> problems;      // what could not be read
    int notPlaced = 0;
    QString notPlacedPath;

    int conflictCount() const { return int(conflicts.size() + bookmarkConflicts.size()); }
};

// Keeps a book's notes and the reader's bookmarks in step with the other
// machines' through the notes folder. Each sync reads every journal there,
// takes into this machine's journal what changed in the book (or the
// bookmarks) since the last one, by whatever means, as changes of this
// machine, together with the other machines' changes it has not carried
// yet, so that its journal alone keeps all it merged; then stores in the
// book what the merge leads to, against what the book holds then.
class NotesInStep {
public:
    // Milliseconds since the epoch; the logical clock never runs behind it.
    using WallClock = std::function<qint64()>;

    NotesInStep(QString folder, ThisMachine machine, QString backupsFolder, WallClock now = {});

    const QString& folder() const { return m_folder; }
    const ThisMachine& machine() const { return m_machine; }
    QString journalPath() const;

    // One sync of `book` (open writable) and, when given, the bookmarks.
    // A folder that is not there (an unplugged stick) does nothing and
    // reports so. False with `error` when the journal or the book could not
    // be written or read; nothing merged is lost then. `open`, when given, is
    // the same book open in the program: the notes and the bodies' hashes
    // are taken from its index, brought level with the file first, instead
    // of a read of the whole file (not for a book damaged in places, whose
    // index lacks what could not be read).
    bool sync(platform::BookFile& book, const StoreChanges& store, BookmarkSlots* bookmarks,
              SyncReport* report, QString* error, platform::BookDatabase* open = nullptr);

    // The reader's choice for a conflict: `text` replaces every version
    // kept, as a change of this machine, and is stored in the book where
    // the section still holds what it held (else the next sync takes the
    // newer note in as a change); the chosen bookmark goes into its slot.
    bool settle(platform::BookFile& book, const StoreChanges& store, const NoteConflict& conflict,
                const std::optional<QString>& text, QString* error);
    bool settle(const BookmarkConflict& conflict, const BookmarkValue& value,
                BookmarkSlots* bookmarks, QString* error);

    // A note just stored in the book (the window's note box), taken into
    // the journal at once, synced to disk, as where the last sync left that
    // section goes on from: one line appended, no folder read. Before the
    // first sync, or with the folder away, it is left to the next sync.
    bool recordStore(const RecordSection& section, const std::optional<QString>& note, QString* error);

    // A note the reader typed is about to be stored over one another
    // writer stored meanwhile: both are kept, as a conflict of this
    // machine's, `stored` shown. With the folder away it is left to the
    // file of replaced notes (false, with `error`).
    bool keepDisplaced(const RecordSection& section, const QString& displaced, const QString& stored,
                       QString* error);

    // The journal is written anew, whole, once it holds this many lines more
    // than twice the notes and bookmarks it keeps.
    static constexpr int CompactionSlack = 200;

private:
    struct Merge;
    // Appends whole lines synced to disk, after the header of a new journal.
    bool append(const std::vector<JournalRecord>& records, QString* error);
    // Writes the journal anew, whole: each note's heads, naming every
    // version the folded changes replaced.
    bool compact(const std::vector<JournalRecord>& records, QString* error);
    qint64 nextClock(qint64 latestRead);

    QString m_folder;
    ThisMachine m_machine;
    QString m_backupsFolder;
    WallClock m_now;
    qint64 m_lastClock = 0;
    // Where this machine's journal leaves each section of the book, as the
    // last sync found it and the stores since moved it on.
    struct OwnNote {
        QByteArray version;
        bool bodyCarried = false;
    };
    std::map<qint64, OwnNote> m_own;
    bool m_ownKnown = false;
    qint64 m_latestRead = 0;
    // Sections whose merged note the book refused (another writer, or the
    // reader typing there): the version the book held then, which what it
    // holds next replaces.
    std::map<qint64, QByteArray> m_heldBack;
    // The keys of records not placed that a notes file already keeps.
    std::set<QString> m_keptNotPlaced;
};

// The store of a book file open writable.
StoreChanges storeInBookFile(platform::BookFile& book);

} // namespace annotations
