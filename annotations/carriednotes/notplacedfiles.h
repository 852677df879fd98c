// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesfile.h"

#include <QDateTime>
#include <QString>

namespace annotations {

// The files of notes an import could not place: not-placed-YYYYMMDD-HHMMSS.json
// in the backups folder.
inline const QString NotPlacedPrefix = QStringLiteral("not-placed");

struct KeptNotPlaced {
    QString path;         // the file that holds the notes
    bool written = false; // whether it is new
};

// Keeps the notes of `notes`: in a new file when any of them is in no
// not-placed file yet, else nothing is written and `kept` names the newest
// file that holds them. False with `error` when the file could not be
// written.
bool keepNotPlaced(const NotesFile& notes, const QString& folder, KeptNotPlaced* kept,
                   QString* error);

// The rotation of the backups for the not-placed files of `folder`, at
// `now`, except that a file goes only when each of its notes is in another
// file that stays (a file that cannot be read stays). Once a new file is
// sure to stay: the import that wrote it has stored the others.
void rotateNotPlaced(const QString& folder, const QDateTime& now);

} // namespace annotations
