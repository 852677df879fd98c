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

// What a find met on the file: whether it could be read, and whether a
// body holds the text; then the ID of the first section that does, and the
// sections with an ID after `kept` up to and with it, without their folded
// bodies (BookIndex::appendUnfolded).
struct BodyHit {
    bool readable = false;
    bool found = false;
    qint64 id = 0;
    BookIndex upToHit;
};

// Searches the bodies of the sections with an ID after `after` and up to
// `last`, each read from the file and folded as the index folds it, with
// every processor and no copy of the text kept; stops at the first that
// holds the matcher's text.
BodyHit firstBodyHit(const QString& path, SqliteConnection::Access access, qint64 after,
                     qint64 kept, qint64 last, const TextMatcher& matcher);

// Adds to `index`, on `db`, up to `count` sections after its last one,
// without their folded bodies.
void readUnfoldedAfter(SqliteConnection& db, BookIndex& index, int count);

// The greatest ID in tblMain, or `otherwise` when there is none.
qint64 lastKey(SqliteConnection& db, qint64 otherwise);

} // namespace platform
