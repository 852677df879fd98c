// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/emptynote.h"

namespace platform {

// Tests a note for words: the variant overload rules out NULL, then leaves the rest to the string
// one.
bool holdsReadersWords(const QString& note)
{
    return !note.isEmpty() && note != EmptyNote;
}

bool holdsReadersWords(const QVariant& note)
{
    return !note.isNull() && holdsReadersWords(note.toString());
}

} // namespace platform
