// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookfile.h"

#include "emptynote.h"
#include "readthresholds.h"
#include "utf8.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <future>

namespace platform {
namespace {

constexpr std::array<const char*, 5> RequiredFields = {"ID", "body", "note", "page", "roman"};

// Hands each row to `row` while the rows come in ID order. False when
// reading fails, or when a row comes out of order: pages of the file swapped
// or copied over one another lead a read astray without an error. `inOrder`
// then tells how many rows came in order (nothing for a failed read).
bool readRows(SqliteStatement& rows, const std::function<void(const BookRow&)>& row,
              std::optional<qint64>* inOrder = nullptr)
{
    qint64 read = 0;
    qint64 last = 0;
    while (rows.next()) {
        const qint64 id = rows.integer(0);
        if (read > 0 && id <= last) {
            if (inOrder)
                *inOrder = read;
            return false;
        }
        last = id;
        ++read;
        const bool noteIsText =
            rows.isNull(2) || (rows.isText(2) && isWellFormedUtf8(*rows.utf8(2)));
        row({id, rows.utf8(1), rows.value(2), rows.value(3), rows.value(4), noteIsText});
    }
    return !rows.failed();
}

// Says how many rows came in order, of those the file holds as SQLite
// counts them (walking its pages, not its keys).
QString outOfOrderReason(SqliteConnection& db, qint64 inOrder)
{
    SqliteStatement count(db, "SELECT count(*) FROM tblMain");
    const QString held =
        count.next() ? QStringLiteral(" of the %1 the file holds").arg(count.integer(0)) : QString();
    return QStringLiteral("The book file is damaged: its sections are not all in ID order. "
                          "Velmarin read %1%2 in order before one out of place, and reads no "
                          "further.")
        .arg(inOrder == 1 ? QStringLiteral("1 section") : QStringLiteral("%1 sections").arg(inOrder),
             held);
}

// Empty when ID is the table's integer key, the key its rows are kept in
// order of: a book is read in ID order, and a note stored by ID goes into
// one section. The reason, naming the field as declared, otherwise.
QString checkIdIsTheKey(SqliteConnection& db)
{
    SqliteStatement id(db, "SELECT name, type, pk, (SELECT count(*) FROM pragma_table_info('tblMain') "
                           "WHERE pk > 0) FROM pragma_table_info('tblMain') "
                           "WHERE name = 'ID' COLLATE NOCASE");
    if (!id.next())
        return readFailureReason(db);
    const QString type = id.value(1).toString().trimmed();
    const bool key = id.integer(2) == 1 && id.integer(3) == 1;
    if (key && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return {};
    const QString declared =
        (id.value(0).toString() + QLatin1Char(' ') + type).trimmed() +
        (id.integer(2) > 0 ? QStringLiteral(" PRIMARY KEY") : QString());
    return QStringLiteral("The field ID of tblMain is not the table's integer key: it is "
                          "declared \"%1\"%2. A book's ID is declared INTEGER PRIMARY KEY.")
        .arg(declared, id.integer(3) > 1 ? QStringLiteral(", one of several key fields")
                                         : QString());
}

} // namespace

QString readFailureReason(const SqliteConnection& db)
{
    switch (db.lastPrimaryCode()) {
    case SQLITE_NOTADB: return QStringLiteral("This file is not a book database.");
    case SQLITE_CORRUPT: return QStringLiteral("The book file is damaged.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("The book is in use by another program.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("The file cannot be read.");
    default:
        if (db.lastCode() == SQLITE_READONLY_ROLLBACK)
            return QStringLiteral("The book was left half-written by a program that stopped "
                                  "while it wrote to it; its journal beside it holds what the "
                                  "book was. Velmarin puts such a book back as it was, but may "
                                  "not write this book or the folder that holds it.");
        return QStringLiteral("The book cannot be read: %1").arg(db.lastMessage());
    }
}

QString writeFailureReason(const SqliteConnection& db, const QString& path)
{
    switch (db.lastPrimaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral(
            "The note could not be stored: the book is in use by another program.");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR: {
        // SQLite writes its journal beside the book: a folder that cannot be
        // written stops a write as surely as the file itself.
        const QFileInfo file(path);
        if (!QFileInfo(file.absolutePath()).isWritable())
            return QStringLiteral("The note could not be stored: the folder that holds the book "
                                  "cannot be written.");
        if (!file.isWritable())
            return QStringLiteral("The note could not be stored: the book file cannot be "
                                  "written.");
        return QStringLiteral("The note could not be stored: the book file could not be "
                              "written (%1).")
            .arg(db.lastMessage());
    }
    case SQLITE_FULL: return QStringLiteral("The note could not be stored: the disk is full.");
    default: return QStringLiteral("The note could not be stored: %1").arg(db.lastMessage());
    }
}

QString checkBookSchema(SqliteConnection& db)
{
    {
        SqliteStatement table(db, "SELECT name FROM sqlite_master "
                                  "WHERE type = 'table' AND name = 'tblMain' COLLATE NOCASE");
        const bool found = table.next();
        if (table.failed())
            return readFailureReason(db);
        if (!found)
            return QStringLiteral("The book has no table tblMain.");
    }
    SqliteStatement columns(db, "SELECT name FROM pragma_table_info('tblMain')");
    QStringList names;
    while (columns.next())
        names.append(columns.value(0).toString());
    if (columns.failed())
        return readFailureReason(db);
    for (const char* field : RequiredFields) {
        if (!names.contains(QLatin1String(field), Qt::CaseInsensitive))
            return QStringLiteral("The table tblMain has no field %1.").arg(QLatin1String(field));
    }
    return checkIdIsTheKey(db);
}

bool storeNoteChanges(SqliteConnection& db, const QString& path,
                      const std::vector<NoteChange>& changes, const KeepReplacedNote& keepReplaced,
                      std::vector<NoteChange>* heldOther, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (heldOther)
        heldOther->clear();
    if (changes.empty())
        return true;
    // The write lock is taken before the notes are read, so that what they
    // are compared with is what the book holds until the commit.
    if (!db.exec("BEGIN IMMEDIATE"))
        return fail(writeFailureReason(db, path));
    const auto rollBack = [&](const QString& reason) {
        db.exec("ROLLBACK");
        if (heldOther)
            heldOther->clear();
        return fail(reason);
    };
    {
        SqliteStatement held(db, "SELECT note FROM tblMain WHERE ID = ?");
        SqliteStatement update(db, "UPDATE tblMain SET note = ? WHERE ID = ?");
        for (const NoteChange& change : changes) {
            held.reset();
            if (!held.bind(1, change.id))
                return rollBack(writeFailureReason(db, path));
            if (!held.next()) {
                const QString reason = held.failed()
                                           ? writeFailureReason(db, path)
                                           : QStringLiteral("The note could not be stored: the "
                                                            "section is no longer in the book.");
                held.reset();
                return rollBack(reason);
            }
            const QVariant now = held.value(0);
            held.reset();
            // A note that holds nothing of anyone's is free to every writer.
            if (!sameNote(now, change.seen) && holdsReadersWords(now)) {
                if (heldOther)
                    heldOther->push_back({change.id, change.note, now});
                if (sameNote(now, change.note) || !keepReplaced)
                    continue;
                QString reason;
                if (!keepReplaced({change.id, change.note, now}, &reason))
                    return rollBack(reason);
            } else if (sameNote(now, change.note)) {
                continue;
            }
            update.reset();
            const QVariant stored = change.note.isNull() ? QVariant() : QVariant(change.note.toString());
            const bool updated = update.bind(1, stored) && update.bind(2, change.id) && update.run();
            // One row, or none: a book changed meanwhile by another program
            // to hold the ID twice must not have the note written into
            // another section.
            if (!updated || db.changes() != 1) {
                const QString reason =
                    !updated ? writeFailureReason(db, path)
                             : QStringLiteral("The note could not be stored: more than one section "
                                              "of the book has the ID %1.")
                                   .arg(change.id);
                update.reset();
                return rollBack(reason);
            }
        }
    }
    if (!db.exec("COMMIT"))
        return rollBack(writeFailureReason(db, path));
    return true;
}

bool BookFile::open(const QString& path, bool writable, BookOpenError* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = {QDir::toNativeSeparators(path), reason};
        // A refused book and the files beside it are left as they were.
        m_db.closeRefused();
        return false;
    };
    m_path = path;
    const QFileInfo file(path);
    if (!file.exists())
        return fail(QStringLiteral("The file does not exist."));
    if (!file.isFile() || file.size() == 0)
        return fail(QStringLiteral("This file is not a book database."));
    if (!m_db.open(path, writable ? SqliteConnection::Access::ReadWrite
                                  : SqliteConnection::Access::ReadOnly))
        return fail(readFailureReason(m_db));
    const QString problem = checkBookSchema(m_db);
    if (!problem.isEmpty())
        return fail(problem);
    // A stored note must survive a power cut.
    if (writable && !m_db.syncEveryCommit())
        return fail(writeFailureReason(m_db, path));
    if (writable)
        m_db.checkpointOnClose();
    return true;
}

namespace {

// The query of a scan; with `inRange`, of the IDs from ?1 to ?2 only.
const char* scanSql(BookFile::Rows which, bool inRange)
{
    switch (which) {
    case BookFile::Rows::All:
        return inRange ? "SELECT ID, body, note, page, roman FROM tblMain "
                         "WHERE ID BETWEEN ?1 AND ?2 ORDER BY ID"
                       : "SELECT ID, body, note, page, roman FROM tblMain ORDER BY ID";
    case BookFile::Rows::Noted:
        return inRange ? "SELECT ID, body, note, page, roman FROM tblMain "
                         "WHERE ID BETWEEN ?1 AND ?2 AND note IS NOT NULL AND note <> '' "
                         "ORDER BY ID"
                       : "SELECT ID, body, note, page, roman FROM tblMain "
                         "WHERE note IS NOT NULL AND note <> '' ORDER BY ID";
    case BookFile::Rows::Bodies:
        return inRange ? "SELECT ID, body, note, NULL, NULL FROM tblMain "
                         "WHERE ID BETWEEN ?1 AND ?2 ORDER BY ID"
                       : "SELECT ID, body, note, NULL, NULL FROM tblMain ORDER BY ID";
    }
    return nullptr;
}

} // namespace

bool BookFile::scan(Rows which, const std::function<void(const BookRow&)>& row, QString* error)
{
    SqliteStatement rows(m_db, scanSql(which, false));
    std::optional<qint64> inOrder;
    if (rows.isValid() && readRows(rows, row, &inOrder))
        return true;
    if (error)
        *error = inOrder ? outOfOrderReason(m_db, *inOrder) : readFailureReason(m_db);
    return false;
}

std::size_t BookFile::partsToRead() const
{
    const ReadThresholds& thresholds = readThresholds();
    return QFileInfo(m_path).size() < thresholds.partedScanBytes
               ? 1
               : std::min(readingProcessors(), std::max(thresholds.mostScanParts, 1u));
}

bool BookFile::othersSeeThisState()
{
    // A read of the table takes the read lock, which the transaction then
    // holds, before any other connection reads.
    SqliteStatement locked(m_db, "SELECT 1 FROM tblMain LIMIT 1");
    locked.next();
    if (!m_reading || !locked.isValid() || locked.failed())
        return false;
    SqliteStatement mode(m_db, "PRAGMA journal_mode");
    return mode.next() &&
           mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0;
}

bool BookFile::readInParts(std::size_t parts,
                           const std::function<bool(SqliteConnection&, std::size_t)>& read)
{
    std::vector<SqliteConnection> helpers(parts - 1);
    std::vector<std::future<bool>> others;
    for (std::size_t part = 1; part < parts; ++part) {
        others.push_back(std::async(std::launch::async, [&, part] {
            SqliteConnection& db = helpers[part - 1];
            return db.open(m_path, SqliteConnection::Access::ReadOnly) && db.exec("BEGIN") &&
                   read(db, part) && db.exec("COMMIT");
        }));
    }
    bool done = read(m_db, 0);
    for (std::future<bool>& other : others)
        done = other.get() && done;
    return done;
}

bool BookFile::scanInParts(Rows which, const std::function<void(std::size_t)>& begin,
                           const std::function<void(std::size_t, const BookRow&)>& row,
                           QString* error)
{
    const auto whole = [&] {
        begin(1);
        return scan(which, [&](const BookRow& r) { row(0, r); }, error);
    };
    const std::size_t parts = partsToRead();
    if (parts < 2)
        return whole();
    // The parts are read on connections of their own, and must see the
    // state of the file this connection sees: while it holds its read lock
    // no other can write to a book with a rollback journal. A book in WAL
    // mode gives no such promise, and is read whole.
    const bool reading = m_reading;
    beginReading();
    qint64 first = 0;
    quint64 span = 0; // from the lowest ID to the highest
    bool parted = othersSeeThisState();
    if (parted) {
        // Two lookups at the ends of the table (min and max together would
        // read all of it).
        SqliteStatement bounds(m_db, "SELECT (SELECT min(ID) FROM tblMain), "
                                     "(SELECT max(ID) FROM tblMain)");
        parted = bounds.next() && !bounds.isNull(0);
        if (parted) {
            first = bounds.integer(0);
            span = quint64(bounds.integer(1)) - quint64(first);
            parted = span >= parts;
        }
    }
    if (parted) {
        begin(parts);
        // Even shares of the IDs, counted from the lowest in unsigned steps
        // so that no sum passes the largest ID.
        const quint64 share = span / parts + 1;
        parted = readInParts(parts, [&](SqliteConnection& db, std::size_t part) {
            // Each page is read once: a cache of SQLite's default size would
            // have every connection allocate a page at a time as it fills,
            // each allocation growing its thread's heap under a lock the
            // whole process shares.
            if (part > 0)
                db.exec("PRAGMA cache_size = -256");
            const quint64 from = share * part;
            const quint64 to = part + 1 == parts ? span : std::min(span, from + share - 1);
            SqliteStatement rows(db, scanSql(which, true));
            return rows.bind(1, qint64(quint64(first) + from)) &&
                   rows.bind(2, qint64(quint64(first) + to)) &&
                   readRows(rows, [&](const BookRow& r) { row(part, r); });
        });
    }
    if (!reading)
        endReading();
    if (parted)
        return true;
    // A part that could not be read (another program about to write held
    // the lock, say) is read again with the rest, on this connection.
    return whole();
}

bool BookFile::bodiesInParts(const std::vector<qint64>& ids,
                             const std::function<void(std::size_t, std::optional<std::string_view>)>& body)
{
    const auto readShare = [&](SqliteConnection& db, std::size_t first, std::size_t last) {
        SqliteStatement lookUp(db, "SELECT body FROM tblMain WHERE ID = ?1");
        for (std::size_t k = first; k < last; ++k) {
            lookUp.reset();
            if (!lookUp.bind(1, ids[k]))
                return false;
            const bool found = lookUp.next();
            if (lookUp.failed())
                return false;
            body(k, found ? lookUp.utf8(0) : std::nullopt);
        }
        return true;
    };
    // Each lookup reads a page of its own: a few are not worth a connection.
    const std::size_t parts = std::min(partsToRead(), ids.size() / 256 + 1);
    const bool reading = m_reading;
    beginReading();
    bool parted = parts > 1 && othersSeeThisState();
    if (parted) {
        parted = readInParts(parts, [&](SqliteConnection& db, std::size_t part) {
            // Lookups far apart share no pages but the few above the rows:
            // in a small cache each page read takes an old one's place, where
            // a large one has SQLite allocate every page, under a lock all
            // connections share.
            if (part > 0)
                db.exec("PRAGMA cache_size = 200");
            return readShare(db, ids.size() * part / parts, ids.size() * (part + 1) / parts);
        });
    }
    // Read on this connection alone when it is not worth more, or when a
    // part could not be read.
    const bool read = parted || readShare(m_db, 0, ids.size());
    if (!reading)
        endReading();
    return read;
}

bool BookFile::scanRange(qint64 first, qint64 last,
                         const std::function<void(const BookRow&)>& row)
{
    if (!m_range)
        m_range = std::make_unique<SqliteStatement>(m_db, scanSql(Rows::Bodies, true));
    m_range->reset();
    const bool read = m_range->bind(1, first) && m_range->bind(2, last) && readRows(*m_range, row);
    m_range->reset();
    return read;
}

std::optional<QByteArray> BookFile::body(qint64 id)
{
    if (!m_body)
        m_body = std::make_unique<SqliteStatement>(m_db, "SELECT body FROM tblMain WHERE ID = ?1");
    m_body->reset();
    std::optional<QByteArray> body;
    if (m_body->bind(1, id) && m_body->next()) {
        if (const auto text = m_body->utf8(0))
            body = QByteArray(text->data(), qsizetype(text->size()));
    }
    m_body->reset();
    return body;
}

void BookFile::beginReading()
{
    if (!m_reading && m_db.exec("BEGIN"))
        m_reading = true;
}

void BookFile::endReading()
{
    if (m_reading)
        m_db.exec("COMMIT");
    m_reading = false;
}

bool BookFile::storeNoteChanges(const std::vector<NoteChange>& changes,
                                std::vector<NoteChange>* heldOther, QString* error)
{
    endReading();
    // Room for every page a store of many notes changes, so that none is
    // written out before the commit and then again (SQLite's default holds
    // 2 MB); the pages read before are let go.
    m_db.exec("PRAGMA cache_size = -262144");
    const bool stored = platform::storeNoteChanges(m_db, m_path, changes, {}, heldOther, error);
    m_db.exec("PRAGMA cache_size = -2000");
    return stored;
}

} // namespace platform
