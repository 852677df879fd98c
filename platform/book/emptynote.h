// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The program's empty note: the single blank the note box stores when it
// loses the focus empty. It holds nothing of the reader's, so nothing that
// carries notes out of the book or into it counts it as a note.
inline const QString EmptyNote = QStringLiteral(" ");

// Whether a note holds words of the reader's: neither NULL, nor empty, nor
// the program's empty note.
bool holdsReadersWords(const QString& note);
bool holdsReadersWords(const QVariant& note);

} // namespace platform
