// SPDX-License-Identifier: GPL-3.0-or-later
// The rollback journal's writes gathered into large ones: a journal is on
// disk, whole, before any page of the book is written, whatever the book's
// `synchronous` setting, so that a book cut off or killed while its pages
// are written rolls back to what it was; and a journal write that fails
// makes the store fail with the book unchanged.

#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"
#include "tests/support/watchingvfs.h"

#include "platform/book/bookfile.h"
#include "platform/book/sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the file layer beneath the program's sees, as the disk would: part
// way through the writes to the book while a cut is armed, a copy of the
// book and its journal as they are on disk then (as if the power were cut);
// journal writes fail once `journalRoom` bytes are used.
struct Disk {
    static inline QString book;     // the book file the cut is armed for
    static inline QString cutCopy;  // where its copy goes; empty once taken
    static inline int bookWritesBeforeCut = 0;
    static inline qint64 journalRoom = -1; // no limit when negative
    static inline int largestJournalWrite = 0;

    // In a child process: before this write to the book (counted from 0),
    // a byte to `readyFd` and a wait for the kill.
    static inline int pauseBeforeBookWrite = -1;
    static inline int readyFd = -1;

    static int write(int flags, int amount)
    {
        if ((flags & SQLITE_OPEN_MAIN_DB) && pauseBeforeBookWrite >= 0 &&
            pauseBeforeBookWrite-- == 0) {
            const char ready = 'r';
            if (::write(readyFd, &ready, 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(2);
        }
        if ((flags & SQLITE_OPEN_MAIN_DB) && !cutCopy.isEmpty() && bookWritesBeforeCut-- == 0) {
            QFile::remove(cutCopy);
            QFile::remove(cutCopy + QStringLiteral("-journal"));
            QFile::copy(book, cutCopy);
            QFile::copy(book + QStringLiteral("-journal"), cutCopy + QStringLiteral("-journal"));
            cutCopy.clear();
        }
        if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
            largestJournalWrite = std::max(largestJournalWrite, amount);
            if (journalRoom >= 0) {
                if (journalRoom < amount)
                    return SQLITE_FULL;
                journalRoom -= amount;
            }
        }
        return SQLITE_OK;
    }
};

// Sections with bodies long enough that a note on every tenth makes the
// store journal hundreds of pages.
QList<testsupport::Row> rows()
{
    QList<testsupport::Row> list;
    for (int id = 1; id <= 3000; ++id)
        list.append({id, QStringLiteral("Section %1 ").arg(id).repeated(40), id, QStringLiteral("Part"), {}});
    return list;
}

// A note on every `apart`-th section, on sections that hold none yet.
std::vector<platform::NoteChange> notes(qint64 apart = 10)
{
    std::vector<platform::NoteChange> list;
    for (qint64 id = 1; id <= 3000; id += apart)
        list.push_back({id, QStringLiteral("note on %1").arg(id), {}});
    return list;
}

QString bookState(const QString& path)
{
    platform::SqliteConnection db;
    if (!db.open(path, platform::SqliteConnection::Access::ReadWrite))
        return QStringLiteral("cannot open");
    platform::SqliteStatement check(db, "PRAGMA integrity_check");
    const QString integrity = check.next() ? check.value(0).toString() : QStringLiteral("?");
    platform::SqliteStatement all(db, "SELECT group_concat(ID || ':' || coalesce(note, '-') || ':' "
                                      "|| length(body), ',') FROM tblMain");
    return integrity + QLatin1Char(' ') + (all.next() ? all.value(0).toString() : QString());
}

} // namespace

class BufferedJournalTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void cutOffWhileTheBookIsWritten_rollsBackWhole_data();
    void cutOffWhileTheBookIsWritten_rollsBackWhole();
    void journalWriteFailing_failsTheStore_withTheBookUnchanged();
    void killedWhileTheBookIsWritten_rollsBackWhole_data();
    void killedWhileTheBookIsWritten_rollsBackWhole();

private:
    QTemporaryDir m_dir;
    QString m_book;
};

void BufferedJournalTest::initTestCase()
{
    // Beneath the program's layer, which wraps the default it finds when
    // the first connection opens.
    QVERIFY(m_dir.isValid());
    testsupport::WatchingVfs::install(Disk::write);
}

void BufferedJournalTest::init()
{
    static int run = 0;
    m_book = QDir(m_dir.path()).filePath(QStringLiteral("book%1.mdb").arg(++run));
    testsupport::writeBook(m_book, rows());
    Disk::cutCopy.clear();
    Disk::journalRoom = -1;
    Disk::largestJournalWrite = 0;
}

void BufferedJournalTest::cutOffWhileTheBookIsWritten_rollsBackWhole_data()
{
    QTest::addColumn<int>("cachePages");
    QTest::newRow("pages written at the commit") << 0;
    // A cache too small for the change writes pages of the book before the
    // commit, each time after the journal is synced.
    QTest::newRow("pages written before the commit") << 10;
}

void BufferedJournalTest::cutOffWhileTheBookIsWritten_rollsBackWhole()
{
    QFETCH(int, cachePages);
    const QString before = bookState(m_book);
    const QString cut = m_book + QStringLiteral(".cut");
    platform::SqliteConnection db;
    QVERIFY(db.open(m_book, platform::SqliteConnection::Access::ReadWrite));
    QVERIFY(db.syncEveryCommit());
    if (cachePages > 0)
        QVERIFY(db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cachePages).toUtf8().constData()));
    Disk::book = m_book;
    Disk::cutCopy = cut;
    Disk::bookWritesBeforeCut = 20;
    QString error;
    QVERIFY2(platform::storeNoteChanges(db, m_book, notes(), {}, nullptr, &error), qPrintable(error));
    QVERIFY(Disk::cutCopy.isEmpty()); // the cut was taken
    // The journal reached the disk in large writes, not one per page.
    QVERIFY(Disk::largestJournalWrite > 4 * 4096);

    QVERIFY(QFile::exists(cut + QStringLiteral("-journal")));
    QCOMPARE(bookState(cut), before);
    QVERIFY(!QFile::exists(cut + QStringLiteral("-journal"))); // rolled back and gone
    QCOMPARE(testsupport::storedNote(m_book, 2991).toString(), QStringLiteral("note on 2991"));
}

void BufferedJournalTest::journalWriteFailing_failsTheStore_withTheBookUnchanged()
{
    const QByteArray before = testsupport::checksum(m_book);
    {
        platform::BookFile book;
        QVERIFY(book.open(m_book, true, nullptr));
        // Room for the journal's first gathered writes, not for all of them.
        Disk::journalRoom = 200 << 10;
        QString error;
        QVERIFY(!book.storeNoteChanges(notes(), nullptr, &error));
        QCOMPARE(error, QStringLiteral("The note could not be stored: the disk is full."));
        Disk::journalRoom = -1;
    }
    QCOMPARE(testsupport::checksum(m_book), before);
    QVERIFY(!QFile::exists(m_book + QStringLiteral("-journal")));
    QVERIFY(testsupport::storedNote(m_book, 1).isNull());
}

void BufferedJournalTest::killedWhileTheBookIsWritten_rollsBackWhole_data()
{
    QTest::addColumn<QByteArray>("synchronous");
    QTest::addColumn<int>("cachePages");
    QTest::addColumn<int>("bookWritesBeforeKill");
    QTest::addColumn<int>("apart"); // a note on every so many sections
    // SQLite syncs the journal before it writes the book only with
    // synchronous NORMAL or FULL; with OFF nothing but the layer itself
    // puts the journal in the file first.
    QTest::newRow("synchronous OFF, pages written before the commit")
        << QByteArray("OFF") << 10 << 9 << 10;
    QTest::newRow("synchronous OFF, pages written at the commit")
        << QByteArray("OFF") << 0 << 9 << 10;
    // A journal smaller than the layer gathers before it writes: all of it
    // is still gathered when the commit writes the book.
    QTest::newRow("synchronous OFF, a few pages written at the commit")
        << QByteArray("OFF") << 0 << 6 << 300;
    QTest::newRow("synchronous FULL, pages written before the commit")
        << QByteArray("FULL") << 10 << 9 << 10;
    QTest::newRow("synchronous FULL, a few pages written at the commit")
        << QByteArray("FULL") << 0 << 6 << 300;
}

// A store killed (SIGKILL) once some pages of the book reached the file: the
// next open rolls the book back to what it held, whatever the setting.
void BufferedJournalTest::killedWhileTheBookIsWritten_rollsBackWhole()
{
    QFETCH(QByteArray, synchronous);
    QFETCH(int, cachePages);
    QFETCH(int, bookWritesBeforeKill);
    QFETCH(int, apart);
    const QString before = bookState(m_book);
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child stores the notes and waits, before the chosen write to
        // the book, to be killed.
        ::close(ready[0]);
        Disk::readyFd = ready[1];
        Disk::pauseBeforeBookWrite = bookWritesBeforeKill;
        platform::SqliteConnection db;
        if (!db.open(m_book, platform::SqliteConnection::Access::ReadWrite) ||
            !db.exec("PRAGMA synchronous = " + synchronous) ||
            !db.exec(QByteArray("PRAGMA cache_size = " + QByteArray::number(cachePages > 0 ? cachePages : -262144)).constData()))
            ::_exit(3);
        platform::storeNoteChanges(db, m_book, notes(apart), {}, nullptr, nullptr);
        ::_exit(4); // the chosen write never came
    }
    ::close(ready[1]);
    char byte = 0;
    const bool readied = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(readied, qPrintable(QStringLiteral("the child ended with %1").arg(WEXITSTATUS(status))));
    QVERIFY(WIFSIGNALED(status));

    QCOMPARE(bookState(m_book), before);
}

QTEST_GUILESS_MAIN(BufferedJournalTest)
#include "bufferedjournal_test.moc"
