// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/notesimport.h"

#include "annotations/carriednotes/notematcher.h"
#include "annotations/carriednotes/notesources.h"
#include "annotations/carriednotes/notplacedfiles.h"
#include "platform/files/privatefiles.h"

#include "platform/files/filekind.h"

#include <QDir>
#include <QHash>
#include <QFile>

#include <algorithm>
#include <future>

namespace annotations {

// Carries notes from a source into a book and reports what became of each. The source and the book
// are read side by side, the notes are matched to sections in memory, and those that found no
// place are saved to a file before anything is stored. The store may then hand back sections where
// another writer's note was met; these are taken out of the placed counts and, if the notes
// differ, added to the saved ones. The caller's report is filled only on success, and older files
// of unplaced notes are rotated last.
QString missedReason(bool conflict)
{
    return conflict ? QStringLiteral("the section holds another note")
                    : QStringLiteral("no section of the book matches");
}

StoreNotes storeInto(platform::BookFile& book)
{
    // The book is held by reference, so it must outlive the returned function.
    return [&book](const std::vector<platform::NoteChange>& notes,
                   std::vector<platform::NoteChange>* heldOther, QString* why) {
        return book.storeNoteChanges(notes, heldOther, why);
    };
}

// `error` may be null, but `report` must not be. Once beginReading has been called, each way out
// goes through endReading first, and the store runs only after it.
bool importNotes(const QString& sourcePath, platform::BookFile& book, const QString& backupsFolder,
                 const StoreNotes& store, ImportReport* report, QString* error)
{
    // A named pipe would keep the reads below waiting for a writer.
    if (const QString special = platform::specialFileReason(sourcePath); !special.isEmpty()) {
        if (error)
            *error = QDir::toNativeSeparators(sourcePath) + QStringLiteral(": ") + special;
        return false;
    }
    // The notes are read from their source while the book is read, each
    // file on a connection of its own: the two reads are most of the wait.
    IncomingNotes incoming;
    QString sourceError;
    // The other thread fills incoming and sourceError, so neither may be touched before
    // sourceRead.get(). Both are declared ahead of the future: its destructor waits for the
    // thread, and they must still exist then.
    std::future<bool> sourceRead = std::async(std::launch::async, [&] {
        return readIncomingNotes(sourcePath, &incoming, &sourceError);
    });
    const auto compareFor = [](bool fromBook) {
        return fromBook ? PlacingTarget::Compare::Text : PlacingTarget::Compare::Sha256;
    };
    PlacingTarget target;
    QString reason;
    book.beginReading();
    // incoming.fromBook is not known yet, so the way of comparing is chosen from the path for now
    // and checked once the source has been read.
    bool targetRead = target.read(book, compareFor(isBookSource(sourcePath)), &reason);
    if (!sourceRead.get()) {
        book.endReading();
        if (error)
            *error = sourceError;
        return false;
    }
    // A source replaced by a file of the other kind while it was read.
    if (targetRead && target.compare() != compareFor(incoming.fromBook)) {
        // Starts from an empty target, so nothing of the first read stays mixed in.
        target = PlacingTarget();
        targetRead = target.read(book, compareFor(incoming.fromBook), &reason);
    }
    if (!targetRead) {
        book.endReading();
        if (error)
            *error = QDir::toNativeSeparators(book.fileName()) + QStringLiteral(": ") + reason;
        return false;
    }
    target.lookUpBodiesOf(incoming.notes);
    const Placing placing = placeNotes(incoming.notes, target);

    ImportReport done;
    done.sourcePath = sourcePath;
    // placements[k] belongs to incoming.notes[k]; the loops below rely on this shared index as
    // well.
    for (std::size_t k = 0; k < placing.placements.size(); ++k) {
        switch (placing.placements[k].outcome) {
        case Outcome::Placed: ++done.placed; break;
        case Outcome::PlacedTextChanged: {
            ++done.textChanged;
            // A placement's target is a position within `target`, not a section ID; target.id()
            // turns it into one.
            const qint64 id = target.id(*placing.placements[k].target);
            // Read here because the book is still open for reading; a NULL body counts as an empty
            // text.
            const QString placedBody = QString::fromUtf8(book.body(id).value_or(QByteArray()));
            done.changed.push_back({incoming.notes[k].entry, id, openingOf(placedBody)});
            break;
        }
        case Outcome::AlreadyThere: ++done.alreadyThere; break;
        case Outcome::Conflict:
        case Outcome::NotPlaced: {
            const bool conflict = placing.placements[k].outcome == Outcome::Conflict;
            ++(conflict ? done.conflicts : done.notPlaced);
            // A copy, as incoming.notes is used again for the writes and for conflicts found after
            // them.
            NoteEntry missed = incoming.notes[k].entry;
            missed.reason = missedReason(conflict);
            if (incoming.notes[k].body)
                missed.body = QString::fromUtf8(*incoming.notes[k].body);
            done.missed.push_back(std::move(missed));
            break;
        }
        }
    }
    book.endReading();

    // The notes not placed are kept first, so that none is ever dropped:
    // without that file nothing is stored.
    KeptNotPlaced kept;
    // Called before the store and perhaps again after it, each time with the whole of done.missed
    // and not just the additions.
    const auto keepMissed = [&] {
        if (!keepNotPlaced({QDateTime::currentDateTimeUtc(), incoming.book, done.missed},
                           backupsFolder, &kept, &reason))
            return false;
        done.missedPath = kept.path;
        return true;
    };
    if (!done.missed.empty() && !keepMissed()) {
        if (error)
            *error = QStringLiteral("The notes that could not be placed could not be kept, so "
                                    "nothing was imported: %1")
                         .arg(reason);
        return false;
    }
    // Which note each write carries, to count those another writer met.
    std::vector<platform::NoteChange> writes;
    // From section ID to index of the note. It relies on no two placed notes sharing a section,
    // since a second insert under one ID would replace the first.
    QHash<qint64, std::size_t> noteOfWrite;
    writes.reserve(placing.placements.size());
    for (std::size_t k = 0; k < placing.placements.size(); ++k) {
        const Placement& placement = placing.placements[k];
        if (placement.outcome != Outcome::Placed && placement.outcome != Outcome::PlacedTextChanged)
            continue;
        const std::size_t at = *placement.target;
        noteOfWrite.insert(target.id(at), k);
        // The note the section held when the book was read goes along with the new one.
        writes.push_back({target.id(at), incoming.notes[k].entry.note, target.note(at)});
    }
    std::vector<platform::NoteChange> heldOther;
    if (!store(writes, &heldOther, &reason)) {
        // Nothing was stored, so the file made for this import goes again. The path is left alone
        // when kept.written is false, as this run did not write that file.
        if (kept.written)
            QFile::remove(kept.path);
        if (error)
            *error = QStringLiteral("Nothing was imported; the book is as it was. %1").arg(reason);
        return false;
    }
    if (!heldOther.empty()) {
        for (const platform::NoteChange& other : heldOther) {
            // value() gives 0 for an unknown ID, which would blame the first note, so the store
            // must return only IDs it was given.
            const std::size_t k = noteOfWrite.value(other.id);
            if (placing.placements[k].outcome == Outcome::Placed) {
                --done.placed;
            } else {
                --done.textChanged;
                // Keeps the list in step with the count just lowered.
                std::erase_if(done.changed, [&](const ChangedPlacement& c) { return c.placedId == other.id; });
            }
            // The other writer stored the same note, so nothing is lost and nothing needs keeping.
            // With 10 placed and 2 handed back, one of them the same, the report says 8 placed,
            // and one more each for already there and conflicts.
            if (platform::sameNote(other.seen, other.note)) {
                ++done.alreadyThere;
                continue;
            }
            ++done.conflicts;
            NoteEntry missed = incoming.notes[k].entry;
            missed.reason = missedReason(true);
            if (incoming.notes[k].body)
                missed.body = QString::fromUtf8(*incoming.notes[k].body);
            done.missed.push_back(std::move(missed));
        }
        // The late conflicts were appended at the end; sorting puts them among the others by
        // section ID.
        std::sort(done.missed.begin(), done.missed.end(),
                  [](const NoteEntry& a, const NoteEntry& b) { return a.id < b.id; });
        // The store has already happened, so false here does not mean an unchanged book: the
        // message says so, and `report` stays unfilled.
        if (done.conflicts > 0 && !keepMissed()) {
            if (error)
                *error = QStringLiteral("Notes were imported, but %1 that another program stored "
                                        "meanwhile could not be kept: %2. They are still in %3.")
                             .arg(heldOther.size())
                             .arg(reason, QDir::toNativeSeparators(sourcePath));
            return false;
        }
    }
    // Only now is the new file sure to stay, so only now may it stand in
    // for older ones.
    if (kept.written)
        rotateNotPlaced(backupsFolder, QDateTime::currentDateTimeUtc());
    *report = std::move(done);
    return true;
}

} // namespace annotations
