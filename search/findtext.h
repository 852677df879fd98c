// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace search {

// What the find looks for when the reader typed `typed`: the text without
// its outer blanks, and for whole-word matching one blank either side, so
// that a word counts only where blanks stand directly around it.
QString findTextFor(const QString& typed, bool wholeWord);

} // namespace search
