// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a reader's Jet book: every field as stored, the refusals, and
// the Jet file untouched.

#include "platform/jet/bookimport.h"
#include "platform/jet/isolatedjetreader.h"
#include "platform/jet/jetreader.h"
#include "platform/book/sqlite.h"
#include "tests/support/bookfixture.h"

#include "tests/support/testfiles.h"
#include "tests/support/watchingvfs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using platform::BookOpenError;
using platform::JetImport;

using testsupport::checksum;

namespace {

// The macro is joined to the slash by the compiler, so the build must define it as a quoted
// string.
QString fixture(const QString& name)
{
    return QStringLiteral(VELMARIN_JET_FIXTURES "/") + name;
}

// Copies the whole file, or its first `bytes` bytes, and makes the folders on the way. Gives the
// target path, or an empty string when either file cannot be opened. Tests that alter a Jet file
// or import it in place work on such a copy, so the fixtures stay as they are.
QString copyTo(const QString& source, const QString& target, qint64 bytes = -1)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    out.write(bytes < 0 ? in.readAll() : in.read(bytes));
    return target;
}

// Turns an expected value into the form it is compared in: null stays a null QVariant, a number
// becomes a qint64, and the rest is text. Null and the empty string thus remain different, as they
// must for a note.
QVariant jsonField(const QJsonObject& row, const char* name)
{
    const QJsonValue value = row.value(QLatin1String(name));
    if (value.isNull())
        return {};
    if (value.isDouble())
        return qint64(value.toInteger());
    return value.toString();
}

// Every row of tblMain as stored, in the order SQLite keeps them.
QList<QVariantList> storedRows(const QString& path)
{
    platform::SqliteConnection db;
    if (!db.open(path, platform::SqliteConnection::Access::ReadOnly))
        return {};
    // The columns fix the indexes the tests use: 0 is ID, 1 body, 2 note, 3 page and 4 roman. A
    // book that cannot be opened gives an empty list, so callers check the number of rows before
    // they index into it.
    platform::SqliteStatement rows(db, "SELECT ID, body, note, page, roman FROM tblMain");
    QList<QVariantList> result;
    while (rows.next())
        result.append({rows.value(0), rows.value(1), rows.value(2), rows.value(3), rows.value(4)});
    return result;
}

// Hidden entries are listed because the import's temporary books begin with a dot. Sorting by name
// lets the result be compared with a fixed list.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Writes fail with "disk full" once the files written hold more than
// `bytes` bytes.
void fillDiskAfter(qint64 bytes)
{
    // The callback keeps its own running allowance, which is why the lambda is mutable. With 20480
    // bytes and writes of 4096, five writes bring it to 0 and pass; the sixth makes it negative
    // and fails, as do those after it. The callback stays installed until WatchingVfs::remove().
    testsupport::WatchingVfs::install([allowance = bytes](int, int amount) mutable {
        allowance -= amount;
        return allowance < 0 ? SQLITE_FULL : SQLITE_OK;
    });
}

} // namespace

class JetImportTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void import_keepsEveryFieldAsStored_data();
    void import_keepsEveryFieldAsStored();
    void import_decodesCharactersOutsideTheBasicPlaneAndMatchesNamesInAnyCase();
    void count_tellsSectionsAndNotes_data();
    void count_tellsSectionsAndNotes();
    void isJetFile_readsTheFirstBytes_data();
    void isJetFile_readsTheFirstBytes();
    void badInput_isRefusedByNameAndWritesNothing_data();
    void badInput_isRefusedByNameAndWritesNothing();
    void jetAtTheBookPlace_isKeptAsideUnderTheFirstFreeName();
    void existingBook_isNeverReplaced();
    void linkAtTheBookPlace_isFollowed_data();
    void linkAtTheBookPlace_isFollowed();
    void importedBook_isTheOwnersAloneInTheFoldersItMakes();
    void unwritableFolder_isReported();
    void fullDisk_leavesNoBook();
    void stoppedImport_leavesNoBook();
    void crashWhileReading_isTheDamagedFileAndEndsOnlyTheReadingProcess();
    void killedImport_leftoverIsRemovedByTheNextOne();

private:
    // The temporary folder lasts for the whole run, while m_folder is the numbered folder inside
    // it that belongs to the current test or data row.
    QTemporaryDir m_dir;
    QString m_folder;
};

void JetImportTest::init()
{
    QVERIFY(m_dir.isValid());
    // The counter is static so that it goes on from one call to the next: the first row works in
    // folder 1, the second in folder 2, and none meets the files of another.
    static int run = 0;
    m_folder = m_dir.filePath(QString::number(++run));
    QVERIFY(QDir().mkpath(m_folder));
}

void JetImportTest::import_keepsEveryFieldAsStored_data()
{
    // Each name stands for two fixtures, the .mdb file and the .expected.json file with the values
    // it should give.
    QTest::addColumn<QString>("name");
    QTest::newRow("JET4") << "morvak-jet4";
    QTest::newRow("JET3, code page 1252") << "morvak-jet3";
    QTest::newRow("JET4 after edits: a moved and a deleted row") << "morvak-jet4-edited";
}

void JetImportTest::import_keepsEveryFieldAsStored()
{
    QFETCH(QString, name);
    // The Jet file and the book get separate folders, so that the listing of the book's folder at
    // the end shows just what the import made.
    const QString jet = copyTo(fixture(name + ".mdb"), m_folder + "/jet/" + name + ".mdb");
    const QByteArray before = checksum(jet);
    const QString book = m_folder + "/book/morvak.mdb";

    JetImport result;
    BookOpenError error;
    QVERIFY2(platform::importJetBook(jet, book, &result, &error), qPrintable(error.message()));

    QFile json(fixture(name + ".expected.json"));
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonArray expected = QJsonDocument::fromJson(json.readAll()).object()["rows"].toArray();
    const QList<QVariantList> rows = storedRows(book);
    // The sizes must agree before the loop, which takes both lists by the same index. Rows are
    // matched by position and not by ID, so a change of order fails as well.
    QCOMPARE(rows.size(), expected.size());
    qint64 notes = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject want = expected[i].toObject();
        const char* fields[] = {"ID", "body", "note", "page", "roman"};
        for (int f = 0; f < 5; ++f) {
            const QVariant wanted = jsonField(want, fields[f]);
            const QVariant got = rows[i][f];
            // The place is put into words up front because a bare failure in this double loop
            // would not tell which section or field differs.
            const QByteArray where =
                QByteArray("ID ") + QByteArray::number(want["ID"].toInt()) + " field " + fields[f];
            // Null is compared on its own first: a field that was stored as null must not come
            // back as an empty text, nor the other way round.
            QVERIFY2(got.isNull() == wanted.isNull(), where.constData());
            QVERIFY2(got == wanted, where.constData());
        }
        // The notes are counted again from the expected values. Null and empty ones are left out,
        // but a note of a single space would count.
        if (!want["note"].isNull() && !want["note"].toString().isEmpty())
            ++notes;
    }
    QCOMPARE(result.count.sections, qint64(expected.size()));
    QCOMPARE(result.count.notes, notes);
    // The book goes to a place that was free, so no Jet file had to be moved aside.
    QVERIFY(result.keptJetPath.isEmpty());
    QCOMPARE(checksum(jet), before);
    // The one entry also shows that no temporary book was left beside it.
    QCOMPARE(folderEntries(m_folder + "/book"), QStringList{"morvak.mdb"});

    // The import is a book like any other.
    BookOpenError openError;
    // Reading the rows with SQL shows just that the table is right; opening it as a book also puts
    // it through the program's own checks.
    const auto opened = platform::BookDatabase::open(book, &openError);
    QVERIFY2(opened, qPrintable(openError.message()));
    QCOMPARE(qsizetype(opened->sections().size()), expected.size());
}

void JetImportTest::import_decodesCharactersOutsideTheBasicPlaneAndMatchesNamesInAnyCase()
{
    const QString book = m_folder + "/morvak.mdb";
    BookOpenError error;
    // The result pointer may be null when the caller has no use for the counts.
    QVERIFY2(platform::importJetBook(fixture("morvak-jet4-astral.mdb"), book, nullptr, &error),
             qPrintable(error.message()));
    const QList<QVariantList> rows = storedRows(book);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0], QVariant(qint64(1)));
    // A note of one space is kept as it stands, neither trimmed nor made null.
    QCOMPARE(rows[0][2], QVariant(QStringLiteral(" ")));
    QVERIFY(rows[0][4].isNull());
    // These characters lie above U+FFFF and take two UTF-16 units each, so decoding every unit by
    // itself would spoil them.
    QCOMPARE(rows[1][1], QVariant(QStringLiteral("A star \U0001F31F in the body.")));
    QCOMPARE(rows[1][2], QVariant(QStringLiteral("A note with an emoji \U0001F600.")));
    QCOMPARE(rows[1][4], QVariant(QStringLiteral("Part \U0001D538")));
}

void JetImportTest::count_tellsSectionsAndNotes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("sections");
    QTest::addColumn<qint64>("notes");
    QTest::newRow("JET4") << "morvak-jet4.mdb" << qint64(6) << qint64(3);
    // One section fewer than in the file before the edits, so a deleted row must not be counted.
    QTest::newRow("JET4 after edits") << "morvak-jet4-edited.mdb" << qint64(5) << qint64(3);
    // Both sections have a note here, and one of the two is a single space.
    QTest::newRow("a blank note counts") << "morvak-jet4-astral.mdb" << qint64(2) << qint64(2);
}

void JetImportTest::count_tellsSectionsAndNotes()
{
    QFETCH(QString, name);
    QFETCH(qint64, sections);
    QFETCH(qint64, notes);
    platform::JetBookCount count;
    BookOpenError error;
    // Counting takes no target path; it reads the fixture where it lies.
    QVERIFY2(platform::countJetBook(fixture(name), &count, &error), qPrintable(error.message()));
    QCOMPARE(count.sections, sections);
    QCOMPARE(count.notes, notes);
}

void JetImportTest::isJetFile_readsTheFirstBytes_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("jet");
    // The lengths are given because the data starts with a zero byte, and a plain literal would
    // end there and be empty. The name begins at byte 4: 4 bytes, 15 letters and spaces, and a
    // closing zero make 20.
    QTest::newRow("Jet") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) << true;
    QTest::newRow("ACE") << QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20) << true;
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\x00", 16) << false;
    // The name is complete but starts at byte 3, so finding it somewhere near the start is not
    // enough.
    QTest::newRow("the name one byte early")
        << QByteArray("\x00\x01\x00Standard Jet DB", 18) << false;
    // These 16 bytes stop after "Standard Jet", so a match of the part that is there must not
    // count.
    QTest::newRow("cut short") << QByteArray("\x00\x01\x00\x00Standard Jet", 16) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void JetImportTest::isJetFile_readsTheFirstBytes()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, jet);
    QFile file(m_folder + "/head.mdb");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(head);
    file.close();
    QCOMPARE(platform::isJetFile(file.fileName()), jet);
    // A file that cannot be opened is answered with false, the same as one of another kind.
    QVERIFY(!platform::isJetFile(m_folder + "/missing.mdb"));
}

void JetImportTest::badInput_isRefusedByNameAndWritesNothing_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<qint64>("bytes");       // the file cut to this size; -1: whole
    QTest::addColumn<qint64>("patchOffset"); // where `patch` overwrites the file; -1: nowhere
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("reason");
    const QByteArray none;
    // Each row gives a file, a way to damage it and the exact reason expected. A file is cut,
    // patched or used whole, with -1 switching off the cut or the patch.
    QTest::newRow("no tblMain") << "broken-no-tblmain.mdb" << qint64(-1) << qint64(-1) << none
                                << "The Jet file has no table tblMain.";
    QTest::newRow("a renamed field") << "broken-renamed-field.mdb" << qint64(-1) << qint64(-1)
                                     << none << "The table tblMain has no field roman.";
    QTest::newRow("duplicate IDs") << "broken-duplicate-id.mdb" << qint64(-1) << qint64(-1) << none
                                   << "Two sections of tblMain have the ID 2.";
    QTest::newRow("a page that is not a whole number")
        << "broken-page-not-whole.mdb" << qint64(-1) << qint64(-1) << none
        << "The page of the section with ID 2 is not a whole number: \"4a\" (field page).";
    // 46 * 4096 is a page boundary, so the length alone shows nothing wrong. The loss appears when
    // the 183 rows that can be read are held against the 300 the table declares.
    QTest::newRow("truncated inside the rows")
        << "morvak-jet4-300.mdb" << qint64(46 * 4096) << qint64(-1) << none
        << "The Jet file is damaged: tblMain should hold 300 sections, but 183 could be read.";
    // 21 * 4096 - 16 is 86000, which is not a multiple of the page size of 4096, so the length
    // itself gives the damage away.
    QTest::newRow("cut inside its last page")
        << "morvak-jet4.mdb" << qint64(21 * 4096 - 16) << qint64(-1) << none
        << "The Jet file is damaged: it ends inside a page.";
    // The cut leaves pages 0 to 17. The table can still be found, but none of its rows, and this
    // has a reason of its own.
    QTest::newRow("truncated before the rows")
        << "morvak-jet4.mdb" << qint64(18 * 4096) << qint64(-1) << none
        << "No section could be read from tblMain. The Jet file may be damaged or empty.";
    QTest::newRow("only the header page")
        << "morvak-jet4.mdb" << qint64(4096) << qint64(-1) << none << "The Jet file is damaged.";
    // Page 19 holds the second half of the long note of section 5.
    QTest::newRow("a page of a long note wiped")
        << "morvak-jet4.mdb" << qint64(-1) << qint64(19 * 4096) << QByteArray(4096, '\0')
        << "The Jet file is damaged.";
    // Found by fuzzing: the table definition then gives libmdb no usage
    // map, which it reads the rows through without looking.
    QTest::newRow("no usage map, JET4 (pages 3 and 21 swapped)")
        << "damaged-no-usage-map-jet4.mdb" << qint64(-1) << qint64(-1) << none
        << "The Jet file is damaged.";
    QTest::newRow("no usage map, JET3 (page 16 copied over page 3)")
        << "damaged-no-usage-map-jet3.mdb" << qint64(-1) << qint64(-1) << none
        << "The Jet file is damaged.";
    // Offset 0x14 is 20, just behind the 20 bytes that the isJetFile cases use. The file is
    // therefore still recognised as Jet, and the refusal comes from opening it.
    QTest::newRow("a version libmdb cannot open")
        << "morvak-jet4.mdb" << qint64(-1) << qint64(0x14) << QByteArray("\x7f")
        << "The file cannot be opened as a Jet database. It may be damaged or encrypted.";
}

void JetImportTest::badInput_isRefusedByNameAndWritesNothing()
{
    QFETCH(QString, source);
    QFETCH(qint64, bytes);
    QFETCH(qint64, patchOffset);
    QFETCH(QByteArray, patch);
    QFETCH(QString, reason);
    const QString jet = copyTo(fixture(source), m_folder + "/jet/morvak.mdb", bytes);
    if (patchOffset >= 0) {
        QFile file(jet);
        // ReadWrite keeps the content, where WriteOnly alone would empty the file before the patch
        // is written. The file closes at the end of this block, so the patch is on disk before the
        // checks below read it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(patchOffset));
        QCOMPARE(file.write(patch), patch.size());
    }
    // Each damaged file must still pass as Jet, or the case would not reach the errors it is meant
    // for.
    QVERIFY(platform::isJetFile(jet));
    const QByteArray before = checksum(jet);
    const QString book = m_folder + "/book/morvak.mdb";

    platform::JetBookCount count;
    BookOpenError counted;
    // Counting and importing are both run on the same file, since they have to refuse it with the
    // same reason.
    QVERIFY(!platform::countJetBook(jet, &count, &counted));
    BookOpenError error;
    QVERIFY(!platform::importJetBook(jet, book, nullptr, &error));

    // The error names the Jet file and not the book, because the fault lies in what was read.
    QCOMPARE(error.fileName, QDir::toNativeSeparators(jet));
    QCOMPARE(error.reason, reason);
    QCOMPARE(counted.reason, reason);
    // Not even the book's folder may be there, so a refused file leaves no trace at the target.
    QVERIFY(!QFileInfo::exists(m_folder + "/book"));
    QCOMPARE(checksum(jet), before);
    // Reading must not put a lock file or any other helper file beside the Jet file.
    QCOMPARE(folderEntries(m_folder + "/jet"), QStringList{"morvak.mdb"});
}

void JetImportTest::jetAtTheBookPlace_isKeptAsideUnderTheFirstFreeName()
{
    // The Jet file lies at the very path the book is to have, so the import has to read it and
    // move it aside before the book can take its name.
    const QString book = copyTo(fixture("morvak-jet4.mdb"), m_folder + "/morvak.mdb");
    const QByteArray jetBytes = checksum(book);
    // This takes the first name the import would choose, so the search goes on to
    // morvak-jet-2.mdb.
    copyTo(fixture("morvak-jet3.mdb"), m_folder + "/morvak-jet.mdb");
    // Asking for the name does not reserve it: the import below arrives at the same one.
    QCOMPARE(platform::jetKeepName(book), m_folder + "/morvak-jet-2.mdb");

    JetImport result;
    BookOpenError error;
    QVERIFY2(platform::importJetBook(book, book, &result, &error), qPrintable(error.message()));
    QCOMPARE(result.keptJetPath, m_folder + "/morvak-jet-2.mdb");
    // The file set aside has the same bytes as before, and the other Jet file keeps its place in
    // the listing below.
    QCOMPARE(checksum(result.keptJetPath), jetBytes);
    QVERIFY(!platform::isJetFile(book));
    QCOMPARE(storedRows(book).size(), 6);
    // The outer parentheses are needed because the preprocessor would take the commas inside the
    // braces for separators between macro arguments.
    QCOMPARE(folderEntries(m_folder),
             (QStringList{"morvak-jet-2.mdb", "morvak-jet.mdb", "morvak.mdb"}));
}

void JetImportTest::linkAtTheBookPlace_isFollowed_data()
{
    QTest::addColumn<bool>("toTheJetFile"); // else to nothing yet
    QTest::newRow("a link to nothing yet") << false;
    QTest::newRow("a link to the Jet file") << true;
}

// The book goes where the link leads, as every write of the program follows
// a link, and the link stays; a Jet file is kept aside only when it stood
// at that place.
void JetImportTest::linkAtTheBookPlace_isFollowed()
{
    QFETCH(bool, toTheJetFile);
    const QString real = m_folder + "/shelf/morvak.mdb";
    QVERIFY(QDir().mkpath(m_folder + "/shelf"));
    const QString link = m_folder + "/morvak.mdb";
    QVERIFY(QFile::link(real, link));
    const QString jet = toTheJetFile ? copyTo(fixture("morvak-jet4.mdb"), real) : fixture("morvak-jet4.mdb");
    const QByteArray jetBytes = checksum(jet);

    JetImport result;
    BookOpenError error;
    QVERIFY2(platform::importJetBook(toTheJetFile ? link : jet, link, &result, &error),
             qPrintable(error.message()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(storedRows(real).size(), 6);
    if (toTheJetFile) {
        QCOMPARE(result.keptJetPath, m_folder + "/shelf/morvak-jet.mdb");
        QCOMPARE(checksum(result.keptJetPath), jetBytes);
    } else {
        QCOMPARE(result.keptJetPath, QString());
    }
    const QStringList shelf = toTheJetFile ? QStringList{"morvak-jet.mdb", "morvak.mdb"}
                                           : QStringList{"morvak.mdb"};
    QCOMPARE(folderEntries(m_folder + "/shelf"), shelf);
}

void JetImportTest::existingBook_isNeverReplaced()
{
    const QString book = m_folder + "/morvak.mdb";
    // What stands at the target is a real book this time, not a Jet file, so it is refused rather
    // than set aside.
    testsupport::writeBook(book, testsupport::simpleRows(2));
    const QByteArray before = checksum(book);
    BookOpenError error;
    QVERIFY(!platform::importJetBook(fixture("morvak-jet4.mdb"), book, nullptr, &error));
    // Here the error names the book's path, as the Jet file has no fault.
    QCOMPARE(error.fileName, QDir::toNativeSeparators(book));
    QVERIFY(error.reason.startsWith("There is already a book at this place."));
    QCOMPARE(checksum(book), before);
    QCOMPARE(folderEntries(m_folder), QStringList{"morvak.mdb"});
}

void JetImportTest::importedBook_isTheOwnersAloneInTheFoldersItMakes()
{
    // With this umask, files and folders made without a mode of their own get 0644 and 0755. The
    // stricter modes below must therefore come from the import, while the data folder, made by the
    // test, keeps its 0755.
    const testsupport::Umask umask(022);
    const QString data = m_folder + "/data";
    QVERIFY(QDir().mkpath(data));
    const QString book = data + "/share/morvak/morvak.mdb";
    BookOpenError error;
    QVERIFY2(platform::importJetBook(fixture("morvak-jet4.mdb"), book, nullptr, &error),
             qPrintable(error.message()));
    // The book holds the reader's notes.
    QCOMPARE(testsupport::fileMode(book), mode_t(0600));
    QCOMPARE(testsupport::fileMode(data + "/share"), mode_t(0700));
    QCOMPARE(testsupport::fileMode(data + "/share/morvak"), mode_t(0700));
    QCOMPARE(testsupport::fileMode(data), mode_t(0755));
}

void JetImportTest::unwritableFolder_isReported()
{
    // A folder inside a plain file can be neither made nor written, even by
    // root.
    QFile plain(m_folder + "/plain");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    BookOpenError error;
    QVERIFY(!platform::importJetBook(fixture("morvak-jet4.mdb"), plain.fileName() + "/morvak.mdb",
                                     nullptr, &error));
    QCOMPARE(error.fileName, QDir::toNativeSeparators(plain.fileName()));
    QCOMPARE(error.reason, QStringLiteral("The folder cannot be created."));

    // A folder that exists but refuses new files.
    const QString locked = m_folder + "/locked";
    const QString jet = copyTo(fixture("morvak-jet4.mdb"), m_folder + "/jet/morvak.mdb");
    QVERIFY(QDir().mkpath(locked));
    testsupport::giveToUnprivilegedUser(m_folder);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QVERIFY(testsupport::asUnprivilegedUser([&] {
        BookOpenError refused;
        return !platform::importJetBook(jet, locked + "/morvak.mdb", nullptr, &refused) &&
               refused.fileName == QDir::toNativeSeparators(locked) &&
               refused.reason == QStringLiteral("The folder cannot be written.");
    }));
    QCOMPARE(folderEntries(locked), QStringList());
}

void JetImportTest::fullDisk_leavesNoBook()
{
    const QString book = m_folder + "/morvak.mdb";
    // 20 KB is less than the finished book needs, so the writes begin well and fail on the way.
    fillDiskAfter(20 * 1024);
    BookOpenError error;
    const bool imported =
        platform::importJetBook(fixture("morvak-jet4.mdb"), book, nullptr, &error);
    // This comes before the checks because a failing QVERIFY returns from the test at once and
    // would leave the full disk in force for the tests after it.
    testsupport::WatchingVfs::remove();
    QVERIFY(!imported);
    QCOMPARE(error.fileName, QDir::toNativeSeparators(book));
    QCOMPARE(error.reason, QStringLiteral("The disk is full. Nothing was imported."));
    // The half-written book must be gone, whatever name it had at the time.
    QCOMPARE(folderEntries(m_folder), QStringList());
}

void JetImportTest::stoppedImport_leavesNoBook()
{
    // Source and target are one path again, so a stop that came too late would show as a Jet file
    // already moved aside.
    const QString book = copyTo(fixture("morvak-jet4.mdb"), m_folder + "/morvak.mdb");
    const QByteArray before = checksum(book);
    BookOpenError error;
    // The last call comes when every row has been read, before the book is
    // put in place; stopping there still leaves nothing.
    QVERIFY(!platform::importJetBook(book, book, nullptr, &error,
                                     [](qint64, qint64) { return false; }));
    // A stop is reported like a failure: the import returns false and gives this reason.
    QCOMPARE(error.reason, QStringLiteral("The import was stopped. Nothing was imported."));
    QCOMPARE(checksum(book), before);
    QCOMPARE(folderEntries(m_folder), QStringList{"morvak.mdb"});
}

void JetImportTest::crashWhileReading_isTheDamagedFileAndEndsOnlyTheReadingProcess()
{
    // The rows of this file are more than the smallest pipe holds, and
    // nothing is read from it before the crash: the reading process is
    // certainly still at work when it is made to crash, as libmdb would on
    // a file it misreads.
    platform::IsolatedJetReader reader(4096);
    QVERIFY(reader.open(fixture("morvak-jet4-300.mdb")));
    QCOMPARE(reader.declaredRows(), qint64(300));
    QVERIFY(reader.childProcess() > 0);
    QCOMPARE(::kill(reader.childProcess(), SIGSEGV), 0);
    platform::Section row;
    while (reader.next(row)) {
    }
    QVERIFY(reader.failed());
    QCOMPARE(reader.reason(), QStringLiteral("The Jet file is damaged."));
    QVERIFY(reader.rowsRead() < 300);
    QVERIFY(!reader.checkComplete());
    QCOMPARE(reader.childProcess(), 0);

    // The next file reads whole, in a process of its own.
    platform::IsolatedJetReader again;
    QVERIFY(again.open(fixture("morvak-jet4-300.mdb")));
    while (again.next(row)) {
    }
    QVERIFY(again.checkComplete());
    QCOMPARE(again.rowsRead(), qint64(300));
    QCOMPARE(row.id, qint64(300));
}

// What an import killed on the way leaves: its temporary book, unlocked.
// The next import into the folder removes it, but not the file of an
// import still running (locked) nor one just made.
void JetImportTest::killedImport_leftoverIsRemovedByTheNextOne()
{
    // Makes a leftover of one page with a modification time the given number of seconds in the
    // past.
    const auto leave = [&](const QString& name, int ageSeconds) {
        const QString path = m_folder + "/book/" + name;
        QDir().mkpath(m_folder + "/book");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'x'));
        file.close();
        // The time is set through a second opening, after the first is closed, because writing out
        // the content would set it to now again.
        QFile touched(path);
        touched.open(QIODevice::ReadWrite);
        touched.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                            QFileDevice::FileModificationTime);
        return path;
    };
    // The three files differ in age and lock: old and free, old and held, new and free. An import
    // may remove just the first.
    const QString killed = leave(".morvak-import-Ab12Cd.mdb", 3600);
    const QString running = leave(".morvak-import-Ef34Gh.mdb", 3600);
    const QString justMade = leave(".morvak-import-Ij56Kl.mdb", 0);
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    // A flock lock belongs to this one opening of the file, so another opening meets it even
    // within the same process. That lets the test stand in for an import still running. LOCK_NB
    // makes a refusal fail at once instead of waiting.
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    const QString book = m_folder + "/book/morvak.mdb";
    BookOpenError error;
    QVERIFY2(platform::importJetBook(fixture("morvak-jet4.mdb"), book, nullptr, &error),
             qPrintable(error.message()));
    ::close(held);
    // The held file and the new one remain, and the import's own temporary book has become
    // morvak.mdb.
    QCOMPARE(folderEntries(m_folder + "/book"),
             QStringList({".morvak-import-Ef34Gh.mdb", ".morvak-import-Ij56Kl.mdb", "morvak.mdb"}));
    QVERIFY(!QFileInfo::exists(killed));
    // With the lock released, the file that stood for a running import is merely old and free, so
    // it is the one removed. The new file has no lock either and is kept by its age alone.
    QCOMPARE(platform::removeStaleImports(m_folder + "/book"), 1); // the one no longer held
    QVERIFY(QFileInfo::exists(justMade));
}

// The tests need no window, so they run under a plain core application and without a display.
QTEST_GUILESS_MAIN(JetImportTest)
#include "jetimport_test.moc"
