// SPDX-License-Identifier: GPL-3.0-or-later
#include "sqlite.h"

#include "bufferedjournal.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <map>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether a journal lies beside the book that a writer left when it stopped
// half-way through a change: one with a header. (SQLite also asks that no
// writer holds the book, which an immutable open cannot ask.)
bool journalLeftBeside(const QString& path)
{
    QFile journal(path + QStringLiteral("-journal"));
    char first = 0;
    return journal.open(QIODevice::ReadOnly) && journal.read(&first, 1) == 1 && first != 0;
}

// How many connections of this process have each file open, so that a
// refused open removes a shared-memory file only when it was the last.
std::mutex openCountLock;
std::map<QString, int> openCounts;

void countOpen(const QString& path, int change)
{
    const std::lock_guard<std::mutex> hold(openCountLock);
    if ((openCounts[path] += change) <= 0)
        openCounts.erase(path);
}

bool openHere(const QString& path)
{
    const std::lock_guard<std::mutex> hold(openCountLock);
    return openCounts.count(path) > 0;
}

// Whether no other process uses the shared-memory file: SQLite holds a
// read lock on its "dead man switch" byte (offset 128 + 8) in every
// process that has the file mapped.
bool sharedMemoryUnused(const QByteArray& shm)
{
    const int fd = ::open(shm.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 136;
    lock.l_len = 1;
    const bool unused = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
    ::close(fd);
    return unused;
}

} // namespace

bool SqliteConnection::canWrite(const QString& path)
{
    // SQLite writes its journal beside the file, so a file in a folder that
    // cannot be written cannot be written either.
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

SqliteConnection::~SqliteConnection()
{
    // Statements are finalised by their owners first; close_v2 also copes
    // with any still open.
    sqlite3_close_v2(m_db);
    if (m_db)
        countOpen(m_path, -1);
}

void SqliteConnection::checkpointOnClose()
{
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

void SqliteConnection::closeRefused()
{
    if (!m_db)
        return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    countOpen(m_path, -1);
    const QByteArray shm = QFile::encodeName(m_path + QStringLiteral("-shm"));
    if (!m_sharedMemoryWasThere && !openHere(m_path) && sharedMemoryUnused(shm))
        ::unlink(shm.constData());
}

bool SqliteConnection::open(const QString& path, Access access)
{
    // SQLite counts every allocation under one process-wide lock, which the
    // book's readers on their threads would otherwise queue for. Nothing
    // here asks for the count. This holds only before SQLite's first use.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    useBufferedJournals();
    int flags = (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                SQLITE_OPEN_NOMUTEX;
    QByteArray name = QFile::encodeName(path);
    if (access == Access::Immutable) {
        // A URI names the file with every special character escaped.
        name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() +
               "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_sharedMemoryWasThere = QFileInfo::exists(path + QStringLiteral("-shm"));
    const int code = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (code != SQLITE_OK) {
        m_code = code;
        m_message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                         : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    countOpen(m_path, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(m_db, 1);
    // Another program reading the book briefly holds a lock; wait for it
    // rather than fail at once.
    sqlite3_busy_timeout(m_db, 2000);
    return access == Access::ReadWrite || putBackHalfWrittenBook(path, access);
}

bool SqliteConnection::putBackHalfWrittenBook(const QString& path, Access access)
{
    const auto refuse = [this] {
        closeRefused();
        m_code = SQLITE_READONLY_ROLLBACK;
        m_message = QStringLiteral("the book was left half-written");
        return false;
    };
    // An immutable open does not look at a journal at all: it would read
    // the half-written book as if it were whole.
    if (access == Access::Immutable)
        return journalLeftBeside(path) ? refuse() : true;
    // A read-only connection cannot roll the book back, and SQLite refuses
    // it; one that may write does so on its first read, as every writer of
    // the book would, and the read-only connection then reads the book as
    // it was.
    if (exec("SELECT count(*) FROM sqlite_master"))
        return true;
    if (m_code != SQLITE_READONLY_ROLLBACK)
        return true; // told at the next read, in the reader's words
    if (!canWrite(path))
        return refuse();
    SqliteConnection writer;
    if (!writer.open(path, Access::ReadWrite) || !writer.exec("SELECT count(*) FROM sqlite_master"))
        return refuse();
    m_code = SQLITE_OK;
    return exec("SELECT count(*) FROM sqlite_master") || m_code != SQLITE_READONLY_ROLLBACK ||
           refuse();
}

bool SqliteConnection::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

bool SqliteConnection::exec(const char* sql)
{
    return check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr));
}

bool SqliteConnection::syncEveryCommit()
{
    if (!exec("PRAGMA synchronous = FULL"))
        return false;
    sqlite3_stmt* setting = nullptr;
    sqlite3_prepare_v2(m_db, "PRAGMA synchronous", -1, &setting, nullptr);
    // 2 is FULL, 3 EXTRA (which syncs more).
    const bool full = sqlite3_step(setting) == SQLITE_ROW && sqlite3_column_int(setting, 0) >= 2;
    sqlite3_finalize(setting);
    if (!full) {
        m_code = SQLITE_IOERR;
        m_message = QStringLiteral("SQLite would not sync the book's changes to disk");
    }
    return full;
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnection::check(int code)
{
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        return true;
    m_code = code;
    m_message = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, const char* sql)
    : m_connection(connection)
{
    if (!m_connection.check(sqlite3_prepare_v2(connection.m_db, sql, -1, &m_stmt, nullptr))) {
        m_stmt = nullptr;
        m_failed = true;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return false;
    int code = SQLITE_OK;
    if (value.isNull())
        code = sqlite3_bind_null(m_stmt, index);
    else if (value.typeId() == QMetaType::QString) {
        const QByteArray utf8 = value.toString().toUtf8();
        code =
            sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        code = sqlite3_bind_double(m_stmt, index, value.toDouble());
    else
        code = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
    return m_connection.check(code);
}

bool SqliteStatement::next()
{
    if (!m_stmt)
        return false;
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE) {
        m_failed = true;
        m_connection.check(code);
    }
    return false;
}

bool SqliteStatement::run()
{
    next();
    return isValid() && !m_failed;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    m_failed = !m_stmt;
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT: {
        // Ask for the text before its length: the length is of the form
        // last asked for.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
    }
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(m_stmt, column);
        return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(m_stmt, column));
    }
    default: return {};
    }
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool SqliteConnection::storesUtf8()
{
    if (m_storesUtf8 < 0) {
        sqlite3_stmt* encoding = nullptr;
        sqlite3_prepare_v2(m_db, "PRAGMA encoding", -1, &encoding, nullptr);
        m_storesUtf8 = sqlite3_step(encoding) == SQLITE_ROW &&
                       qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(encoding, 0)),
                               "UTF-8") == 0;
        sqlite3_finalize(encoding);
    }
    return m_storesUtf8 > 0;
}

std::optional<std::string_view> SqliteStatement::utf8(int column) const
{
    const int type = sqlite3_column_type(m_stmt, column);
    if (type == SQLITE_NULL)
        return std::nullopt;
    // Text in a UTF-8 file is taken as stored: asking for it as text would
    // copy each value to end it with a zero byte.
    const void* stored = type == SQLITE_TEXT && m_connection.storesUtf8()
                             ? sqlite3_column_blob(m_stmt, column)
                             : sqlite3_column_text(m_stmt, column);
    const auto* text = static_cast<const char*>(stored);
    return std::string_view(text ? text : "", std::size_t(sqlite3_column_bytes(m_stmt, column)));
}

bool SqliteStatement::isText(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_TEXT;
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace platform
