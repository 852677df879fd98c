// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/usersettings.h"

#include <QString>

#include <array>
#include <optional>

namespace platform {
class RecordSet;
}

namespace annotations {

// The reader's nine bookmarks are slots 0 to 8; slot 9 of the stored arrays
// is never read or written here.
inline constexpr int BookmarkCount = 9;

// A description the reader cannot see, empty or blanks only, names nothing.
bool isBlankDescription(const QString& description);

// The lowest of slots 0 to 8 whose description is empty, or nothing when all
// nine are in use.
std::optional<int> freeBookmarkSlot(const Bookmarks& marks);

// Fills a slot from the current record of `records`: the description without
// the blanks around it, the record's page as text, its part of the book
// trimmed (a single blank when it has none) and its ID.
void fillBookmark(Bookmarks& marks, int slot, const QString& description,
                  const platform::RecordSet& records);

// The caption of each slot's menu entry, empty for a slot that has no entry:
// every slot with a description gets one, the section and the description
// with an "&" shown as itself rather than as an access key.
std::array<QString, BookmarkCount> bookmarkMenuCaptions(const Bookmarks& marks);

// The record ID a slot jumps to: the whole number its ID text holds, or
// nothing when the text is empty or not a number.
std::optional<qint64> bookmarkRecordId(const Bookmarks& marks, int slot);

// Whether the bookmarks dialog lists a slot: its ID, read as the number at
// the start of the text, is above 0.
bool isListedBookmark(const Bookmarks& marks, int slot);

// One row of the bookmarks dialog as the reader leaves it.
struct BookmarkRow {
    QString description; // as typed; empty for a cleared or unused row
    QString section;
    QString page;
    QString id; // the ID as the row shows it
};

// Rewrites slots 0 to 8 from the dialog's rows and packs them from slot 0, in
// row order. A row with an empty description is dropped. A slot that changed
// since `atOpening`, the slots as the dialog found them, was filled while the
// dialog was open and never shown in it: it is kept as it now stands, in the
// order of its slot. Slots left over are emptied with ID "-1".
void packBookmarks(Bookmarks& marks, const Bookmarks& atOpening,
                   const std::array<BookmarkRow, BookmarkCount>& rows);

} // namespace annotations
