// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "booksection.h"

#include <vector>

namespace makebook {

inline constexpr int FirstPage = 3;
inline constexpr int LastPage = 269;

// Gives every section the printed page it begins on. Pages follow the length
// of the text, every part begins on a new page, and twelve pages of plates
// stand before the eighth part, so that some pages have no section beginning
// on them. The page size is chosen so that the last section begins on
// LastPage. Throws std::runtime_error when no page size does that.
void layOutPages(std::vector<BookSection>& book);

} // namespace makebook
