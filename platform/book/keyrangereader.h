// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bookindex.h"
#include "sqlite.h"

#include <QString>

#include <atomic>
#include <future>
#include <optional>
#include <vector>

namespace platform {

class TextMatcher;

// Reads tblMain in key order, a few key ranges side by side, each on a
// connection and thread of its own.

// What the book's worker does: reads every section after those already in
// `index` and joins the ranges in key order. A range that could not be read
// ends the index there, so it never has a gap. Waits for `startReading`
// first when it is given; gives up when `closing` is set.
BookIndex readRest(const QString& path, SqliteConnection::Access access, BookIndex index,
                   std::shared_future<void> startReading, const std::atomic<bool>& closing);

// A run of sections that a damaged part of the file kept from being read:
// those after the section with ID `afterId` (none: from the start) and
// before the one with ID `resumedAtId`, or to the end of the book when
// reading could not go on.
struct UnreadPart {
    std::optional<qint64> afterId;
    std::optional<qint64> resumedAtId;
};

// Reads on `db` into `index` every section after its last one: what the
// worker left. Where the file is damaged, it goes on from the first
// section after the damage that SQLite can reach, and adds to `unread`
// what it had to leave out. Whether any section was added.
bool readRemainder(SqliteConnection& db, BookIndex& index, std::vector<UnreadPart>& unread);

// What a find met on the file: whether it could be read, and whether a
// body holds the text; then the ID of the first section that does.
struct BodyHit {
    bool readable = false;
    bool found = false;
    qint64 id = 0;
};

// Searches the bodies of the sections with an ID after `after` and up to
// `last`, each read from the file and folded as the index folds it, with
// every processor and no copy of the text kept; stops at the first that
// holds the matcher's text. On a hit, adds to `index` the sections after
// its last one up to and with the hit, without their folded bodies
// (BookIndex::appendUnfolded), leaving room for `roomAfter` more.
BodyHit firstBodyHit(const QString& path, SqliteConnection::Access access, qint64 after,
                     qint64 last, const TextMatcher& matcher, BookIndex& index,
                     std::size_t roomAfter);

// Adds to `index`, on `db`, up to `count` sections after its last one,
// without their folded bodies.
void readUnfoldedAfter(SqliteConnection& db, BookIndex& index, int count);

// How many rows tblMain holds as SQLite counts them (walking its pages, not
// its keys); -1 when they cannot be counted.
qint64 countRows(SqliteConnection& db);
qint64 countRows(const QString& path, SqliteConnection::Access access);

// The greatest ID in tblMain, or `otherwise` when there is none.
qint64 lastKey(SqliteConnection& db, qint64 otherwise);

} // namespace platform
