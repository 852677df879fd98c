// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarkslots.h"

#include "reading/leadingnumber.h"

#include "platform/book/recordset.h"

#include <QVariant>

#include <vector>

namespace annotations {
namespace {

// Holds the rules for the bookmark slots, apart from any window. An empty description marks a slot
// as free and keeps it out of the menu, while the dialog's list goes by the ID instead.
// fillBookmark writes one slot from the current record, and packBookmarks rewrites them all from
// the dialog's rows. The slots are parallel arrays, so text, section, page and ID at one index
// must be written together.
QString trimmedText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

bool slotChanged(const Bookmarks& now, const Bookmarks& before, int slot)
{
    return now.BookMarkText[slot] != before.BookMarkText[slot] ||
           now.BookMarkSection[slot] != before.BookMarkSection[slot] ||
           now.BookMarkPage[slot] != before.BookMarkPage[slot] ||
           now.BookMarkID[slot] != before.BookMarkID[slot];
}

// A single "&" in a menu caption marks an access key; "Law & order" becomes "Law && order" and
// shows as typed.
QString escapeAccessKeys(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

bool isBlankDescription(const QString& description)
{
    return description.trimmed().isEmpty();
}

std::optional<int> freeBookmarkSlot(const Bookmarks& marks)
{
    for (int slot = 0; slot < BookmarkCount; ++slot) {
        if (marks.BookMarkText[slot].isEmpty())
            return slot;
    }
    return std::nullopt;
}

// The caller sees to it that the slot is within range, the description is not blank and the record
// set has a current record.
void fillBookmark(Bookmarks& marks, int slot, const QString& description,
                  const platform::RecordSet& records)
{
    const QVariant roman = records.field(u"roman");
    const QVariant page = records.page();
    marks.BookMarkText[slot] = description.trimmed();
    marks.BookMarkPage[slot] = page.isNull() ? QString() : page.toString();
    marks.BookMarkSection[slot] = roman.isNull() ? QStringLiteral(" ") : trimmedText(roman);
    marks.BookMarkID[slot] = QString::number(records.id());
}

std::array<QString, BookmarkCount> bookmarkMenuCaptions(const Bookmarks& marks)
{
    std::array<QString, BookmarkCount> captions;
    for (int slot = 0; slot < BookmarkCount; ++slot) {
        if (!marks.BookMarkText[slot].isEmpty())
            captions[slot] = escapeAccessKeys(marks.BookMarkSection[slot] + QLatin1Char(' ') +
                                              marks.BookMarkText[slot]);
    }
    return captions;
}

// The whole trimmed text must be a number: " 42 " gives 42, "42a" gives nothing. The "-1" of an
// emptied slot does parse, and gives -1.
std::optional<qint64> bookmarkRecordId(const Bookmarks& marks, int slot)
{
    bool ok = false;
    const qint64 id = marks.BookMarkID[slot].trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

bool isListedBookmark(const Bookmarks& marks, int slot)
{
    return reading::leadingNumber(marks.BookMarkID[slot]) > 0;
}

// Works in two passes, because writing in place would overwrite slots still to be compared. With
// slots 0 to 2 in use, row 1 cleared and slot 3 filled meanwhile, the old slots 0, 2 and 3 end up
// in 0, 1 and 2, and slot 3 is emptied.
void packBookmarks(Bookmarks& marks, const Bookmarks& atOpening,
                   const std::array<BookmarkRow, BookmarkCount>& rows)
{
    std::vector<BookmarkRow> kept;
    for (int k = 0; k < BookmarkCount; ++k) {
        // A changed slot wins over its row unless it is now empty; then the row decides.
        if (slotChanged(marks, atOpening, k) && !marks.BookMarkText[k].isEmpty()) {
            kept.push_back({marks.BookMarkText[k], marks.BookMarkSection[k], marks.BookMarkPage[k],
                            marks.BookMarkID[k]});
        } else if (!rows[k].description.isEmpty()) {
            // The row shows the ID as text; the slot keeps its number.
            kept.push_back({rows[k].description, rows[k].section, rows[k].page,
                            QString::number(reading::leadingNumber(rows[k].id))});
        }
    }
    for (int slot = 0; slot < BookmarkCount; ++slot) {
        const bool filled = slot < int(kept.size());
        marks.BookMarkText[slot] = filled ? kept[slot].description : QString();
        marks.BookMarkPage[slot] = filled ? kept[slot].page : QString();
        marks.BookMarkSection[slot] = filled ? kept[slot].section : QString();
        marks.BookMarkID[slot] = filled ? kept[slot].id : QStringLiteral("-1");
    }
}

} // namespace annotations
