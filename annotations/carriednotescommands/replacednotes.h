// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include <QString>

#include "platform/book/notechange.h"

namespace annotations {

// While it lives, a note that another program stored in a section while
// the reader typed there is kept before the reader's note replaces it: in a
// notes file "replaced-YYYYMMDD-HHMMSS.json" in the backups folder, which
// an import brings back. The reader is told where, once the store is done.
class ReplacedNotesKeeper {
public:
    explicit ReplacedNotesKeeper(reading::ReadingContext context);
    ~ReplacedNotesKeeper();
    ReplacedNotesKeeper(const ReplacedNotesKeeper&) = delete;
    ReplacedNotesKeeper& operator=(const ReplacedNotesKeeper&) = delete;

    // What keeps a replaced note aside in the file, for a keeper that asks
    // it when it cannot keep one itself; valid while this object lives.
    platform::KeepReplacedNote keeper();

    static inline const QString KeptMessage = QStringLiteral(
        "While you typed this note, another program stored a different note in the same "
        "section. Your note is stored; the other one is kept in this file, from which Import "
        "Notes brings it back:");

private:
    bool keep(const platform::NoteChange& replaced, QString* error);

    reading::ReadingContext m_context;
};

} // namespace annotations
