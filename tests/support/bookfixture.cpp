// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookfixture.h"

#include <QFile>
#include <QTest>

#include <algorithm>

#include <sqlite3.h>

namespace testsupport {
namespace {

// Builds small SQLite books through the SQLite C API and then damages some of them by rewriting
// raw bytes or copying journal files. writeBook() is the base: the damaged and half-written
// variants call it first and work on the finished file. Db holds one connection for a scope and
// ends the process through qFatal() when opening or a statement fails, while the file steps use
// QtTest macros, which return from the function they stand in. The byte arithmetic counts pages of
// 4096 bytes, so it holds only for books with that page size.
struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &handle) != SQLITE_OK)
            qFatal("cannot open fixture book %s", qPrintable(path));
    }
    ~Db() { sqlite3_close(handle); }
    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            qFatal("fixture SQL failed: %s: %s", qPrintable(sql), qPrintable(message));
        }
    }
};

void bind(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (value.isNull())
        sqlite3_bind_null(stmt, index);
    else if (value.typeId() == QMetaType::QString) {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone before the
        // statement is stepped.
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    } else
        sqlite3_bind_int64(stmt, index, value.toLongLong());
}

} // namespace

void writeBook(const QString& path, const QList<Row>& rows, const char* encoding)
{
    QFile::remove(path);
    Db db(path);
    // SQLite fixes the encoding once the database has content, so this must come before the CREATE
    // TABLE.
    db.exec(QStringLiteral("PRAGMA encoding = '%1'").arg(QLatin1String(encoding)));
    db.exec("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, "
            "page INTEGER, roman TEXT)");
    db.exec("BEGIN");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle,
                       "INSERT INTO tblMain (ID, body, note, page, roman) VALUES (?, ?, ?, ?, ?)",
                       -1, &stmt, nullptr);
    for (const Row& row : rows) {
        sqlite3_bind_int64(stmt, 1, row.id);
        // The numbers follow the column list of the INSERT, where note comes before page; Row
        // declares its members in another order.
        bind(stmt, 2, row.body);
        bind(stmt, 3, row.note);
        bind(stmt, 4, row.page);
        bind(stmt, 5, row.roman);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            qFatal("fixture insert failed: %s", sqlite3_errmsg(db.handle));
        // A reset keeps the old bindings, which does no harm here as each round binds all five
        // again.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    db.exec("COMMIT");
}

// With a count of 5, IDs 1 and 2 are in Part A (5 / 2 is 2) and 3 to 5 in Part B; ID 5 is on page
// 3 + 2 = 5. The empty last member leaves the note NULL.
QList<Row> simpleRows(int count)
{
    QList<Row> rows;
    for (int id = 1; id <= count; ++id)
        rows.append({id,
                     QStringLiteral("Section %1").arg(id),
                     3 + id / 2,
                     id <= count / 2 ? QStringLiteral("Part A") : QStringLiteral("Part B"),
                     {}});
    return rows;
}

void writeBookDamagedInTheMiddle(const QString& path, const QVariant& firstNote)
{
    QList<Row> rows;
    // The bodies alone come to about 139,000 characters, some 34 pages of 4096 bytes, so the page
    // zeroed below lies well inside the table.
    for (int id = 1; id <= 300; ++id)
        rows.append({id, QStringLiteral("Section %1 ").arg(id).repeated(40), 3 + id / 2,
                     QStringLiteral("Part"), id == 1 ? firstNote : QVariant()});
    writeBook(path, rows);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(20 * 4096));
    QCOMPARE(file.write(QByteArray(4096, '\0')), 4096);
}

void misplacePage(const QString& path, int from, int to, bool copy)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() >= qsizetype(std::max(from, to)) * 4096);
    // Page 3, say, starts at 2 * 4096 = 8192. The bytes are kept aside because a swap overwrites
    // their place first.
    const QByteArray moved = bytes.mid(qsizetype(from - 1) * 4096, 4096);
    if (!copy)
        bytes.replace(qsizetype(from - 1) * 4096, 4096, bytes.mid(qsizetype(to - 1) * 4096, 4096));
    bytes.replace(qsizetype(to - 1) * 4096, 4096, moved);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
}

void writeHalfWrittenBook(const QString& path, const QList<Row>& rows, const QString& note)
{
    const QString source = path + QStringLiteral(".whole");
    writeBook(source, rows);
    Db db(source);
    // A cache of two pages makes the change write pages of the book before
    // its commit, each after its journaled copy.
    db.exec("PRAGMA cache_size = 2");
    db.exec("BEGIN");
    db.exec(QStringLiteral("UPDATE tblMain SET note = '%1'").arg(note));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    // Both copies are taken while the transaction is open, since ending it does away with the
    // journal. The rollback then restores only the source.
    QVERIFY(QFile::copy(source, path));
    QVERIFY(QFile::copy(source + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    db.exec("ROLLBACK");
}

void writeForeignWriteAheadLog(const QString& bookPath)
{
    const QString other = bookPath + QStringLiteral(".other");
    QFile::remove(other);
    {
        Db db(other);
        db.exec("PRAGMA journal_mode = WAL");
        // Without automatic checkpoints the pages of the 200 rows stay in the log.
        db.exec("PRAGMA wal_autocheckpoint = 0");
        db.exec("CREATE TABLE x (a TEXT)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO x SELECT printf('%.1000c', 'z') FROM n");
        QFile::remove(bookPath + QStringLiteral("-wal"));
        // Copied inside this scope because closing the last connection checkpoints the log and
        // deletes it.
        QVERIFY(QFile::copy(other + QStringLiteral("-wal"), bookPath + QStringLiteral("-wal")));
    }
    QFile::remove(other);
}

void execSql(const QString& path, const QString& sql)
{
    Db db(path);
    db.exec(sql);
}

QVariant storedNote(const QString& path, qint64 id)
{
    Db db(path);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle, "SELECT note FROM tblMain WHERE ID = ?", -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, id);
    // Stays null both for a missing row and for a NULL note; an empty note comes back as an empty
    // string.
    QVariant result;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}

} // namespace testsupport
