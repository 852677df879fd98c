// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStatement;

// One SQLite connection, closed when it goes out of scope. Every fallible
// call returns false and keeps SQLite's result code and message for the
// caller to word.
class SqliteConnection {
public:
    // Immutable reads a file that nothing can write, such as a book in a
    // read-only folder: SQLite then takes no locks and creates no -wal or
    // -shm file beside it, which a WAL book needs for any other open.
    enum class Access { ReadWrite, ReadOnly, Immutable };

    // Whether a connection may write the file: the file and its folder,
    // where SQLite writes its journal, can be written.
    static bool canWrite(const QString& path);

    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens an existing database file; never creates one. Until
    // checkpointOnClose() the connection's close moves nothing of a
    // write-ahead log beside the file into it: the log may be another
    // database's, and a book refused must be left as it is.
    bool open(const QString& path, Access access);
    // Lets the close move a write-ahead log into the book as SQLite does,
    // once the book is known to be whole.
    void checkpointOnClose();
    // Closes the connection to a book that is refused, leaving the files
    // beside it as they were: a shared-memory file (-shm) that this open
    // made is removed too when no connection uses it any more.
    void closeRefused();
    bool isOpen() const { return m_db != nullptr; }
    bool isReadOnly() const;

    // Runs SQL text that takes no values (pragmas, BEGIN, COMMIT).
    bool exec(const char* sql);
    // Has every commit synced to disk (synchronous FULL), and checks that
    // the setting took: false, with the reason kept, when it did not.
    bool syncEveryCommit();

    // Result code of the last failing call (SQLITE_OK when none failed), and
    // its primary code without the extended bits.
    int lastCode() const { return m_code; }
    int lastPrimaryCode() const { return m_code & 0xff; }
    QString lastMessage() const { return m_message; }
    int changes() const;

private:
    friend class SqliteStatement;
    bool check(int code);
    // A book that a writer left half-written, with its journal beside it,
    // is put back as it was, as SQLite does for a connection that may write;
    // false, with SQLITE_READONLY_ROLLBACK and the connection closed, when
    // this connection may not, nor the program write the book or its folder.
    bool putBackHalfWrittenBook(const QString& path, Access access);
    // Whether the file holds its text as UTF-8 (found out once).
    bool storesUtf8();

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_sharedMemoryWasThere = true;
    int m_storesUtf8 = -1;
    int m_code = 0;
    QString m_message;
};

// A prepared statement on a connection, finalised when it goes out of scope.
// SQLite numbers bound values from 1 and result columns from 0.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // A null QVariant binds NULL; strings bind as text, integers as
    // integers, other numbers as reals.
    bool bind(int index, const QVariant& value);

    // Steps once: true with a row to read, false at the end or on an error
    // (told apart by failed()).
    bool next();
    bool failed() const { return m_failed; }
    // Runs a statement that returns no rows.
    bool run();
    // Makes the statement ready to run again, its values still bound.
    void reset();

    // The column as stored: null, integer, real, text, or bytes for a blob.
    QVariant value(int column) const;
    qint64 integer(int column) const;
    // The column's text as SQLite holds it, in UTF-8, valid until the next
    // step; nothing for NULL.
    std::optional<std::string_view> utf8(int column) const;
    bool isNull(int column) const;
    bool isText(int column) const;

private:
    SqliteConnection& m_connection;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
};

} // namespace platform
