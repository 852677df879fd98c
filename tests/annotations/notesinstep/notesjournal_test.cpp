// SPDX-License-Identifier: GPL-3.0-or-later
// This machine's journal as files: who may read it, a record appended whole
// or not at all, the machine's id made once, a folder that goes away and
// comes back, and a note typed over another writer's kept as a conflict.

#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include "annotations/notesinstep/notesinstep.h"
#include "platform/book/bookfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace annotations;

// Works on a book of four sections and a notes folder, both in one temporary folder. The tests
// change the book by SQL, run sync() and then compare the report with the bytes in the files.
class NotesJournalTest : public QObject {
    Q_OBJECT
private slots:
    void recordLine_readsBackWhatItWrote_data();
    void recordLine_readsBackWhatItWrote();
    void damagedLine_isRefused_data();
    void damagedLine_isRefused();
    void init();
    void journal_ownersAlone_machineMadeOnce();
    void append_thatFails_leavesTheJournalAsItWas();
    void folderAway_stopsNothing_catchesUpWhenBack();
    void displacedNote_isKeptAsAConflict();

private:
    bool sync(NotesInStep& engine, SyncReport* report, QString* error = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_book;
    QString m_folder;
    // A fixed id of 16 characters, the length thisMachine() makes, for the tests that don't care
    // how an id comes about.
    ThisMachine m_machine{QStringLiteral("0123456789abcdef"), QStringLiteral("desk")};
};

void NotesJournalTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_book = m_dir->filePath(QStringLiteral("morvak.mdb"));
    m_folder = m_dir->filePath(QStringLiteral("notes"));
    // The folder must be there beforehand: a sync that finds none makes none, and would record
    // nothing.
    QDir().mkpath(m_folder);
    testsupport::writeBook(m_book, testsupport::simpleRows(4));
}

// The rows pick text that JSON has to escape or encode with care, and pages that are a number,
// negative or null.
void NotesJournalTest::recordLine_readsBackWhatItWrote_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QVariant>("page");
    QTest::newRow("plain words") << QStringLiteral("a note") << QVariant(qint64(12));
    QTest::newRow("quotes, backslashes, line breaks and tabs")
        << QStringLiteral("\"quoted\" \\ back\r\nnext\tline /") << QVariant();
    // JSON allows characters below 0x20 in a string only when escaped, and these three are 0x07,
    // 0x01 and 0x1b.
    QTest::newRow("control characters") << QString::fromUtf8("bell\x07 nul\x01 esc\x1b") << QVariant(qint64(3));
    // The face, U+1F600, takes two UTF-16 units in a QString, so an escape or conversion that
    // works unit by unit could split it.
    QTest::newRow("accents, Greek and a face beyond the first plane")
        << QString::fromUtf8("\u00e9t\u00e9 \u03bb\u03cc\u03b3\u03bf\u03c2 \U0001F600") << QVariant(qint64(-1));
    // A single space is a value of its own here and must not come back trimmed to nothing.
    QTest::newRow("the program's empty note") << QStringLiteral(" ") << QVariant();
}

// The note also goes into the section's body, so the awkward characters pass through two fields.
void NotesJournalTest::recordLine_readsBackWhatItWrote()
{
    QFETCH(QString, note);
    QFETCH(QVariant, page);
    JournalRecord written;
    written.machine = m_machine.id;
    // Too large for 32 bits, so a clock cut down on the way out or in would show.
    written.clock = 1'800'000'000'123;
    written.section = {42, page, QStringLiteral("Part \"Two\""), bodySha256(note + note), note + QStringLiteral(" body")};
    written.note = note;
    // One version of 32 bytes, the size of a SHA-256, and one empty. The empty one must come back
    // as an entry of its own, since the lists are compared whole.
    written.replaces = {QByteArray(32, 'a'), QByteArray()};
    const QByteArray line = recordLine(written);
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1); // one record, one line
    JournalRecord read;
    // The parser is given the record without its closing line break, so that is chopped off first.
    QVERIFY(parseRecordLine(QByteArrayView(line).chopped(1), &read));
    QCOMPARE(read.machine, written.machine);
    QCOMPARE(read.clock, written.clock);
    QCOMPARE(read.section.id, 42);
    // A null page converts to 0, so comparing the numbers alone could not tell it from page 0.
    QCOMPARE(read.section.page.isNull(), page.isNull());
    QCOMPARE(read.section.page.toLongLong(), page.toLongLong());
    QCOMPARE(read.section.part.toString(), written.section.part.toString());
    QCOMPARE(read.section.body, written.section.body);
    QCOMPARE(read.section.bodySha256, written.section.bodySha256);
    QCOMPARE(read.note, written.note);
    QCOMPARE(read.replaces, written.replaces);
    // Other records name a version in their replaces list, so it must come out the same for the
    // record read as for the one written.
    QCOMPARE(read.version(), written.version());
}

// The rows made from the good line change it in one place, so a refusal can be put down to that
// change. Each replace works on a copy and leaves the good line whole for the next row.
void NotesJournalTest::damagedLine_isRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray good = R"({"clock":"5","machine":"m","note":"x","replaces":[],"section":{"body_sha256":"ab","id":"1"}})";
    // An empty line tells the test to parse a good record instead and expect success. Without it,
    // a parser that refused everything would pass.
    QTest::newRow("a good line, for comparison") << QByteArray();
    // Nine bytes off the end leave the line stopping right after the opening quote of the "id"
    // key.
    QTest::newRow("cut short") << good.left(good.size() - 9);
    QTest::newRow("no machine") << QByteArray(good).replace(R"("machine":"m",)", "");
    QTest::newRow("a clock that is no number") << QByteArray(good).replace(R"("5")", R"("soon")");
    // This is the largest signed 64-bit number, so it converts without error and must be refused
    // by its size. Once accepted, it would leave no room for a later clock.
    QTest::newRow("a clock no machine reaches") << QByteArray(good).replace(R"("5")", R"("9223372036854775807")");
    QTest::newRow("a version that is no hash") << QByteArray(good).replace("[]", R"(["XYZ"])");
    QTest::newRow("a string never closed") << QByteArray(good).replace(R"("x")", R"("x)");
    QTest::newRow("something after the record") << good + " {}";
    // Slots count from 0, so slot 9 is the tenth.
    QTest::newRow("a bookmark of a tenth slot")
        << QByteArray(R"({"bookmark":{"slot":9,"text":"t"},"clock":"5","machine":"m","replaces":[]})");
    QTest::newRow("not JSON") << QByteArray("\x00\xff\xfe garbage");
}

void NotesJournalTest::damagedLine_isRefused()
{
    QFETCH(QByteArray, line);
    JournalRecord read;
    if (line.isEmpty()) {
        // The extra "later" member, with a list and an object nested in it, must be skipped over,
        // so that a record carrying members this reader doesn't know is still read.
        QVERIFY(parseRecordLine(R"({"clock":"5","machine":"m","note":"x","replaces":[],"section":{"body_sha256":"ab","id":"1"},"later":[1,{"a":null}]})", &read));
        QCOMPARE(read.note, std::optional<QString>(QStringLiteral("x")));
        return;
    }
    QVERIFY(!parseRecordLine(line, &read));
}

// Opens the book anew on each call and closes it on return, so notes stored by SQL in between are
// read from the file. If the book can't be opened it returns false and leaves error untouched;
// otherwise error is overwritten even on success.
bool NotesJournalTest::sync(NotesInStep& engine, SyncReport* report, QString* error)
{
    platform::BookFile book;
    platform::BookOpenError openError;
    if (!book.open(m_book, true, &openError))
        return false;
    QString reason;
    const bool done = engine.sync(book, storeInBookFile(book), nullptr, report, &reason);
    if (error)
        *error = reason;
    return done;
}

void NotesJournalTest::journal_ownersAlone_machineMadeOnce()
{
    // Under this mask a file asked for with mode 0666 comes out as 0644, readable by everyone. The
    // checks below therefore hold only if the code narrows the mode itself.
    const testsupport::Umask usual(022);
    const QString data = m_dir->filePath(QStringLiteral("data"));
    ThisMachine first;
    ThisMachine again;
    QString error;
    QVERIFY2(thisMachine(data, &first, &error), qPrintable(error));
    QVERIFY2(thisMachine(data, &again, &error), qPrintable(error));
    // The second call finds the data folder already filled and must read the id back instead of
    // making another.
    QCOMPARE(again.id, first.id);
    QCOMPARE(first.id.size(), 16);
    QVERIFY(testsupport::isOwnersAlone(data + QStringLiteral("/morvak/notes-machine")));
    QVERIFY(testsupport::isOwnersAlone(data + QStringLiteral("/morvak")));

    testsupport::execSql(m_book, QStringLiteral("UPDATE tblMain SET note = 'mine' WHERE ID = 1"));
    NotesInStep engine(m_folder, first, m_dir->filePath(QStringLiteral("backups")));
    SyncReport report;
    QVERIFY2(sync(engine, &report, &error), qPrintable(error));
    QCOMPARE(report.recorded, 1);
    QVERIFY(engine.journalPath().endsWith(first.journalName()));
    QVERIFY(testsupport::isOwnersAlone(engine.journalPath()));
    const QByteArray bytes = testsupport::fileBytes(engine.journalPath());
    QVERIFY(bytes.endsWith('\n'));
    QCOMPARE(bytes.count('\n'), 2); // the header and one record
    // The folders open to all, so that only the file's own mode keeps it.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
    QVERIFY(QFile::setPermissions(m_dir->path(), open) && QFile::setPermissions(m_folder, open));
    // The other user must be able to see the file first. Otherwise the failed open below could
    // come from a closed folder and would say nothing about the file's own mode.
    QVERIFY(testsupport::asUnprivilegedUser([&] {
        return QFileInfo::exists(engine.journalPath());
    }));
    QVERIFY(testsupport::asUnprivilegedUser([&] {
        return !QFile(engine.journalPath()).open(QIODevice::ReadOnly);
    }));
}

// The first sync gives the journal some content to lose, and the second is made to fail while
// adding to it.
void NotesJournalTest::append_thatFails_leavesTheJournalAsItWas()
{
    NotesInStep engine(m_folder, m_machine, m_dir->filePath(QStringLiteral("backups")));
    testsupport::execSql(m_book, QStringLiteral("UPDATE tblMain SET note = 'first' WHERE ID = 1"));
    SyncReport report;
    QVERIFY(sync(engine, &report));
    const QByteArray before = testsupport::fileBytes(engine.journalPath());
    testsupport::execSql(m_book,
                         QStringLiteral("UPDATE tblMain SET note = '%1' WHERE ID = 2").arg(QString(4000, u'w')));
    QString error;
    {
        // The limit leaves 100 bytes beyond the present size while the new note alone has 4000
        // characters, so the write can begin but not finish, and the part written has to be taken
        // back. The block ends the limit before the next sync.
        const testsupport::FileSizeLimit limit(rlim_t(before.size() + 100));
        QVERIFY(!sync(engine, &report, &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(testsupport::fileBytes(engine.journalPath()), before);
    // The note is still the book's, and the next sync takes it.
    QVERIFY2(sync(engine, &report, &error), qPrintable(error));
    // One and not two: the note of section 1 was recorded before the failure and is not written
    // again.
    QCOMPARE(report.recorded, 1);
}

void NotesJournalTest::folderAway_stopsNothing_catchesUpWhenBack()
{
    NotesInStep engine(m_folder, m_machine, m_dir->filePath(QStringLiteral("backups")));
    testsupport::execSql(m_book, QStringLiteral("UPDATE tblMain SET note = 'before' WHERE ID = 1"));
    SyncReport report;
    QVERIFY(sync(engine, &report));
    const QString away = m_dir->filePath(QStringLiteral("unplugged"));
    // Renaming takes the folder away with its journal inside, as unplugging a stick would, and
    // lets it come back unchanged.
    QVERIFY(QDir().rename(m_folder, away));
    testsupport::execSql(m_book, QStringLiteral("UPDATE tblMain SET note = 'while away' WHERE ID = 2"));
    // A missing folder is no failure: the sync returns true and says so only through folderThere.
    QVERIFY(sync(engine, &report));
    QVERIFY(!report.folderThere);
    QVERIFY(!QFileInfo::exists(m_folder)); // nothing made where the stick was
    QCOMPARE(testsupport::storedNote(m_book, 2).toString(), QStringLiteral("while away"));
    QVERIFY(QDir().rename(away, m_folder));
    QVERIFY(sync(engine, &report));
    QVERIFY(report.folderThere);
    // Only the note written while the folder was away is new; "before" is already in the journal
    // that came back.
    QCOMPARE(report.recorded, 1);
    QVERIFY(testsupport::fileBytes(engine.journalPath()).contains("while away"));
}

// "theirs" is never in the book when a sync runs, so no sync could find it there. keepDisplaced()
// is what brings it into the journal, and the sync after it reports both texts as a conflict while
// the book keeps "typed".
void NotesJournalTest::displacedNote_isKeptAsAConflict()
{
    NotesInStep engine(m_folder, m_machine, m_dir->filePath(QStringLiteral("backups")));
    testsupport::execSql(m_book, QStringLiteral("UPDATE tblMain SET note = 'seen' WHERE ID = 1"));
    SyncReport report;
    QVERIFY(sync(engine, &report));
    // Another writer stored 'theirs'; the reader's 'typed' went over it.
    testsupport::execSql(m_book, QStringLiteral("UPDATE tblMain SET note = 'typed' WHERE ID = 1"));
    // The hash is taken from the same text that is given as the body, so the two agree.
    RecordSection section{1, 3, QStringLiteral("Part A"), bodySha256(QStringLiteral("Section 1")),
                          QStringLiteral("Section 1")};
    QString error;
    QVERIFY2(engine.keepDisplaced(section, QStringLiteral("theirs"), QStringLiteral("typed"), &error),
             qPrintable(error));
    QVERIFY(sync(engine, &report));
    QCOMPARE(report.conflictCount(), 1);
    QCOMPARE(report.conflicts[0].sectionId, 1);
    QCOMPARE(report.conflicts[0].texts.size(), std::size_t(2));
    QCOMPARE(report.conflicts[0].texts.back(), std::optional<QString>(QStringLiteral("typed")));
    QCOMPARE(testsupport::storedNote(m_book, 1).toString(), QStringLiteral("typed"));
    // Nothing is left for this sync to record, as "typed" was handed to keepDisplaced() along with
    // the note it replaced.
    QCOMPARE(report.recorded, 0);
    // With the folder away the note is left to the file of replaced notes.
    QVERIFY(QDir(m_folder).removeRecursively());
    // Unlike a sync, which succeeds without the folder, this must fail and give a reason, so that
    // the caller knows the note still has to be kept elsewhere.
    QVERIFY(!engine.keepDisplaced(section, QStringLiteral("a"), QStringLiteral("b"), &error));
    QVERIFY(!error.isEmpty());
}

// No widget is used here, so the test runs without a GUI application and needs no display.
QTEST_GUILESS_MAIN(NotesJournalTest)
#include "notesjournal_test.moc"
