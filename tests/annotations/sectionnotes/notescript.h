// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The script the note-storing child follows, known to the test that kills
// it: which note it types on each step.

#include <QString>

namespace notescript {

inline constexpr int SectionCount = 60;

// Unique to the round and step, and of varying length up to a few
// kilobytes, so that a store may span several pages of the file.
inline QString noteText(int round, int step)
{
    return QStringLiteral("round %1 step %2 ").arg(round).arg(step) +
           QString((step * 397) % 4000, QChar(u'a' + step % 26));
}

} // namespace notescript
