// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"
#include "platform/book/textmatch.h"
#include "tests/support/bookfixture.h"
#include "tests/support/smallreads.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

using platform::BookDatabase;
using platform::Criterion;
using platform::RecordSet;

// Checks that a book answers the same while a background worker is still reading it as it does
// once all of it is read. A fresh 2000-section book is written before each test, and most tests
// open it with a gate's future that holds the worker back, then move and search through a record
// set. What is asserted before the gate is released must be answered without the worker; a call
// that needs the whole book has to come after the release, or it would wait for good. The last two
// tests use no gate: one searches pages in small six-section books, the other compares two ways of
// folding text.
Q_DECLARE_METATYPE(platform::Criterion)
Q_DECLARE_METATYPE(platform::RecordSet::Direction)

namespace {

// Far more sections than open reads, so most of the book is read by the
// worker; a few stand out for the finds.
QList<testsupport::Row> longBook()
{
    QList<testsupport::Row> rows;
    for (int id = 1; id <= 2000; ++id) {
        QVariant body = QStringLiteral("Section %1 of the long book").arg(id);
        QVariant roman = id <= 1000 ? QStringLiteral("Part A") : QStringLiteral("Part B");
        QVariant note;
        // Accented capitals, so that a find for the lower-case words hits here only if case
        // folding reaches beyond ASCII.
        if (id == 1500)
            body = QStringLiteral("An ÉTÉ of GRACE");
        // A null body in the middle of the book, which a body find has to get past: the last match
        // for "section 1" lies behind it, at 1999.
        if (id == 1700)
            body = QVariant();
        if (id == 1800)
            roman = QStringLiteral("Coda");
        if (id == 1900)
            note = QStringLiteral("Read at dawn");
        // The division is a whole-number one, so up to four neighbours share a page: sections 1 to
        // 3 are on page 3, 4 to 7 on page 4, and the last section is on page 503. Pages never fall
        // back in this book.
        rows.append({id, body, 3 + id / 4, roman, note});
    }
    return rows;
}

// A note box as the record set sees it.
class FakeNoteEditor : public platform::NoteEditor {
public:
    void showNote(const QString& note) override
    {
        // Showing a note replaces whatever was typed and clears the edited mark, so text that was
        // not stored before a move is lost here.
        text = note;
        edited = false;
    }
    bool isNoteEdited() const override { return edited; }
    QString editedNote() const override { return text; }
    void noteStored() override { edited = false; }
    // Stands in for the user's typing. The edited mark it sets is what tells the record set,
    // through isNoteEdited(), that there is a note to store before it leaves the section.
    void type(const QString& newText)
    {
        text = newText;
        edited = true;
    }
    QString text;
    bool edited = false;
};

// Holds the worker back until release(), which a second thread calls a
// little later, so that a call made now is certainly made while the book is
// still being read, and one that waits for the book is released.
class ReadingGate {
public:
    ReadingGate() = default;
    // Opens the gate even if a failed check ended the test early. Without this the promise would
    // be destroyed unset, and whoever waits on the future would get a broken-promise error. The
    // thread uses this object's members, so it must be joined before they go; destroying a
    // joinable thread would also end the program.
    ~ReadingGate()
    {
        releaseSoon();
        if (m_releaser.joinable())
            m_releaser.join();
    }
    std::shared_future<void> future() { return m_future; }
    void releaseSoon()
    {
        // The thread stays joinable until the destructor joins it, even after it has run, so a
        // second call does nothing. Setting the same promise twice would throw.
        if (m_releaser.joinable())
            return;
        m_releaser = std::thread([this] {
            // The pause gives the caller time to enter the call under test while the gate is still
            // closed.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_gate.set_value();
        });
    }

private:
    std::promise<void> m_gate;
    // Must be declared after m_gate, which its initialiser uses. A promise hands out its future
    // just once, so it is shared here and future() returns copies of it.
    std::shared_future<void> m_future = m_gate.get_future().share();
    std::thread m_releaser;
};

} // namespace

// Qt Test runs initTestCase() once and init() before each test function and each of its data rows,
// so no row sees a note written by another. A function ending in _data fills the table for the
// test of the same name.
class BookReadingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Points the standard paths at test locations, away from the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        testsupport::takeSmallReadsWhenAsked();
    }
    void init();

    void firstPage_servedBeforeTheRestIsRead();
    void findBeforeReadingEnds_sameRecordAsAfter_data();
    void findBeforeReadingEnds_sameRecordAsAfter();
    void bodyFindMatchingNothing_answersBeforeTheRestIsRead();
    void bodyFindHittingInTheRest_goesThereAndTheReadGoesOn();
    void bodyFind_fileOutOfReachWhileReading_answersFromTheBook();
    void utf16Book_readAndSearchedAsText();
    void noteStoredInOwnTransactionWhileReading_andKept();
    void notesInEveryRange_readAndWrittenAsTheFileHoldsThem();
    void pageSearch_pagesInAndOutOfOrder_data();
    void pageSearch_pagesInAndOutOfOrder();
    void foldedUtf8_sameAsFoldingDecodedText_data();
    void foldedUtf8_sameAsFoldingDecodedText();

private:
    QString bookPath() const { return m_dir->filePath(QStringLiteral("morvak.mdb")); }
    // Replaced by each init(). The directory before it is removed with its book when the pointer
    // lets go of it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void BookReadingTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    testsupport::writeBook(bookPath(), longBook());
}

// With the gate closed, everything up to the release has to be answered from what opening the book
// read by itself.
void BookReadingTest::firstPage_servedBeforeTheRestIsRead()
{
    ReadingGate gate;
    const auto db =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    QVERIFY(db);
    RecordSet set(db);
    QStringList page;
    // Reads sections 1 to 11 and ends on section 12, as each body is taken before the move.
    for (int i = 0; i < 11; ++i) {
        page.append(set.body());
        QVERIFY(set.moveNext());
    }
    // Bookmarks are section IDs, so this goes back to the first section, whose page is 3 + 1 / 4 =
    // 3.
    QVERIFY(set.setBookmark(1));
    QCOMPARE(set.page().toLongLong(), 3);
    QCOMPARE(set.roman(), "Part A");
    QCOMPARE(page.first(), "Section 1 of the long book");
    QCOMPARE(page.last(), "Section 11 of the long book");
    QVERIFY(!db->isFullyRead());

    // Has to come before the count, which needs the whole book and would otherwise wait for a
    // worker that nobody lets go.
    gate.releaseSoon();
    QCOMPARE(set.recordCount(), 2000);
    QVERIFY(db->isFullyRead());
}

// An expected ID of 0 stands for no match. Each find starts from section 1, where a newly opened
// record set stands.
void BookReadingTest::findBeforeReadingEnds_sameRecordAsAfter_data()
{
    QTest::addColumn<Criterion>("criterion");
    QTest::addColumn<RecordSet::Direction>("direction");
    QTest::addColumn<qint64>("expected");

    using D = RecordSet::Direction;
    QTest::newRow("body, accented, first") << Criterion::bodyContains("été of grace") << D::First
                                           << qint64(1500);
    QTest::newRow("body, last") << Criterion::bodyContains("section 1") << D::Last << qint64(1999);
    QTest::newRow("body, no match") << Criterion::bodyContains("zephyr") << D::First << qint64(0);
    // One body ends in "long book" and the next begins with "Section", so these words would be
    // found only by a search that ran across the border between two sections.
    QTest::newRow("body, only across two sections")
        << Criterion::bodyContains("long booksection") << D::First << qint64(0);
    // Section 1 holds the word too, but a search for the next match begins behind the current
    // section and so gives 2.
    QTest::newRow("body, next after one across two sections")
        << Criterion::bodyContains("book") << D::Next << qint64(2);
    // 1234 / 4 is 308, so the page is 311, which sections 1232 to 1235 share. The first match is
    // 1232 and, in the row below, the last is 1235.
    QTest::newRow("page, first") << Criterion::pageEquals(3 + 1234 / 4) << D::First
                                 << qint64(1232);
    QTest::newRow("page, last") << Criterion::pageEquals(3 + 1234 / 4) << D::Last << qint64(1235);
    QTest::newRow("page, none") << Criterion::pageEquals(100000) << D::First << qint64(0);
    QTest::newRow("id, next") << Criterion::idEquals(1234) << D::Next << qint64(1234);
    QTest::newRow("roman") << Criterion::romanEquals("CODA") << D::First << qint64(1800);
    QTest::newRow("note") << Criterion::noteContains("DAWN") << D::Next << qint64(1900);
}

// Runs the same find on two databases over the same file, one whose worker is held back when the
// find is set up and one opened without a gate, and wants the same record, body and no-match state
// from both.
void BookReadingTest::findBeforeReadingEnds_sameRecordAsAfter()
{
    QFETCH(Criterion, criterion);
    QFETCH(RecordSet::Direction, direction);
    QFETCH(qint64, expected);

    ReadingGate gate;
    const auto early =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    RecordSet before(early);
    int notices = 0;
    before.setRepositionHandler([&] { ++notices; });
    QVERIFY(!early->isFullyRead());
    // Some of these finds may need the whole book, so the gate is set to open shortly after the
    // find has begun.
    gate.releaseSoon();
    const bool foundBefore = before.find(direction, criterion);
    // One notice for each find, whether it hits or not: the rows without a match expect it as
    // well.
    QCOMPARE(notices, 1);

    const auto late = BookDatabase::open(bookPath(), nullptr);
    late->sectionCount();
    RecordSet after(late);
    const bool foundAfter = after.find(direction, criterion);

    QCOMPARE(foundBefore, expected != 0);
    QCOMPARE(foundAfter, foundBefore);
    // A find without a match leaves the record set where it stood, on section 1.
    QCOMPARE(before.id(), expected ? expected : 1);
    QCOMPARE(before.id(), after.id());
    QCOMPARE(before.body(), after.body());
    QCOMPARE(before.noMatch(), after.noMatch());
}

// The gate is never released in the test body, so a find that waited for the worker would hang
// here instead of failing a check.
void BookReadingTest::bodyFindMatchingNothing_answersBeforeTheRestIsRead()
{
    ReadingGate gate;
    const auto db =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    RecordSet set(db);
    int notices = 0;
    set.setRepositionHandler([&] { ++notices; });

    QVERIFY(!set.findFirst(Criterion::bodyContains("zephyr")));
    QVERIFY(set.noMatch());
    QVERIFY(!set.findFirst(Criterion::bodyContains("long booksection")));
    // Both finds before this one failed and left section 1 current, so the next match after it is
    // section 12.
    QVERIFY(set.findNext(Criterion::bodyContains("SECTION 12 ")));
    QCOMPARE(set.id(), 12);
    QCOMPARE(notices, 3);
    // The worker is still held back: nothing above waited for it.
    QVERIFY(!db->isFullyRead());
}



// A find that hits beyond what was read makes the hit current at once,
// with the worker still held back, and the page from it on can be shown;
// once the worker has read the book, it is the book, with the note typed
// meanwhile. The pages jump about, as a find by page must see them.
void BookReadingTest::bodyFindHittingInTheRest_goesThereAndTheReadGoesOn()
{
    QList<testsupport::Row> rows = longBook();
    // Multiplying by 37 modulo 101 scatters the pages over 3 to 103: sections 1, 2 and 3 get pages
    // 40, 77 and 13. Section 1500 gets 54, since 55500 leaves 51.
    for (testsupport::Row& row : rows)
        row.page = 3 + (row.id * 37) % 101;
    testsupport::writeBook(bookPath(), rows);
    ReadingGate gate;
    const auto db =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    RecordSet set(db);
    FakeNoteEditor editor;
    set.bindNote(&editor);

    QVERIFY(set.findFirst(Criterion::bodyContains("été of grace")));
    QCOMPARE(set.id(), 1500);
    QCOMPARE(set.page().toLongLong(), 3 + (1500 * 37) % 101);
    QCOMPARE(set.body(), "An ÉTÉ of GRACE");
    for (qint64 id = 1501; id <= 1510; ++id) {
        QVERIFY(set.moveNext());
        QCOMPARE(set.id(), id);
        QCOMPARE(set.body(), QStringLiteral("Section %1 of the long book").arg(id));
    }
    QVERIFY(set.findNext(Criterion::bodyContains("section 1600 ")));
    QCOMPARE(set.id(), 1600);
    // Goes back to a section before the earlier hits, so what lies between the opening part and a
    // hit must be reachable too.
    QVERIFY(set.findFirst(Criterion::bodyContains("section 1499 ")));
    QCOMPARE(set.id(), 1499);
    // Typed on section 1499. The move on the next line leaves that section and so has the note
    // stored, while the worker is still held back.
    editor.type(QStringLiteral("kept across the join"));
    QVERIFY(set.moveFirst());
    QVERIFY(!set.findNext(Criterion::bodyContains("zephyr")));
    // Nothing above waited for the worker.
    QVERIFY(!db->isFullyRead());

    gate.releaseSoon();
    QCOMPARE(set.recordCount(), 2000);
    const auto whole = BookDatabase::open(bookPath(), nullptr);
    RecordSet reference(whole);
    QCOMPARE(reference.recordCount(), 2000);
    // The lowest page, the page of section 1 and the highest. Page 3, for one, is on every 101st
    // section, so its first match is 101 and its last 1919.
    for (qint64 page : {3, 40, 103}) {
        for (RecordSet::Direction direction :
             {RecordSet::Direction::First, RecordSet::Direction::Last}) {
            QCOMPARE(set.find(direction, Criterion::pageEquals(page)),
                     reference.find(direction, Criterion::pageEquals(page)));
            QCOMPARE(set.id(), reference.id());
        }
    }
    // The note was typed before the worker's part was joined, so finding it shows that joining did
    // not replace it with what the worker had read.
    QVERIFY(set.findFirst(Criterion::noteContains("across the join")));
    QCOMPARE(set.id(), 1499);
    QVERIFY(set.findNext(Criterion::bodyContains("section 1501 ")));
    QCOMPARE(set.id(), 1501);
}

// The rest of the book is searched on connections of its own, which a book
// moved away after open refuses; the find then answers from the book's own
// connection, as everything else does.
void BookReadingTest::bodyFind_fileOutOfReachWhileReading_answersFromTheBook()
{
    ReadingGate gate;
    const auto db =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    RecordSet set(db);
    // Done while the gate is closed, so the file is already gone from its path when the rest of
    // the book has to be read.
    QVERIFY(QFile::rename(bookPath(), bookPath() + QStringLiteral(".moved")));
    gate.releaseSoon();

    QVERIFY(set.findFirst(Criterion::bodyContains("été of grace")));
    QCOMPARE(set.id(), 1500);
    QVERIFY(!set.findNext(Criterion::bodyContains("zephyr")));
    QVERIFY(set.noMatch());
    // The failed find leaves the earlier hit current.
    QCOMPARE(set.id(), 1500);
    QCOMPARE(set.recordCount(), 2000);
}

// SQLite may hold a file's text as UTF-16; it is read as text all the same.
void BookReadingTest::utf16Book_readAndSearchedAsText()
{
    testsupport::writeBook(bookPath(), longBook(), "UTF-16le");
    ReadingGate gate;
    const auto db =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    RecordSet set(db);
    QCOMPARE(set.body(), "Section 1 of the long book");
    QVERIFY(set.findNext(Criterion::bodyContains("SECTION 12 ")));
    QCOMPARE(set.id(), 12);
    QVERIFY(!set.findFirst(Criterion::bodyContains("zephyr")));

    gate.releaseSoon();
    QVERIFY(set.findFirst(Criterion::bodyContains("été of grace")));
    QCOMPARE(set.id(), 1500);
    QCOMPARE(set.body(), "An ÉTÉ of GRACE");
    // Section 1500 has a body of its own without these words, so the next match is the section
    // right after it.
    QVERIFY(set.findNext(Criterion::bodyContains("long book")));
    QCOMPARE(set.id(), 1501);
}

void BookReadingTest::noteStoredInOwnTransactionWhileReading_andKept()
{
    ReadingGate gate;
    const auto db =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    RecordSet set(db);
    FakeNoteEditor editor;
    set.bindNote(&editor);
    QVariant seenByHandler;
    // Reads the note from the file itself at the moment of the notice. This shows that the note is
    // stored before the record set reports its move, not merely held in memory.
    set.setRepositionHandler([&] { seenByHandler = testsupport::storedNote(bookPath(), 1); });

    editor.type(QStringLiteral("typed while the book was read"));
    QVERIFY(set.moveNext());
    QVERIFY(!db->isFullyRead());
    QCOMPARE(seenByHandler.toString(), "typed while the book was read");
    QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), "typed while the book was read");

    // The worker copied the first sections before the note was written; the
    // whole book's index still has it.
    gate.releaseSoon();
    QVERIFY(set.moveLast());
    QVERIFY(db->isFullyRead());
    QVERIFY(set.findFirst(Criterion::noteContains("while the book")));
    QCOMPARE(set.id(), 1);
    QCOMPARE(set.note().toString(), "typed while the book was read");
    // Moving to the last section showed another note in the editor, so this text can only have
    // come back through showNote().
    QCOMPARE(editor.text, "typed while the book was read");

    // A move that waits for the book stores the note first too.
    QVERIFY(set.setBookmark(1500));
    editor.type(QStringLiteral("beyond the first sections"));
    // The gate is open by now and the book read, yet the order is the same: the typed note goes to
    // the file as the section is left.
    QVERIFY(set.moveLast());
    QCOMPARE(testsupport::storedNote(bookPath(), 1500).toString(), "beyond the first sections");
}

// The index holds only the notes there are: those a find ahead of the
// worker adds, those the worker's ranges join, and notes written and
// cleared out of order meanwhile must each stay with their own section.
void BookReadingTest::notesInEveryRange_readAndWrittenAsTheFileHoldsThem()
{
    QList<testsupport::Row> rows = longBook();
    // Sections 7, 14 and so on up to 1995 get a note. Section 1900 is no multiple of 7 and keeps
    // the one it had.
    for (testsupport::Row& row : rows) {
        if (row.id % 7 == 0)
            row.note = QStringLiteral("note %1").arg(row.id);
    }
    testsupport::writeBook(bookPath(), rows);
    ReadingGate gate;
    const auto db =
        BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::Normal, gate.future());
    RecordSet set(db);
    // The hit lies far beyond the opening part, so the index must grow at least to section 1500
    // without the worker.
    QVERIFY(set.findFirst(Criterion::bodyContains("été of grace")));
    QVERIFY(!db->isFullyRead());
    const platform::BookIndex& ahead = db->readIndex();
    QVERIFY(ahead.size() >= 1500);
    // Index positions count from 0 and IDs from 1, so position i is section i + 1.
    for (std::size_t i = 0; i < ahead.size(); ++i)
        QCOMPARE(ahead.note(i), rows[qsizetype(i)].note);

    // Written from the last to the first: each lands between notes held.
    QString error;
    // Positions 1495, 1400, 700 and 0 held no note, so these are additions; position 13 is section
    // 14, whose note is replaced.
    for (std::size_t i : {1495, 1400, 700, 13, 0})
        QVERIFY2(db->writeNote(i, QStringLiteral("new %1").arg(i), &error), qPrintable(error));
    // A null value clears a note. Both positions held one, as they are sections 1400 and 7.
    for (std::size_t i : {1399, 6})
        QVERIFY2(db->writeNote(i, QVariant(), &error), qPrintable(error));
    QVERIFY2(db->writeNote(1497, QStringLiteral("replaced"), &error), qPrintable(error));

    gate.releaseSoon();
    const platform::BookIndex& read = db->index();
    // Opened after the writes, so its index shows what the file holds and is the measure for the
    // one put together in parts.
    const auto whole = BookDatabase::open(bookPath(), nullptr);
    QVERIFY(whole);
    const platform::BookIndex& reference = whole->index();
    QCOMPARE(read.size(), reference.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        QCOMPARE(read.note(i), reference.note(i));
    QCOMPARE(read.note(1497).toString(), "replaced");
    QCOMPARE(read.note(13).toString(), "new 13");
    QVERIFY(read.note(6).isNull());
    // Section 1904 is a multiple of 7 that none of the writes touched.
    QCOMPARE(read.note(1903).toString(), "note 1904");
}

void BookReadingTest::pageSearch_pagesInAndOutOfOrder_data()
{
    QTest::addColumn<QVariantList>("pages"); // of sections 1 to 6
    QTest::addColumn<QString>("moves"); // where to stand first: an ID, or "" for the first
    QTest::addColumn<qint64>("page");
    QTest::addColumn<RecordSet::Direction>("direction");
    QTest::addColumn<qint64>("expected"); // 0: no match

    using D = RecordSet::Direction;
    // Page 3 is on sections 2 and 5, with a missing page between them, and the pages fall back
    // from 5 to 3.
    const QVariantList withNull = {5, 3, QVariant(), 7, 3, 8};
    QTest::newRow("first") << withNull << "" << qint64(3) << D::First << qint64(2);
    QTest::newRow("next") << withNull << "2" << qint64(3) << D::Next << qint64(5);
    QTest::newRow("last") << withNull << "" << qint64(3) << D::Last << qint64(5);
    QTest::newRow("previous") << withNull << "6" << qint64(3) << D::Previous << qint64(5);
    QTest::newRow("previous before the first")
        << withNull << "2" << qint64(3) << D::Previous << qint64(0);
    // The current section is the one on page 5, but a search backwards does not count it.
    QTest::newRow("previous from the first, on its page")
        << withNull << "" << qint64(5) << D::Previous << qint64(0);
    QTest::newRow("page before a lower one")
        << withNull << "" << qint64(5) << D::First << qint64(1);
    // Page 4 lies between pages the book has, so a search that settled for the nearest one would
    // wrongly hit.
    QTest::newRow("no such page") << withNull << "" << qint64(4) << D::First << qint64(0);

    // Every page a whole number, still out of order.
    const QVariantList numbers = {5, 3, 6, 7, 3, 8};
    QTest::newRow("numbers, next") << numbers << "2" << qint64(3) << D::Next << qint64(5);
    QTest::newRow("numbers, last") << numbers << "" << qint64(5) << D::Last << qint64(1);
    // A page that is no number is found by no number.
    QTest::newRow("a page as text, page 0") << QVariantList{5, 3, QStringLiteral("iv"), 7, 3, 8}
                                            << "" << qint64(0) << D::First << qint64(0);

    // Pages in order, searched as runs in book order.
    const QVariantList inOrder = {3, 3, 4, 6, 6, 7};
    QTest::newRow("in order, next in the run")
        << inOrder << "1" << qint64(3) << D::Next << qint64(2);
    // Page 3 is on sections 1 and 2 only; the search must stop at the end of that run and not slip
    // into page 4.
    QTest::newRow("in order, next past the run's end")
        << inOrder << "2" << qint64(3) << D::Next << qint64(0);
    QTest::newRow("in order, previous from the first")
        << inOrder << "" << qint64(3) << D::Previous << qint64(0);
    QTest::newRow("in order, previous into the run")
        << inOrder << "6" << qint64(6) << D::Previous << qint64(5);
}

// Pages that fall back, or are missing, or are not numbers, are searched
// through the page index; pages in order as runs in book order.
void BookReadingTest::pageSearch_pagesInAndOutOfOrder()
{
    QFETCH(QVariantList, pages);
    QFETCH(QString, moves);
    QFETCH(qint64, page);
    QFETCH(RecordSet::Direction, direction);
    QFETCH(qint64, expected);

    QList<testsupport::Row> rows;
    for (int i = 0; i < pages.size(); ++i)
        rows.append({i + 1, QString(QChar(u'a' + i)), pages[i], {}, {}});
    testsupport::writeBook(bookPath(), rows);
    RecordSet set(BookDatabase::open(bookPath(), nullptr));
    // With no bookmark given the record set stays on section 1.
    if (!moves.isEmpty())
        QVERIFY(set.setBookmark(moves.toLongLong()));
    // Kept because a find without a match must leave the record set where it stood.
    const qint64 before = set.id();
    QCOMPARE(set.find(direction, Criterion::pageEquals(page)), expected != 0);
    QCOMPARE(set.id(), expected ? expected : before);
}

void BookReadingTest::foldedUtf8_sameAsFoldingDecodedText_data()
{
    // Raw bytes and not text, since some rows hold sequences that are not valid UTF-8.
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("ascii") << QByteArray("Grace AND Mercy 19 [x]");
    // The characters just before and after A to Z and a to z in ASCII. A range check that is off
    // by one would change one of them.
    QTest::newRow("ascii around the letters") << QByteArray("@AZ[`az{");
    QTest::newRow("ascii around the letters, beside others")
        << QString("@AZ[`az{ \u00C9 @AZ[`az{ @AZ[`az{").toUtf8();
    QTest::newRow("each length's first and last code point")
        << QString::fromUcs4(U"\u007F\u0080\u07FF\u0800\uFFFD\U00010000\U0010FFFF").toUtf8();
    QTest::newRow("accents") << QString("ÉCOLE Über ESPAÑA").toUtf8();
    QTest::newRow("greek") << QString("ΣΟΦΙΑ").toUtf8();
    // Under Unicode case folding the Kelvin sign shrinks from three bytes to the one-byte k, while
    // U+023A grows from two bytes to three, so the output cannot be assumed as long as the input.
    QTest::newRow("fold changes length") << QString("\u212A \u023A STRAẞE").toUtf8();
    QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U00010400x").toUtf8();
    // The literal is split because A, b and c are hex digits and would be taken into the escape
    // before them.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "Abc");
    QTest::newRow("broken sequence") << QByteArray("Ab\xC3(\xE9 C");
    QTest::newRow("encoded surrogate") << QByteArray("A\xED\xA0\x81" "B");
    QTest::newRow("overlong") << QByteArray("A\xC0\xAF" "B");
    // The first two bytes of a three-byte sequence, so a reader that trusts the lead byte would
    // run past the end.
    QTest::newRow("cut at the end") << QByteArray("AB\xE2\x82");
    // The length is given because a plain C string would end at the NUL.
    QTest::newRow("nul inside") << QByteArray("A\0B", 3);
}

void BookReadingTest::foldedUtf8_sameAsFoldingDecodedText()
{
    QFETCH(QByteArray, utf8);
    // Text already in the string must survive, as the function appends to it.
    std::string folded = "kept ";
    platform::appendFoldedUtf8(folded, std::string_view(utf8.constData(), std::size_t(utf8.size())));
    // The measure is the long way round: decode, fold, encode again. Broken input thus has to come
    // out with whatever replacements Qt's decoder makes.
    QCOMPARE(QByteArray::fromStdString(folded),
             "kept " + platform::foldCase(QString::fromUtf8(utf8)).toUtf8());
}

QTEST_GUILESS_MAIN(BookReadingTest)
#include "bookreading_test.moc"
