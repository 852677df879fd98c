// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookimport.h"

#include "isolatedjetreader.h"
#include "platform/book/sqlite.h"
#include "platform/files/replacefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace platform {
namespace {

constexpr int ProgressEvery = 512; // rows between two progress calls

bool hasNote(const Section& row)
{
    return !row.note.isNull() && !row.note.toString().isEmpty();
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString keepCandidate(const QString& folder, int number)
{
    const QString name = number == 1 ? QStringLiteral("morvak-jet.mdb")
                                     : QStringLiteral("morvak-jet-%1.mdb").arg(number);
    return folder + QLatin1Char('/') + name;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool pathExists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// Moves `from` to the free name `to`; fails when `to` is taken.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a hard link is just as safe.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// Gives the Jet file at `book` a second name, the first free keep name,
// leaving `book` in place for the new book to replace in one rename. Where
// the file system has no hard links, the Jet file is renamed instead.
QString keepJetFile(const QByteArray& book, const QString& folder, bool* moved)
{
    for (int number = 1; number < 10000; ++number) {
        const QString candidate = keepCandidate(folder, number);
        const QByteArray keep = QFile::encodeName(candidate);
        if (::link(book.constData(), keep.constData()) == 0) {
            *moved = false;
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        if (renameNoReplace(book, keep)) {
            *moved = true;
            return candidate;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void syncFolder(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString duplicateReason(qint64 id)
{
    return QStringLiteral("Two sections of tblMain have the ID %1.").arg(id);
}

QString stoppedReason()
{
    return QStringLiteral("The import was stopped. Nothing was imported.");
}

QString writeFailureReason(const SqliteConnection& db)
{
    switch (db.lastPrimaryCode()) {
    case SQLITE_FULL: return QStringLiteral("The disk is full. Nothing was imported.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY: return QStringLiteral("The folder cannot be written.");
    default: return QStringLiteral("The book could not be written: %1").arg(db.lastMessage());
    }
}

constexpr const char* TemporaryPattern = ".morvak-import-XXXXXX.mdb";
// A temporary book this old, with no import holding it, was left by an
// import that was killed or crashed. A younger one may be an import's that
// has just made it and not yet locked it, a moment later.
constexpr int StaleAfterSeconds = 10;

// The temporary book beside the target, removed unless it was put in place.
// It is locked (flock) while the import runs, so that removeStaleImports()
// tells a live import's file from one a killed import left. It is made for
// the owner alone, and the book keeps that: it holds the reader's notes.
class TemporaryBook {
public:
    explicit TemporaryBook(const QString& folder)
    {
        QTemporaryFile file(folder + QLatin1Char('/') + QLatin1String(TemporaryPattern));
        file.setAutoRemove(false);
        if (!file.open())
            return;
        m_path = file.fileName();
        m_lock = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_lock >= 0)
            ::flock(m_lock, LOCK_EX);
    }
    ~TemporaryBook()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        if (m_lock >= 0)
            ::close(m_lock);
    }
    TemporaryBook(const TemporaryBook&) = delete;
    TemporaryBook& operator=(const TemporaryBook&) = delete;

    QString path() const { return m_path; }
    void placed() { m_path.clear(); }

private:
    QString m_path;
    int m_lock = -1;
};

struct Importer {
    QString jetPath;
    QString bookPath;
    const ImportProgress& progress;
    JetImport result;
    QString failedFile; // the file a failure is about
    QString reason;

    bool fail(const QString& file, const QString& why)
    {
        failedFile = file;
        reason = why;
        return false;
    }

    bool copyRows(const QString& temporary);
    bool place(TemporaryBook& temporary, const QString& folder);
};

bool Importer::copyRows(const QString& temporary)
{
    IsolatedJetReader reader;
    if (!reader.open(jetPath))
        return fail(jetPath, reader.reason());

    SqliteConnection db;
    if (!db.open(temporary, SqliteConnection::Access::ReadWrite))
        return fail(bookPath, writeFailureReason(db));
    // The rollback journal stays in memory: a temporary book that fails is
    // deleted, never rolled back on disk. The commit is synced to disk.
    if (!db.exec("PRAGMA journal_mode = MEMORY") || !db.syncEveryCommit() ||
        !db.exec("BEGIN") ||
        !db.exec("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, "
                 "page INTEGER, roman TEXT)"))
        return fail(bookPath, writeFailureReason(db));

    // ID is the table's key, so SQLite keeps the rows in ID order however
    // they come from the Jet file, and refuses a second row with an ID.
    SqliteStatement insert(db, "INSERT INTO tblMain (ID, body, note, page, roman) "
                               "VALUES (?, ?, ?, ?, ?)");
    Section row;
    while (reader.next(row)) {
        insert.reset();
        if (!insert.bind(1, row.id) || !insert.bind(2, row.body) || !insert.bind(3, row.note) ||
            !insert.bind(4, row.page) || !insert.bind(5, row.roman) || !insert.run()) {
            if (db.lastPrimaryCode() == SQLITE_CONSTRAINT)
                return fail(jetPath, duplicateReason(row.id));
            return fail(bookPath, writeFailureReason(db));
        }
        ++result.count.sections;
        if (hasNote(row))
            ++result.count.notes;
        if (progress && result.count.sections % ProgressEvery == 0 &&
            !progress(result.count.sections, reader.declaredRows()))
            return fail(jetPath, stoppedReason());
    }
    if (!reader.checkComplete())
        return fail(jetPath, reader.reason());
    if (progress && !progress(result.count.sections, result.count.sections))
        return fail(jetPath, stoppedReason());
    if (!db.exec("COMMIT"))
        return fail(bookPath, writeFailureReason(db));
    return true;
}

bool Importer::place(TemporaryBook& temporary, const QString& folder)
{
    const QByteArray from = QFile::encodeName(temporary.path());
    const QByteArray to = QFile::encodeName(bookPath);
    if (!pathExists(to)) {
        if (!renameNoReplace(from, to))
            return fail(bookPath,
                        errno == EEXIST
                            ? QStringLiteral("A book has appeared at this place meanwhile.")
                            : QStringLiteral("The book could not be put in place."));
        temporary.placed();
        return true;
    }
    // The Jet file stands at the book's place: keep it under another name,
    // then let the new book take the place in one rename.
    bool moved = false;
    const QString keep = keepJetFile(to, folder, &moved);
    if (keep.isEmpty())
        return fail(jetPath, QStringLiteral("The Jet file could not be kept under another name."));
    const QByteArray kept = QFile::encodeName(keep);
    if (::rename(from.constData(), to.constData()) != 0) {
        if (moved)
            renameNoReplace(kept, to);
        else
            ::unlink(kept.constData());
        return fail(bookPath, QStringLiteral("The book could not be put in place."));
    }
    temporary.placed();
    result.keptJetPath = keep;
    return true;
}

} // namespace

bool countJetBook(const QString& jetPath, JetBookCount* count, BookOpenError* error)
{
    IsolatedJetReader reader;
    JetBookCount counted;
    QString reason;
    if (reader.open(jetPath)) {
        std::unordered_set<qint64> ids;
        Section row;
        while (reason.isEmpty() && reader.next(row)) {
            if (!ids.insert(row.id).second)
                reason = duplicateReason(row.id);
            ++counted.sections;
            if (hasNote(row))
                ++counted.notes;
        }
        if (reason.isEmpty() && reader.checkComplete()) {
            if (count)
                *count = counted;
            return true;
        }
    }
    if (error)
        *error = {native(jetPath), reason.isEmpty() ? reader.reason() : reason};
    return false;
}

int removeStaleImports(const QString& folder)
{
    const QDir dir(folder);
    const QFileInfoList found = dir.entryInfoList({QStringLiteral(".morvak-import-*.mdb")},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    for (const QFileInfo& file : found) {
        if (file.isSymLink() || file.lastModified().secsTo(now) < StaleAfterSeconds)
            continue;
        const QByteArray path = QFile::encodeName(file.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // An import that still runs holds its lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

QString jetKeepName(const QString& bookPath)
{
    const QString folder = QFileInfo(bookPath).absolutePath();
    for (int number = 1;; ++number) {
        const QString candidate = keepCandidate(folder, number);
        if (!pathExists(QFile::encodeName(candidate)))
            return candidate;
    }
}

bool importJetBook(const QString& jetPath, const QString& bookPath, JetImport* result,
                   BookOpenError* error, const ImportProgress& progress)
{
    // A symbolic link at the book's place is followed, as every write
    // follows one: the book goes where it leads, whether or not a file is
    // there yet, and the link is left as it is.
    Importer importer{jetPath, QFileInfo(linkedFile(bookPath)).absoluteFilePath(), progress, {},
                      {}, {}};
    const auto fail = [&] {
        if (error)
            *error = {native(importer.failedFile), importer.reason};
        return false;
    };
    const QString folder = QFileInfo(importer.bookPath).absolutePath();

    if (QFileInfo::exists(importer.bookPath) && !sameFile(jetPath, importer.bookPath)) {
        importer.fail(importer.bookPath,
                      QStringLiteral("There is already a book at this place. It is left as it is; "
                                     "move it away to import another."));
        return fail();
    }
    const bool folderIsNew = !QFileInfo(folder).isDir();
    if (folderIsNew && !makePrivateFolder(folder, nullptr)) {
        importer.fail(folder, QStringLiteral("The folder cannot be created."));
        return fail();
    }
    const auto removeNewFolder = [&] {
        if (folderIsNew)
            QDir().rmdir(folder);
    };

    removeStaleImports(folder);
    {
        TemporaryBook temporary(folder);
        if (temporary.path().isEmpty()) {
            importer.fail(folder, QStringLiteral("The folder cannot be written."));
        } else if (importer.copyRows(temporary.path()) && importer.place(temporary, folder)) {
            syncFolder(folder);
            if (result)
                *result = importer.result;
            return true;
        }
    }
    removeNewFolder();
    return fail();
}

} // namespace platform
