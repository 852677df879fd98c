// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesfile.h"

#include <QDate>
#include <QString>

namespace annotations {

// The notes as text for a person: each note under a line giving its part,
// page and the section's first words, line breaks CR LF.
QString notesText(const NotesFile& notes);

// Whether `path` asks for the text form (it ends in ".txt").
bool isTextExport(const QString& path);

// Writes the notes to `path`: the text form through the program's text-file
// writer when the name ends in ".txt", the notes file (JSON) otherwise. A
// failed write leaves an existing file as it was. False with `error`.
bool writeNotesExport(const QString& path, const NotesFile& notes, QString* error);

// "velmarin-notes-YYYY-MM-DD.json"
QString defaultExportName(const QDate& day);

} // namespace annotations
