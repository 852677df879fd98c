// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesimport.h"

#include <QString>

namespace annotations {

// "1 note", "5 notes"
QString notesCount(int count);
// "Wrote 5 notes of <bookPath> to <file>.", what an export tells.
QString exportSummary(int notes, const QString& bookPath, const QString& file);
// One sentence with the counts of an import into `bookPath`.
QString importSummary(const ImportReport& report, const QString& bookPath);
// Where a note not placed was made: its section's part, page and opening.
QString missedPlace(const NoteEntry& missed);
// "Not placed: section <id> (<place>): <reason>"
QString missedLine(const NoteEntry& missed);
// "Placed where the text changed: section <id> (<place>), now section <id>: "<opening>""
QString changedLine(const ChangedPlacement& changed);

} // namespace annotations
