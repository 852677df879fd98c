#include "annotations/carriednotes/notesimport.h"

#include "annotations/carriednotes/notematcher.h"
#include "annotations/carriednotes/notesources.h"
#include "annotations/carriednotes/notplacedfiles.h"
#include "platform/files/privatefiles.h"

#include <QDir>
#include <QFile>

#include <future>

namespace annotations {

QString missedReason(bool conflict)
{
    return conflict ? QStringLiteral("the section holds another note")
                    : QStringLiteral("no section of the book matches");
}

bool importNotes(const QString& sourcePath, platform::BookFile& book, const QString& backupsFolder,
                 const StoreNotes& store, ImportReport* report, QString* error)
{
    // The notes are read from their source while the book is read, each
    // file on a connection of its own: the two reads are most of the wait.
    IncomingNotes incoming;
    QString sourceError;
    std::future<bool> sourceRead = std::async(std::launch::async, [&] {
        return readIncomingNotes(sourcePath, &incoming, &sourceError);
    });
    const auto compareFor = [](bool fromBook) {
        return fromBook ? PlacingTarget::Compare::Text : PlacingTarget::Compare::Sha256;
    };
    PlacingTarget target;
    QString reason;
    book.beginReading();
    bool targetRead = target.read(book, compareFor(isBookSource(sourcePath)), &reason);
    if (!sourceRead.get()) {
        book.endReading();
        if (error)
            *error = sourceError;
        return false;
    }
    // A source replaced by a file of the other kind while it was read.
    if (targetRead && target.compare() != compareFor(incoming.fromBook)) {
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
    for (std::size_t k = 0; k < placing.placements.size(); ++k) {
        switch (placing.placements[k].outcome) {
        case Outcome::Placed: ++done.placed; break;
        case Outcome::PlacedTextChanged: {
            ++done.textChanged;
            const qint64 id = target.id(*placing.placements[k].target);
            const QString placedBody = QString::fromUtf8(book.body(id).value_or(QByteArray()));
            done.changed.push_back({incoming.notes[k].entry, id, openingOf(placedBody)});
            break;
        }
        case Outcome::AlreadyThere: ++done.alreadyThere; break;
        case Outcome::Conflict:
        case Outcome::NotPlaced: {
            const bool conflict = placing.placements[k].outcome == Outcome::Conflict;
            ++(conflict ? done.conflicts : done.notPlaced);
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
    if (!done.missed.empty()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (!keepNotPlaced({now, incoming.book, done.missed}, backupsFolder, &kept, &reason)) {
            if (error)
                *error = QStringLiteral("The notes that could not be placed could not be kept, so "
                                        "nothing was imported: %1")
                             .arg(reason);
            return false;
        }
        done.missedPath = kept.path;
    }
    std::vector<platform::NoteById> writes;
    writes.reserve(placing.writes.size());
    for (const auto& [index, note] : placing.writes)
        writes.emplace_back(target.id(index), note);
    if (!store(writes, &reason)) {
        if (kept.written)
            QFile::remove(kept.path);
        if (error)
            *error = QStringLiteral("Nothing was imported; the book is as it was. %1").arg(reason);
        return false;
    }
    // Only now is the new file sure to stay, so only now may it stand in
    // for older ones.
    if (kept.written)
        rotateNotPlaced(backupsFolder, QDateTime::currentDateTimeUtc());
    *report = std::move(done);
    return true;
}

} // namespace annotations
