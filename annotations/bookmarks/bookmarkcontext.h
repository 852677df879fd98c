// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include <functional>

namespace annotations {

// What the bookmark windows work with: the reading view, the bookmark slots
// and the shell's rebuilding of the BookMark menu from the slots.
struct BookmarkContext {
    reading::ReadingContext reading;
    Bookmarks& marks;
    std::function<void()> CreateMenu;
};

} // namespace annotations
