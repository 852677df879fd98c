// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTextStream;

namespace annotations {

// The notes commands of the command line, without a window. Each returns
// the exit status: 0 when done, 1 on a failure (nothing written), and for
// an import 3 when some notes could not be placed (the others are stored).

// Writes the notes of `bookPath` to `file`: a notes file (JSON), or the
// text form when the name ends in ".txt".
int exportNotesInTerminal(const QString& file, const QString& bookPath, QTextStream& out,
                          QTextStream& err);

// Places the notes of `file` (a notes file or a book) in `bookPath`, one
// line on `out` for each note not placed.
int importNotesInTerminal(const QString& file, const QString& bookPath,
                          const QString& backupsFolder, QTextStream& out, QTextStream& err);

} // namespace annotations
