// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "booksection.h"

#include <vector>

namespace makebook {

// The sample book, the same every time: front matter whose roman is NULL or
// empty, then the fifteen parts named by reading::SectionTitleTexts, with
// their pages laid out from 3 to 269.
std::vector<BookSection> sampleBook();

} // namespace makebook
