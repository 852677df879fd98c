// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace platform {

// A note to store in the section with that ID, and the note its writer
// last saw there (null QVariants for NULL). Every writer of the book (the
// note box, an import, a merge) stores through changes, so that a note
// another writer stored meanwhile is never replaced unseen.
struct NoteChange {
    qint64 id = 0;
    QVariant note;
    QVariant seen;
};

// Whether two notes are the same text; NULL is the empty text, as neither
// holds a word.
bool sameNote(const QVariant& a, const QVariant& b);

// Keeps aside another writer's note (`replaced.seen`) that the reader's own
// (`replaced.note`) is about to replace; false, with `error`, when it could
// not be kept, and the note is then not replaced.
using KeepReplacedNote = std::function<bool(const NoteChange& replaced, QString* error)>;

} // namespace platform
