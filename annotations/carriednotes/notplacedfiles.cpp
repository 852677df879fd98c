// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/notplacedfiles.h"

#include "annotations/carriednotes/notesbackups.h"
#include "platform/files/privatefiles.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <vector>

namespace annotations {
namespace {

// What tells one note not placed from another: its section and its text.
QString keyOf(const NoteEntry& entry)
{
    // The zero characters keep the fields apart: without them, section 1 with a hash starting "2a"
    // and section 12 with one starting "a" could give the same key. A missing hash counts as an
    // empty one. Page, part and reason are left out, so the same note missed for another reason
    // still counts as held.
    return QString::number(entry.id) + QChar(0) +
           QString::fromLatin1(entry.bodySha256.value_or(QByteArray())) + QChar(0) + entry.note;
}

struct HeldFile {
    BackupFile file;
    QSet<QString> notes;
    // Tells a file that could not be read or parsed from one that holds no notes; the set is empty
    // in both cases.
    bool readable = false;
};

// The not-placed files of the folder, newest first, with the notes each holds.
std::vector<HeldFile> heldFiles(const QString& folder)
{
    std::vector<HeldFile> held;
    for (const BackupFile& file : listBackups(folder, NotPlacedPrefix)) {
        HeldFile one{file, {}, false};
        QFile read(file.path);
        NotesFile notes;
        if (read.open(QIODevice::ReadOnly) && parseNotesFile(read.readAll(), &notes, nullptr)) {
            one.readable = true;
            for (const NoteEntry& entry : notes.notes)
                one.notes.insert(keyOf(entry));
        }
        held.push_back(std::move(one));
    }
    return held;
}

} // namespace

void rotateNotPlaced(const QString& folder, const QDateTime& now)
{
    std::vector<HeldFile> held = heldFiles(folder);
    std::vector<BackupFile> files;
    for (const HeldFile& one : held)
        files.push_back(one.file);
    std::vector<QString> candidates = backupsToRemove(files, now);
    // The oldest first, so that of two files holding the same notes the
    // newer stays.
    std::reverse(candidates.begin(), candidates.end());
    for (const QString& path : candidates) {
        const auto it = std::find_if(held.begin(), held.end(),
                                     [&](const HeldFile& one) { return one.file.path == path; });
        // This test has to come before the next one: the empty set of an unreadable file would
        // pass all_of, and the file would be removed with whatever it holds.
        if (it == held.end() || !it->readable)
            continue;
        const bool elsewhere =
            std::all_of(it->notes.begin(), it->notes.end(), [&](const QString& note) {
                return std::any_of(held.begin(), held.end(), [&](const HeldFile& other) {
                    return &other != &*it && other.notes.contains(note);
                });
            });
        // Taken off the list only when really removed, so each later candidate is compared with
        // the files that are left. If two files hold the same single note and both are candidates,
        // the older goes, and the newer then finds its note nowhere else and stays.
        if (elsewhere && QFile::remove(path))
            held.erase(it);
    }
}

bool keepNotPlaced(const NotesFile& notes, const QString& folder, KeptNotPlaced* kept,
                   QString* error)
{
    std::vector<HeldFile> held = heldFiles(folder);
    const auto heldIn = [&](const NoteEntry& entry) {
        return std::find_if(held.begin(), held.end(),
                            [&](const HeldFile& one) { return one.notes.contains(keyOf(entry)); });
    };
    const bool allHeld =
        std::all_of(notes.notes.begin(), notes.notes.end(),
                    [&](const NoteEntry& entry) { return heldIn(entry) != held.end(); });
    // For an empty list all_of is true, and `newest` would stay at the end and be read there; the
    // second test prevents that.
    if (allHeld && !notes.notes.empty()) {
        // The newest file holding any of them: the files are newest first.
        auto newest = held.end();
        for (const NoteEntry& entry : notes.notes)
            newest = std::min(newest, heldIn(entry));
        *kept = {newest->file.path, false};
        return true;
    }
    // The name takes its time from `written`, the same moment the file itself records.
    const QString path = platform::timestampedPath(folder, NotPlacedPrefix, notes.written);
    if (!platform::makeBackupsFolder(folder, error) ||
        !platform::writePrivateFile(path, notesFileBytes(notes), error))
        return false;
    *kept = {path, true};
    return true;
}

} // namespace annotations
