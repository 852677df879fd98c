// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace search {

// How much of a section's text its line in the headers index shows.
inline constexpr int HeaderExcerptLength = 70;

// A section's line in the headers index: " Page: ", the page, two blanks, the
// first 70 characters of the body with its leading and trailing blanks
// stripped, and "..." (also after a shorter text). A NULL page or body
// contributes nothing; a line break in the excerpt shows as a blank.
QString headerLine(const QVariant& page, const QVariant& body);

} // namespace search
