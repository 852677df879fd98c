// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyrangereader.h"

#include "readthresholds.h"
#include "textmatch.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr const char* SectionsBetween = "SELECT ID, body, note, page, roman FROM tblMain "
                                        "WHERE ID > ?1 AND ID <= ?3 ORDER BY ID LIMIT ?2";

// Hands every section with an ID after `after` and up to `upTo` to
// `visit`, in key order, chunk by chunk, until `visit` returns false. False
// when reading failed, or `stop` was set before the range was read, or a
// row came out of key order (`*disorder` is then set, when given): pages of
// the file swapped or copied over one another lead a read in key order
// astray without an error, and what follows is not the book's order.
template <typename Visit>
bool readRange(SqliteConnection& db, qint64 after, qint64 upTo, const std::atomic<bool>& stop,
               Visit visit, bool* disorder = nullptr)
{
    SqliteStatement rows(db, SectionsBetween);
    const int chunk = readThresholds().rowsPerChunk;
    qint64 last = after;
    while (!stop) {
        rows.reset();
        if (!rows.bind(1, last) || !rows.bind(2, chunk) || !rows.bind(3, upTo))
            return false;
        int read = 0;
        while (rows.next()) {
            ++read;
            const qint64 id = rows.integer(0);
            if (id <= last || id > upTo) {
                if (disorder)
                    *disorder = true;
                return false;
            }
            last = id;
            if (!visit(rows))
                return true;
        }
        if (rows.failed())
            return false;
        if (read < chunk)
            return true;
    }
    return false;
}

// The same on a connection of its own.
template <typename Visit>
bool readRange(const QString& path, SqliteConnection::Access access, qint64 after, qint64 upTo,
               const std::atomic<bool>& stop, Visit visit)
{
    SqliteConnection db;
    if (!db.open(path, access))
        return false;
    // Each page is read once, in order: a large cache would only hold the
    // book a second time while it is read.
    db.exec("PRAGMA cache_size = -256");
    return readRange(db, after, upTo, stop, visit);
}

// The result codes of a file whose bytes do not hold together.
bool isDamage(int primaryCode)
{
    return primaryCode == SQLITE_CORRUPT || primaryCode == SQLITE_NOTADB;
}

// The first ID after `after`: 0 when there is none, nothing when the file
// cannot be read there.
std::optional<qint64> firstKeyAfter(SqliteConnection& db, qint64 after)
{
    SqliteStatement probe(db, "SELECT ID FROM tblMain WHERE ID > ?1 ORDER BY ID LIMIT 1");
    if (!probe.bind(1, after))
        return std::nullopt;
    if (probe.next())
        return probe.integer(0);
    if (probe.failed())
        return std::nullopt;
    return 0;
}

// Reading the sections after `failedAfter` fails on a damaged page. Looks
// for the smallest key k up to `lastKey` from which the file can be read
// again: keys farther and farther on, then halving the distance back. The
// sections between `failedAfter` and k are those the damage holds.
std::optional<qint64> readableAfterDamage(SqliteConnection& db, qint64 failedAfter,
                                          qint64 lastKey)
{
    qint64 failing = failedAfter;
    std::optional<qint64> readable;
    for (qint64 step = 1; !readable && failing < lastKey;) {
        const qint64 probe = __int128(lastKey) - failing <= step ? lastKey : failing + step;
        if (firstKeyAfter(db, probe))
            readable = probe;
        else
            failing = probe;
        if (step < std::numeric_limits<qint64>::max() / 2)
            step *= 2;
    }
    if (!readable)
        return std::nullopt;
    while (__int128(*readable) - failing > 1) {
        const qint64 middle = qint64(failing + (__int128(*readable) - failing) / 2);
        if (firstKeyAfter(db, middle))
            readable = middle;
        else
            failing = middle;
    }
    return readable;
}

void appendRow(SqliteStatement& row, BookIndex& index)
{
    index.append(row.integer(0), row.value(3), row.value(4), row.value(2), row.utf8(1));
}

// The part title of each row, made once for a run of rows that share it:
// most of what a section costs a find that keeps it, besides its body.
class RepeatedTitle {
public:
    const QVariant& of(SqliteStatement& row, int column)
    {
        m_wasText = m_wasText && row.isText(column);
        if (!row.isText(column)) {
            m_title = row.value(column);
            return m_title;
        }
        const std::string_view bytes = row.utf8(column).value_or(std::string_view());
        if (!m_wasText || bytes != m_bytes) {
            m_title = row.value(column);
            m_bytes = bytes;
            m_wasText = true;
        }
        return m_title;
    }

private:
    QVariant m_title;
    std::string m_bytes;
    bool m_wasText = false;
};

void appendUnfoldedRow(SqliteStatement& row, RepeatedTitle& title, BookIndex& index)
{
    index.appendUnfolded(row.integer(0), row.value(3), title.of(row, 4), row.value(2),
                         row.isNull(1));
}

// How many ranges are read side by side: while the reader looks at the
// first page the worker leaves him half the processors; a search he waits
// for takes them all.
int rangeCount(bool readerWaits)
{
    const unsigned processors = readingProcessors();
    return readerWaits ? int(std::clamp(processors, 1u, 12u))
                       : int(std::clamp(processors / 2, 1u, 6u));
}

// Bounds b such that the ranges (b[k], b[k + 1]] split the IDs after
// `after` and up to `last` into `parts` ranges of equal span.
std::vector<qint64> splitKeys(qint64 after, qint64 last, int parts)
{
    std::vector<qint64> bounds;
    const __int128 span = std::max<__int128>(__int128(last) - after, 0);
    for (int k = 0; k <= parts; ++k)
        bounds.push_back(after + qint64(span * k / parts));
    return bounds;
}

// At most how many sections have an ID after `after` and up to `upTo`, as
// a guess to reserve room by: IDs are mostly dense, and each row takes
// some bytes of the file, which bounds a guess from sparse ones.
std::size_t sectionsAtMost(qint64 after, qint64 upTo, std::size_t fileBytes)
{
    return std::min(std::size_t(std::max<__int128>(__int128(upTo) - after, 0)), fileBytes / 16);
}

// Runs read(k) for each range k side by side, range 0 on this thread.
template <typename Read>
void readSideBySide(int parts, Read read)
{
    std::vector<std::thread> readers;
    for (int k = 1; k < parts; ++k)
        readers.emplace_back([&read, k] { read(k); });
    read(0);
    for (std::thread& reader : readers)
        reader.join();
}

} // namespace

qint64 countRows(SqliteConnection& db)
{
    SqliteStatement count(db, "SELECT count(*) FROM tblMain");
    return count.next() ? count.integer(0) : -1;
}

qint64 countRows(const QString& path, SqliteConnection::Access access)
{
    SqliteConnection db;
    return db.open(path, access) ? countRows(db) : -1;
}

qint64 lastKey(SqliteConnection& db, qint64 otherwise)
{
    SqliteStatement last(db, "SELECT max(ID) FROM tblMain");
    return last.next() && !last.value(0).isNull() ? last.integer(0) : otherwise;
}

BookIndex readRest(const QString& path, SqliteConnection::Access access, BookIndex index,
                   std::shared_future<void> startReading, const std::atomic<bool>& closing)
{
    using namespace std::chrono_literals;
    if (startReading.valid()) {
        while (startReading.wait_for(10ms) != std::future_status::ready) {
            if (closing)
                return index;
        }
    }
    qint64 lastId = index.lastId();
    {
        SqliteConnection db;
        if (db.open(path, access))
            lastId = std::max(lastId, lastKey(db, lastId));
    }
    const int parts = rangeCount(false);
    const std::vector<qint64> bounds = splitKeys(index.lastId(), lastId, parts);
    // Room for each range, as address space only: the folded text is about
    // as long as the text.
    const std::size_t fileBytes = std::size_t(QFileInfo(path).size());
    const auto reserve = [&](BookIndex& into, int from, int to) {
        into.reserve(sectionsAtMost(bounds[std::size_t(from)], bounds[std::size_t(to)], fileBytes),
                     fileBytes / std::size_t(parts) * 2);
    };
    std::vector<BookIndex> pieces(std::size_t(parts - 1));
    std::vector<char> complete(std::size_t(parts), 0);
    readSideBySide(parts, [&](int k) {
        BookIndex& into = k == 0 ? index : pieces[std::size_t(k - 1)];
        reserve(into, k, k == 0 ? parts : k + 1);
        complete[std::size_t(k)] =
            readRange(path, access, bounds[std::size_t(k)], bounds[std::size_t(k + 1)], closing,
                      [&into](SqliteStatement& row) {
                          appendRow(row, into);
                          return true;
                      });
        into.releaseUnusedRoom();
    });
    for (int k = 1; k < parts && complete[std::size_t(k - 1)]; ++k)
        index.append(std::move(pieces[std::size_t(k - 1)]));
    index.finishPageIndex();
    return index;
}

bool readRemainder(SqliteConnection& db, BookIndex& index, std::vector<UnreadPart>& unread)
{
    const std::size_t before = index.size();
    const std::atomic<bool> never{false};
    constexpr qint64 End = std::numeric_limits<qint64>::max();
    qint64 after = before > 0 ? index.lastId() : std::numeric_limits<qint64>::min();
    for (;;) {
        bool disorder = false;
        const bool whole = readRange(
            db, after, End, never,
            [&](SqliteStatement& row) {
                appendRow(row, index);
                after = row.integer(0);
                return true;
            },
            &disorder);
        if (disorder) {
            // Nothing after a row out of order can be trusted to follow it.
            unread.push_back(
                {index.size() > 0 ? std::optional<qint64>(index.lastId()) : std::nullopt,
                 std::nullopt});
            break;
        }
        if (whole || !isDamage(db.lastPrimaryCode()))
            break;
        // The section after the last one read, or the page that leads to
        // it, is damaged: go on where the file can be read again.
        const std::optional<qint64> lastRead =
            index.size() > 0 ? std::optional<qint64>(index.lastId()) : std::nullopt;
        const std::optional<qint64> resume = readableAfterDamage(db, after, lastKey(db, End));
        if (!resume) {
            unread.push_back({lastRead, std::nullopt});
            break;
        }
        const std::optional<qint64> next = firstKeyAfter(db, *resume);
        unread.push_back({lastRead, next.value_or(0) != 0 ? next : std::nullopt});
        if (!next || *next == 0)
            break;
        after = *resume;
    }
    if (index.size() == before)
        return false;
    index.finishPageIndex();
    return true;
}

BodyHit firstBodyHit(const QString& path, SqliteConnection::Access access, qint64 after,
                     qint64 last, const TextMatcher& matcher, BookIndex& index,
                     std::size_t roomAfter)
{
    const qint64 kept = index.lastId();
    const int parts = rangeCount(true);
    const std::vector<qint64> bounds = splitKeys(after, last, parts);
    std::vector<BookIndex> pieces(static_cast<std::size_t>(parts));
    std::vector<char> complete(std::size_t(parts), 0);
    std::vector<char> found(std::size_t(parts), 0);
    std::vector<qint64> hits(std::size_t(parts), 0);
    // A range stops once an earlier one has found the text: the first
    // section that holds it cannot be in a later one.
    std::vector<std::atomic<bool>> stop(static_cast<std::size_t>(parts));
    const std::size_t fileBytes = std::size_t(QFileInfo(path).size());
    readSideBySide(parts, [&](int k) {
        BookIndex& into = pieces[std::size_t(k)];
        // Room taken once, as address space only, so that no range copies
        // its sections as it grows.
        into.reserve(sectionsAtMost(std::max(bounds[std::size_t(k)], kept),
                                    bounds[std::size_t(k + 1)], fileBytes),
                     0);
        RepeatedTitle title;
        std::string folded;
        complete[std::size_t(k)] = readRange(
            path, access, bounds[std::size_t(k)], bounds[std::size_t(k + 1)],
            stop[std::size_t(k)], [&](SqliteStatement& row) {
                if (row.integer(0) > kept)
                    appendUnfoldedRow(row, title, into);
                const std::optional<std::string_view> body = row.utf8(1);
                if (!body)
                    return true;
                folded.clear();
                appendFoldedUtf8(folded, *body);
                if (!matcher.containedInFoldedUtf8(folded))
                    return true;
                found[std::size_t(k)] = 1;
                hits[std::size_t(k)] = row.integer(0);
                for (int later = k + 1; later < parts; ++later)
                    stop[std::size_t(later)] = true;
                return false;
            });
    });
    BodyHit result;
    const int hit = int(std::find(found.begin(), found.end(), 1) - found.begin());
    for (int k = 0; k < std::min(hit, parts); ++k) {
        if (!complete[std::size_t(k)])
            return result;
    }
    result.readable = true;
    if (hit == parts)
        return result;
    // Each section is copied once, into room taken once.
    std::size_t sections = roomAfter;
    for (int k = 0; k <= hit; ++k)
        sections += pieces[std::size_t(k)].size();
    index.reserve(sections, 0);
    for (int k = 0; k <= hit; ++k)
        index.append(std::move(pieces[std::size_t(k)]));
    result.found = true;
    result.id = hits[std::size_t(hit)];
    return result;
}

void readUnfoldedAfter(SqliteConnection& db, BookIndex& index, int count)
{
    const std::atomic<bool> never{false};
    RepeatedTitle title;
    int added = 0;
    readRange(db, index.lastId(), std::numeric_limits<qint64>::max(), never,
              [&](SqliteStatement& row) {
                  appendUnfoldedRow(row, title, index);
                  return ++added < count;
              });
}

} // namespace platform
