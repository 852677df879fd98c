// The rollback journal's writes gathered into large ones: a journal is on
// disk, whole, before any page of the book is written, so that a book cut
// off at that moment rolls back to what it was; and a journal write that
// fails makes the store fail with the book unchanged.

#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include "platform/book/bookfile.h"
#include "platform/book/sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstring>

namespace {

// A file layer beneath the program's that sees every write as the disk
// would: at the first write to the book while it is armed, it keeps a copy
// of the book and its journal as they are on disk then (as if the power
// were cut); and it fails journal writes once `journalRoom` bytes are used.
struct Disk {
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    static inline QString book;     // the book file the cut is armed for
    static inline QString cutCopy;  // where its copy goes; empty once taken
    static inline qint64 journalRoom = -1; // no limit when negative
    static inline int largestJournalWrite = 0;

    struct File {
        sqlite3_file head;
        sqlite3_file* real;
        int flags;
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* mine = reinterpret_cast<File*>(file);
        mine->flags = flags;
        mine->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
        std::memset(mine->real, 0, std::size_t(base->szOsFile));
        const int code = base->xOpen(base, name, mine->real, flags, outFlags);
        file->pMethods = mine->real->pMethods ? &methods : nullptr;
        if (!file->pMethods)
            sqlite3_free(mine->real);
        return code;
    }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        const int flags = reinterpret_cast<File*>(f)->flags;
        if ((flags & SQLITE_OPEN_MAIN_DB) && !cutCopy.isEmpty()) {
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
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }

    static void install()
    {
        base = sqlite3_vfs_find(nullptr);
        vfs = *base;
        vfs.iVersion = 1;
        vfs.szOsFile = int(sizeof(File));
        vfs.zName = "cut-power";
        vfs.xOpen = open;
        methods.iVersion = 1;
        methods.xClose = [](sqlite3_file* f) {
            const int code = real(f)->pMethods->xClose(real(f));
            sqlite3_free(real(f));
            return code;
        };
        methods.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), d, n, o);
        };
        methods.xWrite = write;
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        methods.xSync = [](sqlite3_file* f, int flags) {
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        methods.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
        methods.xUnlock = [](sqlite3_file* f, int lock) {
            return real(f)->pMethods->xUnlock(real(f), lock);
        };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        sqlite3_vfs_register(&vfs, 1);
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

std::vector<platform::NoteById> notes()
{
    std::vector<platform::NoteById> list;
    for (qint64 id = 1; id <= 3000; id += 10)
        list.emplace_back(id, QStringLiteral("note on %1").arg(id));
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

    void cutOffAtTheFirstBookWrite_rollsBackWhole_data();
    void cutOffAtTheFirstBookWrite_rollsBackWhole();
    void journalWriteFailing_failsTheStore_withTheBookUnchanged();

private:
    QTemporaryDir m_dir;
    QString m_book;
};

void BufferedJournalTest::initTestCase()
{
    // Beneath the program's layer, which wraps the default it finds when
    // the first connection opens.
    QVERIFY(m_dir.isValid());
    Disk::install();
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

void BufferedJournalTest::cutOffAtTheFirstBookWrite_rollsBackWhole_data()
{
    QTest::addColumn<int>("cachePages");
    QTest::newRow("pages written at the commit") << 0;
    // A cache too small for the change writes pages of the book before the
    // commit, each time after the journal is synced.
    QTest::newRow("pages written before the commit") << 10;
}

void BufferedJournalTest::cutOffAtTheFirstBookWrite_rollsBackWhole()
{
    QFETCH(int, cachePages);
    const QString before = bookState(m_book);
    const QString cut = m_book + QStringLiteral(".cut");
    platform::SqliteConnection db;
    QVERIFY(db.open(m_book, platform::SqliteConnection::Access::ReadWrite));
    QVERIFY(db.exec("PRAGMA synchronous = FULL"));
    if (cachePages > 0)
        QVERIFY(db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cachePages).toUtf8().constData()));
    Disk::book = m_book;
    Disk::cutCopy = cut;
    QString error;
    QVERIFY2(platform::storeNotes(db, m_book, notes(), &error), qPrintable(error));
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
        QVERIFY(!book.storeNotes(notes(), &error));
        QCOMPARE(error, QStringLiteral("The note could not be stored: the disk is full."));
        Disk::journalRoom = -1;
    }
    QCOMPARE(testsupport::checksum(m_book), before);
    QVERIFY(!QFile::exists(m_book + QStringLiteral("-journal")));
    QVERIFY(testsupport::storedNote(m_book, 1).isNull());
}

QTEST_GUILESS_MAIN(BufferedJournalTest)
#include "bufferedjournal_test.moc"
