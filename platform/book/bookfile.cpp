#include "bookfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <array>

namespace platform {
namespace {

constexpr std::array<const char*, 5> RequiredFields = {"ID", "body", "note", "page", "roman"};

bool readRows(SqliteStatement& rows, const std::function<void(const BookRow&)>& row)
{
    while (rows.next())
        row({rows.integer(0), rows.utf8(1), rows.value(2), rows.value(3), rows.value(4)});
    return !rows.failed();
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
    default: return QStringLiteral("The book cannot be read: %1").arg(db.lastMessage());
    }
}

QString writeFailureReason(const SqliteConnection& db)
{
    switch (db.lastPrimaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral(
            "The note could not be stored: the book is in use by another program.");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        return QStringLiteral("The note could not be stored: the book file cannot be written.");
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
    return {};
}

bool storeNotes(SqliteConnection& db, const std::vector<NoteById>& notes, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (notes.empty())
        return true;
    if (!db.exec("BEGIN IMMEDIATE"))
        return fail(writeFailureReason(db));
    {
        SqliteStatement update(db, "UPDATE tblMain SET note = ? WHERE ID = ?");
        for (const auto& [id, note] : notes) {
            update.reset();
            const QVariant stored = note.isNull() ? QVariant() : QVariant(note.toString());
            const bool updated = update.bind(1, stored) && update.bind(2, id) && update.run();
            if (!updated || db.changes() == 0) {
                const QString reason =
                    updated ? QStringLiteral("The note could not be stored: the section is no "
                                             "longer in the book.")
                            : writeFailureReason(db);
                update.reset();
                db.exec("ROLLBACK");
                return fail(reason);
            }
        }
    }
    if (!db.exec("COMMIT")) {
        const QString reason = writeFailureReason(db);
        db.exec("ROLLBACK");
        return fail(reason);
    }
    return true;
}

bool BookFile::open(const QString& path, bool writable, BookOpenError* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = {QDir::toNativeSeparators(path), reason};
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
    if (writable)
        m_db.exec("PRAGMA synchronous = FULL");
    return true;
}

bool BookFile::scan(bool notedOnly, const std::function<void(const BookRow&)>& row,
                    QString* error)
{
    SqliteStatement rows(m_db, notedOnly ? "SELECT ID, body, note, page, roman FROM tblMain "
                                           "WHERE note IS NOT NULL AND note <> '' ORDER BY ID"
                                         : "SELECT ID, body, note, page, roman FROM tblMain "
                                           "ORDER BY ID");
    if (rows.isValid() && readRows(rows, row))
        return true;
    if (error)
        *error = readFailureReason(m_db);
    return false;
}

bool BookFile::scanRange(qint64 first, qint64 last,
                         const std::function<void(const BookRow&)>& row)
{
    SqliteStatement rows(m_db, "SELECT ID, body, note, page, roman FROM tblMain "
                               "WHERE ID BETWEEN ?1 AND ?2 ORDER BY ID");
    return rows.bind(1, first) && rows.bind(2, last) && readRows(rows, row);
}

bool BookFile::storeNotes(const std::vector<NoteById>& notes, QString* error)
{
    return platform::storeNotes(m_db, notes, error);
}

} // namespace platform
