// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include <QString>

namespace annotations {

class NoteBox;

// File > "Export All &Notes..." and File > "&Import Notes...": the reader's
// notes carried out of the open book and into it.
class NotesCommands {
public:
    NotesCommands(reading::ReadingContext context, NoteBox& noteBox);

    // Every note of the book into a notes file (JSON) or a text file the
    // reader names; a failure is reported with its reason.
    void exportAllNotes();
    // A notes file or another book the reader picks, its notes placed in
    // the book, with the report window.
    void importNotes();
    // Places the notes of `path` in the open book, shows the page again and
    // the report window. False when nothing was imported (the reader has
    // been told why).
    bool importFrom(const QString& path);

    static inline const QString ExportTitle = QStringLiteral("Export All Notes");
    static inline const QString ExportFilter =
        QStringLiteral("Velmarin notes (*.json);;Text (*.txt)");
    static inline const QString ImportTitle = QStringLiteral("Import Notes");
    static inline const QString ImportFilter =
        QStringLiteral("Notes files and books (*.json *.mdb);;Velmarin notes (*.json);;"
                       "Books (*.mdb);;All files (*)");

private:
    reading::ReadingContext m_context;
    NoteBox& m_noteBox;
};

} // namespace annotations
