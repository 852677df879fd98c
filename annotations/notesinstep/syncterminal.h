// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/notesinstep.h"

#include <QString>

class QTextStream;

namespace annotations {

// Empty when `folder` may be the notes folder of `bookPath`; otherwise why
// not, as a sentence for the reader.
QString checkNotesFolder(const QString& folder, const QString& bookPath);

// Where a sync of the command line or a window finds what it needs.
struct SyncPlaces {
    QString folder;
    QString bookPath;
    QString userDataRoot;
};

// The command line's --sync: one merge of the book and, when given, the
// bookmarks with the notes folder, without a window. Returns the exit
// status: 0 when done, 3 when notes changed on two machines are kept for the
// reader to choose between, 1 on a failure (nothing merged is lost).
int syncInTerminal(const SyncPlaces& places, BookmarkSlots* bookmarks, QTextStream& out,
                   QTextStream& err);

// One sentence of what a sync did.
QString syncSummary(const SyncReport& report);

} // namespace annotations
