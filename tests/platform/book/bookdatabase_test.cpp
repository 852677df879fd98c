// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/book/textmatch.h"
#include "tests/support/bookfixture.h"
#include "tests/support/smallreads.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::BookDatabase;
using platform::BookOpenError;
using testsupport::asUnprivilegedUser;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a missing path and
// a folder both read as no bytes. A comparison before and after therefore says something only for
// a real file with content; tests that depend on it check for existence or for a non-empty result
// as well.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content of the file. The QVERIFY returns from this helper only: a failure is
// recorded, but the calling test goes on. The file is closed when the function ends, so the bytes
// are written out before the caller opens the path again.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Checks the opening of books, sound, damaged and unwritable, and the storing of notes, each
// against a real SQLite file in a temporary folder of its own. A test builds its book, harms it or
// takes away permissions where it needs to, and only then opens it. Results are looked at from two
// sides: the sections held in memory by the open book, and the file itself, read by separate
// helpers, so that a note kept in memory but not stored would be noticed.
class BookDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. Test mode turns the standard locations to separate test
    // folders, so a run does not touch the user's own settings or data.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        testsupport::takeSmallReadsWhenAsked();
    }
    void init();

    void open_brokenFile_failsWithReason_data();
    void open_brokenFile_failsWithReason();
    void open_missingFile_createsNothing();
    void open_namesInAnyCase_loadsSectionsInIdOrder();
    void open_writableBook_isReadWrite();
    void open_readOnlyFile_opensReadOnly();
    void open_readOnlyFolder_opensReadOnly();
    void open_unwritableWalBook_readsAndLeavesNothingBeside_data();
    void open_unwritableWalBook_readsAndLeavesNothingBeside();
    void errorMessage_namesFileThenReason();
    void open_damagedPage_readsPastItAndSaysWhatIsMissing_data();
    void open_damagedPage_readsPastItAndSaysWhatIsMissing();
    void open_foreignWriteAheadLog_refusedWithEveryFileAsItWas_data();
    void open_foreignWriteAheadLog_refusedWithEveryFileAsItWas();
    void open_halfWrittenBook_putBackAsItWasByEveryOpen_data();
    void open_halfWrittenBook_putBackAsItWasByEveryOpen();
    void open_halfWrittenBookNoOneMayWrite_refusedSayingWhy_data();
    void open_halfWrittenBookNoOneMayWrite_refusedSayingWhy();
    void open_pagesOutOfPlace_shortBookIsToldNotTakenForWhole_data();
    void open_pagesOutOfPlace_shortBookIsToldNotTakenForWhole();

    void writeNote_storesDurablyWithoutWal();
    void writeNote_nullStoresNull();
    void writeNote_forcedReadOnly_failsAndLeavesFileUnchanged();
    void writeNote_deletedSection_failsAndKeepsSnapshot();
    void writeNote_idRepeatedMeanwhile_writesNoSection();
    void writeNote_folderMadeReadOnly_namesTheFolder();
    void foldedBodies_areFoldedBodies();

private:
    // One list serves both as the content of the long book and as the rows from which the
    // half-written book is made, so the section count of 700 and the null notes expected in the
    // tests hold for both.
    static QList<testsupport::Row> longRows();
    static void writeLongBook(const QString& path);
    QString bookPath() const { return m_dir->filePath(QStringLiteral("morvak.mdb")); }
    // Owns the folder of the current test and deletes it with its content when replaced or
    // destroyed. A test that takes the write permission from a folder has to give it back, or the
    // files in it could not be removed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function and again for each data row, so no row sees the book, journal or
// log of the one before. The new folder is made before the old one is released, which also keeps
// their paths apart.
void BookDatabaseTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The column setup holds either one of the words text, empty, folder and missing, or SQL that
// builds the file. A new word needs its own branch in the test, or it would be run as SQL. The
// column reason is the complete message, compared word for word.
void BookDatabaseTest::open_brokenFile_failsWithReason_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");

    QTest::newRow("text file") << "text"
                               << "This file is not a book database.";
    QTest::newRow("empty file") << "empty"
                                << "This file is not a book database.";
    QTest::newRow("folder") << "folder"
                            << "This file is not a book database.";
    QTest::newRow("missing file") << "missing"
                                  << "The file does not exist.";
    QTest::newRow("no tblMain") << "CREATE TABLE other (ID INTEGER)"
                                << "The book has no table tblMain.";
    // The view offers all five fields under the right names, so only the kind of the object tells
    // it from a book's table.
    QTest::newRow("tblMain is a view") << "CREATE TABLE t (ID, body, note, page, roman);"
                                          "CREATE VIEW tblMain AS SELECT * FROM t"
                                       << "The book has no table tblMain.";
    QTest::newRow("no roman") << "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, "
                                 "note TEXT, page INTEGER)"
                              << "The table tblMain has no field roman.";
    // The table does have an integer key, but under another name: the field is looked for by the
    // name ID, not by its role.
    QTest::newRow("no ID") << "CREATE TABLE tblMain (key INTEGER PRIMARY KEY, body TEXT, "
                              "note TEXT, page INTEGER, roman TEXT)"
                           << "The table tblMain has no field ID.";
    // The field notes must not pass for note: the whole name has to match.
    QTest::newRow("no note") << "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, "
                                "notes TEXT, page INTEGER, roman TEXT)"
                             << "The table tblMain has no field note.";
    // Tables made by another tool, not keyed by an integer ID: read in
    // another order than the book's, and a note stored by ID would go into
    // every section of that ID.
    QTest::newRow("ID not the key, IDs repeated")
        << "CREATE TABLE tblMain (ID INTEGER, body TEXT, note TEXT, page INTEGER, roman TEXT);"
           "INSERT INTO tblMain VALUES (0, 'a', NULL, 3, ''), (0, 'b', NULL, 3, ''),"
           "(1, 'c', NULL, 4, ''), (0, 'd', NULL, 4, ''), (0, 'e', NULL, 5, '')"
        << "The field ID of tblMain is not the table's integer key: it is declared \"ID "
           "INTEGER\". A book's ID is declared INTEGER PRIMARY KEY.";
    // A plain INTEGER field accepts NULL, while INTEGER PRIMARY KEY would have given the second
    // row a number. Such a section could not be found again by its ID.
    QTest::newRow("ID not the key, a section without an ID")
        << "CREATE TABLE tblMain (ID INTEGER, body TEXT, note TEXT, page INTEGER, roman TEXT);"
           "INSERT INTO tblMain VALUES (1, 'a', NULL, 3, ''), (NULL, 'b', NULL, 3, '')"
        << "The field ID of tblMain is not the table's integer key: it is declared \"ID "
           "INTEGER\". A book's ID is declared INTEGER PRIMARY KEY.";
    // The TEXT field turns the numbers 2 and 10 into text, and as text "10" sorts before "2", so
    // the sections would come in the wrong order. The message quotes the field name as the table
    // spells it, here in small letters.
    QTest::newRow("ID a text key, read in text order")
        << "CREATE TABLE tblMain (id TEXT PRIMARY KEY, body TEXT, note TEXT, page INTEGER, "
           "roman TEXT); INSERT INTO tblMain VALUES (2, 'b', NULL, 3, ''), (10, 'c', NULL, 4, '')"
        << "The field ID of tblMain is not the table's integer key: it is declared \"id TEXT "
           "PRIMARY KEY\". A book's ID is declared INTEGER PRIMARY KEY.";
    // As one of two key fields, ID is no longer SQLite's row number, and it may repeat as long as
    // the page differs. The table has no rows, so the refusal rests on the declaration alone.
    QTest::newRow("ID one of two key fields")
        << "CREATE TABLE tblMain (ID INTEGER, body TEXT, note TEXT, page INTEGER, roman TEXT, "
           "PRIMARY KEY (ID, page))"
        << "The field ID of tblMain is not the table's integer key: it is declared \"ID INTEGER "
           "PRIMARY KEY\", one of several key fields. A book's ID is declared INTEGER PRIMARY "
           "KEY.";
}

void BookDatabaseTest::open_brokenFile_failsWithReason()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    const QString path = bookPath();
    if (setup == "text")
        writeFile(path, "This is a plain text file, long enough to fill a header.\n"
                        "It is not an SQLite database of any kind at all, truly.\n");
    else if (setup == "empty")
        writeFile(path, {});
    else if (setup == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("morvak.mdb")));
    else if (setup != "missing")
        testsupport::execSql(path, setup);
    // Taken after the setup and before the open, so the comparison at the end covers just what the
    // refused open did to the file.
    const QByteArray before = fileBytes(path);

    BookOpenError error;
    QVERIFY(!BookDatabase::open(path, &error));
    QCOMPARE(error.reason, reason);
    // The error carries the path with the separators of the platform, since it is meant to be
    // shown to the user.
    QCOMPARE(error.fileName, QDir::toNativeSeparators(path));
    QCOMPARE(fileBytes(path), before);
}

// SQLite by default creates a database that is not there, so a mistyped path could leave an empty
// book behind. The folder is checked as well as the path, which also covers files made beside the
// book. The null error pointer shows that a caller may decline the reason.
void BookDatabaseTest::open_missingFile_createsNothing()
{
    QVERIFY(!BookDatabase::open(bookPath(), nullptr));
    QVERIFY(!QFile::exists(bookPath()));
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void BookDatabaseTest::open_namesInAnyCase_loadsSectionsInIdOrder()
{
    const QString path = bookPath();
    testsupport::execSql(path, "CREATE TABLE TBLMAIN (id INTEGER PRIMARY KEY, BODY TEXT, "
                               "Note TEXT, PAGE INTEGER, Roman TEXT)");
    // Inserted as 30, 10, 20 and expected as 10, 20, 30, so the order of insertion cannot pass for
    // the order of IDs.
    testsupport::execSql(path, "INSERT INTO TBLMAIN VALUES (30, 'third', NULL, 9, NULL),"
                               " (10, 'first', 'a note', 3, 'Part I'),"
                               " (20, NULL, '', 4, '')");

    BookOpenError error;
    const auto db = BookDatabase::open(path, &error);
    QVERIFY2(db, qPrintable(error.reason));
    const auto& sections = db->sections();
    QCOMPARE(sections.size(), 3u);
    QCOMPARE(sections[0].id, 10);
    QCOMPARE(sections[0].body.toString(), "first");
    QCOMPARE(sections[0].note.toString(), "a note");
    QCOMPARE(sections[0].page.toLongLong(), 3);
    QCOMPARE(sections[0].roman.toString(), "Part I");
    QCOMPARE(sections[1].id, 20);
    // NULL and empty text are kept apart: section 20 has a NULL body but an empty note and an
    // empty roman, while section 30 has NULL for both of the latter. Treating them alike would
    // lose the difference between no value and an empty one.
    QVERIFY(sections[1].body.isNull());
    QVERIFY(!sections[1].note.isNull());
    QCOMPARE(sections[1].roman.toString(), "");
    QCOMPARE(sections[2].id, 30);
    QVERIFY(sections[2].note.isNull());
    QVERIFY(sections[2].roman.isNull());
}

void BookDatabaseTest::open_writableBook_isReadWrite()
{
    testsupport::writeBook(bookPath(), testsupport::simpleRows(2));
    const auto db = BookDatabase::open(bookPath(), nullptr);
    QVERIFY(db);
    QVERIFY(!db->isReadOnly());
    QCOMPARE(db->fileName(), bookPath());
}

// The checks run as an unprivileged user because permission bits do not hold back the superuser,
// under whom the book would open writable. The lambda gives back a single bool, since a QVERIFY
// inside it would return without a value.
void BookDatabaseTest::open_readOnlyFile_opensReadOnly()
{
    testsupport::writeBook(bookPath(), testsupport::simpleRows(2));
    QVERIFY(QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::ReadUser));
    testsupport::giveToUnprivilegedUser(m_dir->path());

    const QString path = bookPath();
    QVERIFY(asUnprivilegedUser([&path] {
        const auto db = BookDatabase::open(path, nullptr);
        QString reason;
        // The order matters: db is tested first, so the later terms do not reach through a null
        // pointer. A write has to fail with a reason given, not only be announced by isReadOnly.
        return db && db->isReadOnly() && db->sections().size() == 2u &&
               !db->writeNote(0, QStringLiteral("kept"), &reason) && !reason.isEmpty();
    }));
}

// Here the file keeps its own write permission and only the folder loses it. SQLite makes its
// journal beside the book, so a book in such a folder cannot be written either and has to open
// read-only.
void BookDatabaseTest::open_readOnlyFolder_opensReadOnly()
{
    testsupport::writeBook(bookPath(), testsupport::simpleRows(2));
    testsupport::giveToUnprivilegedUser(m_dir->path());
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));

    const QString path = bookPath();
    const bool readOnly = asUnprivilegedUser([&path] {
        const auto db = BookDatabase::open(path, nullptr);
        return db && db->isReadOnly();
    });
    // Comes before the QVERIFY, which leaves the test on failure: the folder would then stay
    // read-only and could not be cleared away.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(readOnly);
}

// The book file is read-only in both rows; the column decides only whether the folder is too. With
// a writable folder SQLite is able to make its log files beside the book, and with a read-only one
// it is not.
void BookDatabaseTest::open_unwritableWalBook_readsAndLeavesNothingBeside_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void BookDatabaseTest::open_unwritableWalBook_readsAndLeavesNothingBeside()
{
    QFETCH(bool, folderReadOnly);
    // More sections than the first read at open, so the rest is read on
    // connections of the worker's own.
    testsupport::writeBook(bookPath(), testsupport::simpleRows(300));
    // The journal mode is stored in the file itself, so it outlasts this connection. SQLite folds
    // the log into the book and removes it when the last connection closes, which the next check
    // confirms: the test starts with the book file alone.
    testsupport::execSql(bookPath(), QStringLiteral("PRAGMA journal_mode = WAL"));
    QVERIFY(!QFile::exists(bookPath() + "-wal"));
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(bookPath(), readable));
    // Read and enter are given to owner, group and others alike, so the book can be reached
    // whichever of these the unprivileged user counts as. The folder comes after the file, because
    // its content can no longer be counted on to be changeable afterwards.
    QVERIFY(QFile::setPermissions(m_dir->path(), readable | enterable |
                                                     (folderReadOnly ? QFile::Permissions()
                                                                     : QFile::WriteOwner)));

    const QString path = bookPath();
    const bool opened = asUnprivilegedUser([&path] {
        QString reason;
        const auto db = BookDatabase::open(path, nullptr);
        return db && db->isReadOnly() && db->sections().size() == 300 &&
               db->sections()[299].body == QStringLiteral("Section 300") &&
               !db->writeNote(0, QStringLiteral("kept"), &reason);
    });
    // Listed after the book has been closed in the lambda and before the permissions change.
    // SQLite uses a -wal and a -shm file beside a book in this mode, and neither may be left.
    const QStringList beside = QDir(m_dir->path()).entryList(QDir::Files);
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(opened);
    QCOMPARE(beside, QStringList{QStringLiteral("morvak.mdb")});
}

void BookDatabaseTest::errorMessage_namesFileThenReason()
{
    const BookOpenError error{QStringLiteral("/books/morvak.mdb"),
                              QStringLiteral("The book has no table tblMain.")};
    // The file name and the reason are parted by a blank line, written with carriage return and
    // line feed.
    QCOMPARE(error.message(), "/books/morvak.mdb\r\n\r\nThe book has no table tblMain.");
}

// 700 sections of about 400 characters, some nine to a 4 KB page of the file.
QList<testsupport::Row> BookDatabaseTest::longRows()
{
    QList<testsupport::Row> rows;
    // The page is reckoned in whole numbers, multiplying first: section 1 gets 3 + 266 / 700 = 3,
    // section 350 gets 3 + 133 = 136 and section 700 gets 3 + 266 = 269. Dividing first would give
    // 0 and put every section on page 3. Page numbers thus never fall as the IDs rise, with two or
    // three sections to a page.
    for (int id = 1; id <= 700; ++id)
        rows.append({id, QStringLiteral("Section %1 ").arg(id).repeated(40), 3 + id * 266 / 700,
                     QStringLiteral("Part"), {}});
    return rows;
}

// At about nine sections to a page of the file, the 700 sections fill nearly 80 pages. The tests
// below name pages as high as 75, so shorter or fewer rows would move their damage elsewhere or
// past the end of the file.
void BookDatabaseTest::writeLongBook(const QString& path)
{
    testsupport::writeBook(path, longRows());
}

void BookDatabaseTest::open_foreignWriteAheadLog_refusedWithEveryFileAsItWas_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("the window's open") << "window";
    QTest::newRow("a writer of notes (an import)") << "book file writable";
    QTest::newRow("a read of the whole book (an export)") << "book file";
}

// Another database's log beside the book makes it read as damaged: it is
// refused, and neither the book nor the log is changed, nor anything made
// beside them.
void BookDatabaseTest::open_foreignWriteAheadLog_refusedWithEveryFileAsItWas()
{
    QFETCH(QString, open);
    writeLongBook(bookPath());
    testsupport::writeForeignWriteAheadLog(bookPath());
    const QByteArray book = fileBytes(bookPath());
    const QByteArray log = fileBytes(bookPath() + "-wal");
    // Without this, a log that was not there would read as empty both before and after, and the
    // comparison below would pass without proving anything.
    QVERIFY(!log.isEmpty());
    // Taken with the foreign log already in place, and including hidden files, so any file added
    // or removed by the open shows up as a difference.
    const QStringList beside = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);

    BookOpenError error;
    if (open == "window") {
        QVERIFY(!BookDatabase::open(bookPath(), &error));
    } else {
        // The same refusal is asked of BookFile, which opens the book by a way of its own; its
        // second argument asks for write access and is true only for the row of the import.
        platform::BookFile file;
        QVERIFY(!file.open(bookPath(), open == "book file writable", &error));
    }
    QVERIFY(!error.reason.isEmpty());
    QCOMPARE(fileBytes(bookPath()), book);
    QCOMPARE(fileBytes(bookPath() + "-wal"), log);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), beside);
}

void BookDatabaseTest::open_halfWrittenBook_putBackAsItWasByEveryOpen_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("the window's open") << "window";
    QTest::newRow("the window's read-only open") << "window read-only";
    QTest::newRow("a read of the whole book (an export, a backup)") << "book file";
    QTest::newRow("a writer of notes (an import)") << "book file writable";
}

// A writer stopped half-way left its journal: every open reads the book as
// it was before that writer began, as SQLite puts it back.
void BookDatabaseTest::open_halfWrittenBook_putBackAsItWasByEveryOpen()
{
    QFETCH(QString, open);
    writeLongBook(bookPath());
    testsupport::writeHalfWrittenBook(bookPath(), longRows(), QStringLiteral("half-written"));
    // SQLite rolls a book back only from a journal with content; an empty one is passed over, and
    // the test would then prove nothing about putting the book back.
    QVERIFY(QFileInfo(bookPath() + "-journal").size() > 0);

    int halfWritten = 0;
    int sections = 0;
    // Takes in both window rows; the exact word then chooses between the normal and the read-only
    // mode. Even the read-only open has to show the book as it was before the stopped writer.
    if (open.startsWith("window")) {
        BookOpenError error;
        const auto db = BookDatabase::open(bookPath(), &error,
                                           open == "window" ? BookDatabase::OpenMode::Normal
                                                            : BookDatabase::OpenMode::ReadOnly);
        QVERIFY2(db, qPrintable(error.reason));
        const platform::BookIndex& index = db->index();
        sections = int(index.size());
        for (std::size_t i = 0; i < index.size(); ++i)
            halfWritten += index.note(i).toString() == "half-written";
    } else {
        platform::BookFile book;
        BookOpenError error;
        QVERIFY2(book.open(bookPath(), open == "book file writable", &error),
                 qPrintable(error.reason));
        QString reason;
        // The scan hands over one row at a time, so both numbers are gathered in the callback and
        // judged after the branches meet.
        QVERIFY2(book.scan(platform::BookFile::Rows::All,
                           [&](const platform::BookRow& row) {
                               ++sections;
                               halfWritten += row.note.toString() == "half-written";
                           },
                           &reason),
                 qPrintable(reason));
    }
    // Both numbers are needed: no half-written note among too few sections would still be a wrong
    // reading. The stored note of section 1 is then read from the file on its own, and is null as
    // in the rows the book was made from.
    QCOMPARE(sections, 700);
    QCOMPARE(halfWritten, 0);
    QVERIFY(testsupport::storedNote(bookPath(), 1).isNull());
}

void BookDatabaseTest::open_halfWrittenBookNoOneMayWrite_refusedSayingWhy_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("the window's open") << true;
    QTest::newRow("a read of the whole book") << false;
}

// In a folder no one may write, the book cannot be put back: every open
// refuses it alike, saying why, and reads nothing of the half-written book.
void BookDatabaseTest::open_halfWrittenBookNoOneMayWrite_refusedSayingWhy()
{
    QFETCH(bool, window);
    // The book lies in a folder within the temporary one, so the permissions can be taken from
    // this inner folder while the outer one stays writable.
    const QString folder = m_dir->filePath(QStringLiteral("shelf"));
    const QString path = folder + QStringLiteral("/morvak.mdb");
    QVERIFY(QDir().mkpath(folder));
    testsupport::writeHalfWrittenBook(path, longRows(), QStringLiteral("half-written"));
    QFile::remove(path + QStringLiteral(".whole"));
    // A temporary folder is made for its owner alone. Another user needs the right to pass through
    // it to reach the inner folder at all; otherwise the open would fail for that reason and not
    // for the half-written book.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    // The journal stays readable, so that what stands in the way is only that nothing may be
    // written.
    QVERIFY(QFile::setPermissions(path + "-journal", QFile::ReadOwner | QFile::ReadOther));
    const QByteArray before = fileBytes(path);
    const bool refused = testsupport::asUnprivilegedUser([&] {
        BookOpenError error;
        bool opened = false;
        if (window) {
            opened = bool(BookDatabase::open(path, &error));
        } else {
            platform::BookFile book;
            opened = book.open(path, false, &error);
        }
        // Only the beginning of the reason is compared, up to the semicolon; what follows it is
        // left open by this test.
        return !opened && error.reason.startsWith(QStringLiteral(
                              "The book was left half-written by a program that stopped while "
                              "it wrote to it;"));
    });
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(refused);
    QCOMPARE(fileBytes(path), before);
}

// Pages 1 and 2, the file's header and the table's root, are left in place in all rows, so the
// table can still be found and the harm lies further down. With copy set, page from is written
// over page to, whose own sections are then gone from the file.
void BookDatabaseTest::open_pagesOutOfPlace_shortBookIsToldNotTakenForWhole_data()
{
    QTest::addColumn<int>("from"); // 4 KB pages of the file, 1-based
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("copy"); // else swapped
    QTest::newRow("two pages far apart swapped") << 17 << 67 << false;
    QTest::newRow("a page among the first swapped with one near the end") << 4 << 75 << false;
    QTest::newRow("two pages side by side swapped") << 40 << 41 << false;
    QTest::newRow("a page copied over the next") << 30 << 31 << true;
}

// Pages of the table out of place: reading in key order then passes over
// some sections, or meets them out of order, with no error at all. The
// book opens with the sections read in order, and says how many those are.
void BookDatabaseTest::open_pagesOutOfPlace_shortBookIsToldNotTakenForWhole()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, copy);
    writeLongBook(bookPath());
    testsupport::misplacePage(bookPath(), from, to, copy);

    const auto db = BookDatabase::open(bookPath(), nullptr);
    QVERIFY(db);
    const std::size_t count = db->sectionCount();
    // Any loss is accepted here, unlike in the test of the zeroed page, since how many sections
    // are passed over depends on which pages changed places. With pages 40 and 41 swapped, for
    // instance, the sections of page 41 come first, and those of page 40 then have IDs lower than
    // the ones already read.
    QVERIFY2(count < 700, qPrintable(QString::number(count)));
    const QString report = db->damageReport();
    QVERIFY2(report.startsWith(QStringLiteral("The book file is damaged. Velmarin could read %1 "
                                              "sections of it; it could not read ")
                                   .arg(count)),
             qPrintable(report));
    // Reading meets no error in this case, so the report has to bring in the number of sections
    // counted in the file to show that some are lacking.
    QVERIFY2(report.contains(QStringLiteral("the file counts ")), qPrintable(report));
    const platform::BookIndex& index = db->index();
    // Strictly greater, not equal: a page copied over the next offers the same sections twice, and
    // a repeated ID must not enter the index. Starting at 1 gives each section one before it to
    // compare with.
    for (std::size_t i = 1; i < index.size(); ++i)
        QVERIFY(index.id(i) > index.id(i - 1));
}

void BookDatabaseTest::open_damagedPage_readsPastItAndSaysWhatIsMissing_data()
{
    QTest::addColumn<int>("page");        // the 4 KB page zeroed, 1-based; 0: the last one
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("lastSectionRead");
    QTest::addColumn<QString>("unread");  // how the report names the part not read
    // Page 2 is the table's root: nothing of the table can be reached.
    QTest::newRow("the table's root") << 2 << false << false << QString();
    QTest::newRow("among the first sections") << 4 << true << true << "the sections between p.";
    QTest::newRow("in the middle") << 45 << true << true << "the sections between p.";
    // Page 0 stands for the last page, whose number is known only once the book is written. This
    // is the one opening row in which section 700 is lost, so the gap has no section after it and
    // the report names the end of the book instead.
    QTest::newRow("the last page") << 0 << true << false << "to the end of the book";
}

// One page zeroed of the long book takes a few sections with it, and the book opens with the
// rest, saying so; a short book is never taken for the whole.
void BookDatabaseTest::open_damagedPage_readsPastItAndSaysWhatIsMissing()
{
    QFETCH(int, page);
    QFETCH(bool, opens);
    QFETCH(bool, lastSectionRead);
    QFETCH(QString, unread);
    writeLongBook(bookPath());
    QByteArray bytes = fileBytes(bookPath());
    const int pages = int(bytes.size() / 4096);
    // Makes sure that page 45 lies well within the book and is not its last page.
    QVERIFY(pages > 60);
    const int zeroed = page == 0 ? pages : page;
    // Pages count from 1 and bytes from 0: page 45 begins at 44 * 4096 = 180224. As many bytes go
    // in as come out, so the file keeps its size and the other pages their places.
    bytes.replace((zeroed - 1) * 4096, 4096, QByteArray(4096, '\0'));
    writeFile(bookPath(), bytes);

    BookOpenError error;
    const auto db = BookDatabase::open(bookPath(), &error);
    QCOMPARE(bool(db), opens);
    if (!opens) {
        QCOMPARE(error.reason, QStringLiteral("The book file is damaged."));
        return;
    }
    const std::size_t count = db->sectionCount();
    QVERIFY(db->isFullyRead());
    // A page holds some nine sections, so about 691 should remain. The upper bound shows that the
    // loss was noticed, the lower one that reading went on after the damaged page and did not stop
    // there.
    QVERIFY2(count < 700 && count > 680, qPrintable(QString::number(count)));
    QCOMPARE(db->indexOfId(700).has_value(), lastSectionRead);
    const QString report = db->damageReport();
    QVERIFY2(report.startsWith(QStringLiteral("The book file is damaged. Velmarin could read %1 "
                                              "sections of it; it could not read ")
                                   .arg(count)),
             qPrintable(report));
    QVERIFY2(report.contains(unread), qPrintable(report));
    // Every section that is in the book is in its place.
    const platform::BookIndex& index = db->index();
    for (std::size_t i = 1; i < index.size(); ++i)
        QVERIFY(index.id(i) > index.id(i - 1));
}

void BookDatabaseTest::writeNote_storesDurablyWithoutWal()
{
    testsupport::writeBook(bookPath(), testsupport::simpleRows(3));
    const auto db = BookDatabase::open(bookPath(), nullptr);
    QVERIFY(db);
    QString reason;
    // Index 1 is the section with ID 2: the call counts from 0, the IDs of these rows from 1. The
    // quotes and the signs % and _ have a meaning in SQL and must arrive in the book as plain
    // characters.
    QVERIFY2(db->writeNote(1, QStringLiteral("fasting 'and' \"prayer\" %_"), &reason),
             qPrintable(reason));

    QCOMPARE(db->sections()[1].note.toString(), "fasting 'and' \"prayer\" %_");
    // Read from the file while the book is still open, so the note must already be stored by the
    // time writeNote returns and not wait for the close. The note of section 1 shows that the
    // neighbour was left alone.
    QCOMPARE(testsupport::storedNote(bookPath(), 2).toString(), "fasting 'and' \"prayer\" %_");
    QVERIFY(testsupport::storedNote(bookPath(), 1).isNull());
    QVERIFY(!QFile::exists(bookPath() + "-wal"));
    // SQLite in its default journal mode deletes the journal when a write is complete; one left
    // behind would mean an unfinished write.
    QVERIFY(!QFile::exists(bookPath() + "-journal"));
}

void BookDatabaseTest::writeNote_nullStoresNull()
{
    auto rows = testsupport::simpleRows(1);
    rows[0].note = QStringLiteral("old");
    testsupport::writeBook(bookPath(), rows);
    const auto db = BookDatabase::open(bookPath(), nullptr);
    // A null QVariant takes the old note away and stores NULL, not empty text. The null pointer
    // for the reason is allowed here as well.
    QVERIFY(db->writeNote(0, QVariant(), nullptr));
    QVERIFY(db->sections()[0].note.isNull());
    QVERIFY(testsupport::storedNote(bookPath(), 1).isNull());
}

void BookDatabaseTest::writeNote_forcedReadOnly_failsAndLeavesFileUnchanged()
{
    testsupport::writeBook(bookPath(), testsupport::simpleRows(2));
    const QByteArray before = fileBytes(bookPath());
    // The file and folder are writable, so it is the mode asked for, and nothing else, that
    // prevents the write.
    const auto db = BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::ReadOnly);
    QVERIFY(db);
    QVERIFY(db->isReadOnly());

    QString reason;
    QVERIFY(!db->writeNote(0, QStringLiteral("new"), &reason));
    QCOMPARE(reason, "The note could not be stored: the book is open read-only.");
    QVERIFY(db->sections()[0].note.isNull());
    QCOMPARE(fileBytes(bookPath()), before);
}

void BookDatabaseTest::writeNote_deletedSection_failsAndKeepsSnapshot()
{
    testsupport::writeBook(bookPath(), testsupport::simpleRows(2));
    const auto db = BookDatabase::open(bookPath(), nullptr);
    // Deleted through another connection after the open, so the book in memory still lists two
    // sections. An UPDATE that matches no row is no error to SQLite, so the write must notice by
    // itself that nothing was stored and leave the note in memory as it was.
    testsupport::execSql(bookPath(), "DELETE FROM tblMain WHERE ID = 2");

    QString reason;
    QVERIFY(!db->writeNote(1, QStringLiteral("lost?"), &reason));
    QCOMPARE(reason, "The note could not be stored: the section is no longer in the book.");
    QVERIFY(db->sections()[1].note.isNull());
    // Index 2 is one past the last of the two sections. The successful write after it shows that
    // neither failure leaves the book unusable.
    QVERIFY(!db->writeNote(2, QStringLiteral("out of range"), &reason));
    QVERIFY(db->writeNote(0, QStringLiteral("still works"), &reason));
}

void BookDatabaseTest::writeNote_idRepeatedMeanwhile_writesNoSection()
{
    testsupport::execSql(bookPath(),
                         "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, "
                         "page INTEGER, roman TEXT); INSERT INTO tblMain VALUES "
                         "(1, 'a', NULL, 3, ''), (2, 'b', 'theirs', 3, '')");
    // Opened while ID is still the key, so the check made at opening passes; the doubled ID
    // appears only later and has to be caught by the write itself.
    const auto db = BookDatabase::open(bookPath(), nullptr);
    QVERIFY(db);
    // Another program rebuilds the table without its key and gives a second
    // section the ID 1.
    testsupport::execSql(bookPath(),
                         "ALTER TABLE tblMain RENAME TO old; CREATE TABLE tblMain (ID INTEGER, "
                         "body TEXT, note TEXT, page INTEGER, roman TEXT); INSERT INTO tblMain "
                         "SELECT * FROM old; DROP TABLE old; "
                         "UPDATE tblMain SET ID = 1 WHERE body = 'b'");

    QString reason;
    QVERIFY(!db->writeNote(0, QStringLiteral("mine"), &reason));
    QCOMPARE(reason, "The note could not be stored: more than one section of the book has the "
                     "ID 1.");
    // Gives the second section its own ID back, so that each stored note can be asked for
    // separately. Both must be as they were at the start: null for the first, and the other
    // program's text for the second.
    testsupport::execSql(bookPath(), "UPDATE tblMain SET ID = 2 WHERE body = 'b'");
    QVERIFY(testsupport::storedNote(bookPath(), 1).isNull());
    QCOMPARE(testsupport::storedNote(bookPath(), 2).toString(), "theirs");
}

// The book file can be written, its folder no longer: the journal SQLite
// writes beside the book cannot be made, and the reason names the folder.
void BookDatabaseTest::writeNote_folderMadeReadOnly_namesTheFolder()
{
    const QString folder = m_dir->filePath(QStringLiteral("shelf"));
    const QString path = folder + QStringLiteral("/morvak.mdb");
    QVERIFY(QDir().mkpath(folder));
    testsupport::writeBook(path, testsupport::simpleRows(2));
    testsupport::giveToUnprivilegedUser(folder);
    QString reason;
    const bool failedAsTold = asUnprivilegedUser([&] {
        const auto db = BookDatabase::open(path, nullptr);
        // The book must have opened writable, or the write would fail because of the read-only
        // mode and the reason under test would not come up.
        if (!db || db->isReadOnly())
            return false;
        // Taken away only after the open; done before, it would give a read-only book, as in
        // open_readOnlyFolder_opensReadOnly.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QString why;
        const bool stored = db->writeNote(0, QStringLiteral("nowhere"), &why);
        // Given back before the result is judged, so the folder can be cleared whatever the
        // outcome.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return !stored && why == QStringLiteral("The note could not be stored: the folder that "
                                                 "holds the book cannot be written.");
    });
    QVERIFY(failedAsTold);
    QVERIFY(testsupport::storedNote(path, 1).isNull());
}

void BookDatabaseTest::foldedBodies_areFoldedBodies()
{
    testsupport::writeBook(
        bookPath(), {{1, QStringLiteral("ÉTÉ Grace"), 3, {}, {}}, {2, QVariant(), 3, {}, {}}});
    const auto db = BookDatabase::open(bookPath(), nullptr);
    const platform::FoldedBodies& folded = db->foldedBodies();
    // Folding reaches beyond ASCII, É becoming é, and the result is UTF-8. A NULL body still has
    // its place as an empty text, so the indexes agree with those of the sections.
    QCOMPARE(folded.body(0), std::string_view("été grace"));
    QCOMPARE(folded.body(1), std::string_view());
    // A second call gives the same object, not a new one, so a reference taken earlier still
    // refers to the folded text in use.
    QCOMPARE(&db->foldedBodies(), &folded);
}

// Runs the tests with an event loop but no graphical interface, so no display is needed.
QTEST_GUILESS_MAIN(BookDatabaseTest)
#include "bookdatabase_test.moc"
