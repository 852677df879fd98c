#pragma once

#include "bookindex.h"
#include "sqlite.h"

#include <QString>

#include <atomic>
#include <future>
#include <optional>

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

// Reads on `db` into `index` every section after its last one: what the
// worker left. Whether any section was added.
bool readRemainder(SqliteConnection& db, BookIndex& index);

// Whether the body of any section with an ID after `after` and up to `last`
// holds the matcher's text, each body read from the file and folded as the
// index folds it, with no copy of the book kept; the search stops at the
// first body that does. Null when the file could not be read.
std::optional<bool> anyBodyHolds(const QString& path, SqliteConnection::Access access,
                                 qint64 after, qint64 last, const TextMatcher& matcher);

// The greatest ID in tblMain, or `otherwise` when there is none.
qint64 lastKey(SqliteConnection& db, qint64 otherwise);

} // namespace platform
