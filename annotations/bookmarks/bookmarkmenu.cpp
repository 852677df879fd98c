// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarkmenu.h"

#include "reading/datacontrol.h"

#include "platform/book/criteria.h"
#include "platform/book/recordset.h"

#include <QAction>

namespace annotations {

// Keeps the menu in step with the bookmark slots and moves the reading view to a chosen bookmark.
// The entries are used unchecked, so none may be null.
void CreateMenu(const Bookmarks& marks, const BookmarkEntries& entries)
{
    const std::array<QString, BookmarkCount> captions = bookmarkMenuCaptions(marks);
    for (int slot = 0; slot < BookmarkCount; ++slot) {
        entries[slot]->setText(captions[slot]);
        entries[slot]->setVisible(!captions[slot].isEmpty());
    }
}

// Does nothing without a record set or a numeric ID; otherwise the find itself moves the current
// record.
void jumpToBookmark(reading::ReadingContext context, const Bookmarks& marks, int slot)
{
    platform::RecordSet* records = context.datMain.Recordset();
    const std::optional<qint64> id = bookmarkRecordId(marks, slot);
    if (!records || !id)
        return;
    records->findFirst(platform::Criterion::idEquals(*id));
}

} // namespace annotations
