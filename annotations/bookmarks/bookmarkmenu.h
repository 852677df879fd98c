// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/bookmarks/bookmarkslots.h"
#include "reading/readingcontext.h"

#include <array>

class QAction;

namespace annotations {

// The BookMark menu's entries, one per slot, in slot order.
using BookmarkEntries = std::array<QAction*, BookmarkCount>;

// Gives each slot's entry its caption and shows it, or empties and hides it
// when the slot has no description.
void CreateMenu(const Bookmarks& marks, const BookmarkEntries& entries);

// Makes the slot's section the current record, which shows its page. A
// section outside the record set (a query result that does not hold it) is
// the failed find the reading view reports. A slot whose ID is not a number
// goes nowhere.
void jumpToBookmark(reading::ReadingContext context, const Bookmarks& marks, int slot);

} // namespace annotations
