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
    return {};
}

bool storeNotes(SqliteConnection& db, const QString& path, const std::vector<NoteById>& notes,
                QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (notes.empty())
        return true;
    if (!db.exec("BEGIN IMMEDIATE"))
        return fail(writeFailureReason(db, path));
    {
        SqliteStatement update(db, "UPDATE tblMain SET note = ? WHERE ID = ?");
        for (const auto& [id, note] : notes) {
            update.reset();
            const QVariant stored = note.isNull() ? QVariant() : QVariant(note.toString());
            const bool updated = update.bind(1, stored) && update.bind(2, id) && update.run();
            // One row, or none: a book changed meanwhile by another program
            // to hold the ID twice must not have the note written into
            // another section.
            if (!updated || db.changes() != 1) {
                const QString reason =
                    !updated ? writeFailureReason(db, path)
                    : db.changes() == 0
                        ? QStringLiteral("The note could not be stored: the section is no "
                                         "longer in the book.")
                        : QStringLiteral("The note could not be stored: more than one section "
                                         "of the book has the ID %1.")
                              .arg(id);
                update.reset();
                db.exec("ROLLBACK");
                return fail(reason);
            }
        }
    }
    if (!db.exec("COMMIT")) {
        const QString reason = writeFailureReason(db, path);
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

bool BookFile::scan(Rows which, const std::function<void(const BookRow&)>& row, QString* error)
{
    const char* sql = nullptr;
    switch (which) {
    case Rows::All: sql = "SELECT ID, body, note, page, roman FROM tblMain ORDER BY ID"; break;
    case Rows::Noted:
        sql = "SELECT ID, body, note, page, roman FROM tblMain "
              "WHERE note IS NOT NULL AND note <> '' ORDER BY ID";
        break;
    case Rows::Bodies: sql = "SELECT ID, body, note, NULL, NULL FROM tblMain ORDER BY ID"; break;
    }
    SqliteStatement rows(m_db, sql);
    if (rows.isValid() && readRows(rows, row))
        return true;
    if (error)
        *error = readFailureReason(m_db);
    return false;
}

bool BookFile::scanRange(qint64 first, qint64 last,
                         const std::function<void(const BookRow&)>& row)
{
    if (!m_range)
        m_range = std::make_unique<SqliteStatement>(
            m_db, "SELECT ID, body, note, page, roman FROM tblMain "
                  "WHERE ID BETWEEN ?1 AND ?2 ORDER BY ID");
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

bool BookFile::storeNotes(const std::vector<NoteById>& notes, QString* error)
{
    endReading();
    // Room for every page a store of many notes changes, so that none is
    // written out before the commit and then again (SQLite's default holds
    // 2 MB); the pages read before are let go.
    m_db.exec("PRAGMA cache_size = -262144");
    const bool stored = platform::storeNotes(m_db, m_path, notes, error);
    m_db.exec("PRAGMA cache_size = -2000");
    return stored;
}

} // namespace platform
