// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/notesinstep.h"
#include "core/usersettings.h"

namespace annotations {

// The nine bookmarks as the notes folder carries them, and back; slot 9,
// which no bookmark command uses, stays as it is.
BookmarkSlots syncedBookmarks(const Bookmarks& bookmarks);
void takeSyncedBookmarks(const BookmarkSlots& marks, Bookmarks& bookmarks);

} // namespace annotations
