// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstepwindows/syncedbookmarks.h"

namespace annotations {

// The loop bound comes from BookmarkSlots itself, so a slot of Bookmarks past its end is never
// read.
BookmarkSlots syncedBookmarks(const Bookmarks& bookmarks)
{
    BookmarkSlots marks;
    for (std::size_t n = 0; n < marks.size(); ++n)
        marks[n] = {bookmarks.BookMarkText[n], bookmarks.BookMarkSection[n], bookmarks.BookMarkPage[n],
                    bookmarks.BookMarkID[n]};
    return marks;
}

// Copies by the same index, so slot n goes back where it came from, and an empty mark overwrites
// whatever its slot held.
void takeSyncedBookmarks(const BookmarkSlots& marks, Bookmarks& bookmarks)
{
    for (std::size_t n = 0; n < marks.size(); ++n) {
        bookmarks.BookMarkText[n] = marks[n].text;
        bookmarks.BookMarkSection[n] = marks[n].section;
        bookmarks.BookMarkPage[n] = marks[n].page;
        bookmarks.BookMarkID[n] = marks[n].id;
    }
}

} // namespace annotations
