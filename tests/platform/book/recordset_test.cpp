// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"
#include "tests/support/bookfixture.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::BodyQuery;
using platform::BookDatabase;
using platform::Criterion;
using platform::RecordSet;

// A data column and QFETCH can carry only types known to the meta-type system, so both the
// criterion and the direction are declared.
Q_DECLARE_METATYPE(platform::Criterion)
Q_DECLARE_METATYPE(platform::RecordSet::Direction)

namespace {

// A query from "grace AND mercy OR light".
BodyQuery parseQuery(const QString& text)
{
    BodyQuery query;
    // A join belongs to the word after it, and the first word gets And. "grace AND mercy OR light"
    // becomes And grace, And mercy, Or light.
    BodyQuery::Join join = BodyQuery::Join::And;
    // The text is split at each space, so a single term cannot contain one.
    for (const QString& word : text.split(u' ')) {
        // Only the capital forms are joins. A lower-case "and" would become a term to search for.
        if (word == "AND")
            join = BodyQuery::Join::And;
        else if (word == "OR")
            join = BodyQuery::Join::Or;
        else
            query.terms.append({join, word});
    }
    return query;
}

// "B" before the first record, "E" after the last, "BE" on an empty set,
// else the current ID.
QString where(const RecordSet& set)
{
    // An empty set is at both ends at once, so the two marks are joined instead of one hiding the
    // other.
    if (set.bof() || set.eof())
        return QString(set.bof() ? "B" : "") + (set.eof() ? "E" : "");
    return QString::number(set.id());
}

// Each section carries a trap for some criterion. Section 4 has a NULL body and roman, 5 an empty
// roman, and 6 an empty note and a page that is text. "grace" is in 1, 3 and 6, and the notes with
// "fast" are in 2 and 4.
QList<testsupport::Row> findRows()
{
    return {
        {1, QStringLiteral("In the beginning was grace."), 3, QStringLiteral("Part A"), {}},
        {2, QStringLiteral("CAFÉ of light, 100% sure"), 3, QStringLiteral("Part A"),
         QStringLiteral("a note on Fasting")},
        {3, QStringLiteral("mercy and grace"), 4, QStringLiteral("part b"), {}},
        {4, QVariant(), 6, QVariant(), QStringLiteral("fast")},
        {5, QStringLiteral("the 'quoted' [text] a_b"), 6, QStringLiteral(""), {}},
        {6, QStringLiteral("grace again, and yet"), QStringLiteral("iv"), QStringLiteral("Part B"),
         QStringLiteral("")},
    };
}

} // namespace

// Drives a record set through moves, finds, bookmarks and queries, and checks where it stands and
// what its handler is told. A test writes its own book through openBook() and starts on the first
// record. Handlers are mostly set after the opening steps, so that they count only the operation
// under test.
class RecordSetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void moves_followCursorModel_data();
    void moves_followCursorModel();
    void fields_byNameIgnoringCase();
    void recordCount_countsSet();

    void find_eachCriterionAndDirection_data();
    void find_eachCriterionAndDirection();
    void find_noMatch_keepsRecordAndNotifiesOnce();
    void noMatch_lastsUntilNextFind();
    void notifyingFailedFind_falseInNestedNotifications();

    void everyReposition_notifiesInsideTheCall_data();
    void everyReposition_notifiesInsideTheCall();
    void handlerMovesInside_likeComposition();
    void handlerRefreshesEmptyQuery_wholeBookBack();

    void bookmarks_returnToRecord();
    void bookmarkOutsideQuery_refusedWithoutMove();

    void query_andBindsTighterThanOr_data();
    void query_andBindsTighterThanOr();
    void querySource_takesEffectAtRefresh();

private:
    std::shared_ptr<BookDatabase> openBook(const QList<testsupport::Row>& rows);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each data row, so openBook() finds an empty directory although it uses the same file
// name each time.
void RecordSetTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes the rows as a new book and opens it. It stops the whole run on failure, because QVERIFY
// would return without a value and this function has to give one.
std::shared_ptr<BookDatabase> RecordSetTest::openBook(const QList<testsupport::Row>& rows)
{
    const QString path = m_dir->filePath(QStringLiteral("morvak.mdb"));
    testsupport::writeBook(path, rows);
    platform::BookOpenError error;
    auto db = BookDatabase::open(path, &error);
    if (!db)
        qFatal("fixture book did not open: %s", qPrintable(error.message()));
    return db;
}

void RecordSetTest::moves_followCursorModel_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("moves"); // F first, N next, P previous, L last
    QTest::addColumn<QString>("places");

    // With no record to stand on, each move leaves the set at both ends.
    QTest::newRow("empty set") << 0 << "FNPLNP"
                               << "BE BE BE BE BE BE";
    // The second N stays after the end and the next P comes back to 1. Another P goes before the
    // start, where the last P stays until L returns to the record.
    QTest::newRow("one record") << 1 << "FNNPPPL"
                                << "1 E E 1 B B 1";
    QTest::newRow("many records") << 4 << "FNNNNPLPPPP"
                                  << "1 2 3 4 E 4 4 3 2 1 B";
    // From the end P reaches the last record, not the one before it, and from the start N reaches
    // the first.
    QTest::newRow("from BOF and EOF") << 3 << "LNPFPN"
                                      << "3 E 3 1 B 1";
}

void RecordSetTest::moves_followCursorModel()
{
    QFETCH(int, count);
    QFETCH(QString, moves);
    QFETCH(QString, places);

    RecordSet set(openBook(testsupport::simpleRows(count)));
    // A set stands on its first record as soon as it is made, before any move.
    QCOMPARE(where(set), count ? "1" : "BE");
    QStringList seen;
    for (QChar move : moves) {
        bool moved = false;
        switch (move.unicode()) {
        case 'F': moved = set.moveFirst(); break;
        case 'N': moved = set.moveNext(); break;
        case 'P': moved = set.movePrevious(); break;
        case 'L': moved = set.moveLast(); break;
        }
        // The result says that the move was carried out, not that it reached a record. It is true
        // at both ends and on an empty set.
        QVERIFY(moved);
        seen.append(where(set));
    }
    QCOMPARE(seen.join(' '), places);
}

void RecordSetTest::fields_byNameIgnoringCase()
{
    RecordSet set(openBook(findRows()));
    QVERIFY(set.setBookmark(2));
    // The names are written in mixed case on purpose; "id", "BODY" and "PaGe" must all find their
    // field.
    QCOMPARE(set.field(u"id").toLongLong(), 2);
    QCOMPARE(set.field(u"BODY").toString(), "CAFÉ of light, 100% sure");
    QCOMPARE(set.field(u"Note").toString(), "a note on Fasting");
    QCOMPARE(set.field(u"PaGe").toLongLong(), 3);
    QCOMPARE(set.field(u"ROMAN").toString(), "Part A");
    // A name that is no field gives null and not an error.
    QVERIFY(set.field(u"title").isNull());

    QVERIFY(set.setBookmark(4));
    // field() keeps NULL as it is, while body() and roman() turn it into empty text. Code that has
    // to tell the two apart must use field().
    QVERIFY(set.field(u"body").isNull());
    QCOMPARE(set.body(), "");
    QVERIFY(set.field(u"roman").isNull());
    QCOMPARE(set.roman(), "");

    // Steps past the last record, where there is no current section: fields are null, and the ID
    // and bookmark are 0.
    set.moveLast();
    set.moveNext();
    QVERIFY(set.field(u"id").isNull());
    QCOMPARE(set.id(), 0);
    QCOMPARE(set.bookmark(), 0);
}

void RecordSetTest::recordCount_countsSet()
{
    RecordSet set(openBook(findRows()));
    QCOMPARE(set.recordCount(), 6);
    set.setQuerySource(parseQuery("grace"));
    set.refresh();
    // "grace" is in sections 1, 3 and 6. The count is that of the query, not of the book.
    QCOMPARE(set.recordCount(), 3);
    set.setQuerySource(parseQuery("nowhere"));
    set.refresh();
    QCOMPARE(set.recordCount(), 0);
}

// Each row runs on the whole table and again on the query "grace OR quoted",
// which holds sections 1, 3, 5 and 6: `inQuery` is what it finds there, or
// NotInQuery for a row that starts on a section the query leaves out.
constexpr qint64 NotInQuery = -1;

// Below, "from" is the record the search starts on, and a failed search must leave the set there.
// Each row names the section expected in the whole table, then in the query.
void RecordSetTest::find_eachCriterionAndDirection_data()
{
    QTest::addColumn<Criterion>("criterion");
    QTest::addColumn<RecordSet::Direction>("direction");
    // The numbers in the rows need their LL suffix, since a plain int does not match a qint64
    // column and Qt Test stops on the difference.
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("found"); // 0: no match
    QTest::addColumn<qint64>("inQuery");

    using D = RecordSet::Direction;
    const Criterion grace = Criterion::bodyContains("GRACE");
    // First ignores the current record: from 6 it still finds 1.
    QTest::newRow("body first") << grace << D::First << 6LL << 1LL << 1LL;
    QTest::newRow("body next") << grace << D::Next << 1LL << 3LL << 3LL;
    // Section 3 matches as well, but Next begins after the current record. Otherwise repeated
    // searches would stay on one spot.
    QTest::newRow("body next skips current") << grace << D::Next << 3LL << 6LL << 6LL;
    // A search does not go round to the start again, or it would find 1 here.
    QTest::newRow("body next after last match") << grace << D::Next << 6LL << 0LL << 0LL;
    QTest::newRow("body previous") << grace << D::Previous << 6LL << 3LL << 3LL;
    QTest::newRow("body previous before first match") << grace << D::Previous << 1LL << 0LL << 0LL;
    QTest::newRow("body last") << grace << D::Last << 1LL << 6LL << 6LL;
    // Ignoring case has to work for É and é too, not only for plain Latin letters. Section 2 is
    // left out of the query, so nothing is found there.
    QTest::newRow("body accented")
        << Criterion::bodyContains("café") << D::First << 1LL << 2LL << 0LL;
    QTest::newRow("body percent literal")
        << Criterion::bodyContains("0% s") << D::First << 1LL << 2LL << 0LL;
    // Read as a pattern, this would match "light, 100% sure" in section 2.
    QTest::newRow("body percent not a pattern")
        << Criterion::bodyContains("light%sure") << D::First << 1LL << 0LL << 0LL;
    QTest::newRow("body quotes and brackets")
        << Criterion::bodyContains("'quoted' [text] a_b") << D::First << 1LL << 5LL << 5LL;
    // As a pattern, "a_" would also match "ac" in "grace", and the last match would be 6 and not
    // 5.
    QTest::newRow("body underscore not a pattern")
        << Criterion::bodyContains("a_") << D::Last << 1LL << 5LL << 5LL;
    // Empty text is in each body that has text. Going back from 5, the search passes 4, whose body
    // is NULL, and stops at 3.
    QTest::newRow("body null never matches")
        << Criterion::bodyContains("") << D::Previous << 5LL << 3LL << 3LL;
    // "grac|e" ends section 3 and "t|he" begins section 5: the first "et"
    // runs across the two and is in neither; section 6 holds one.
    QTest::newRow("body after one across two sections")
        << Criterion::bodyContains("ET") << D::First << 1LL << 6LL << 6LL;

    // Sections 4 and 5 are both on page 6. The query leaves out 4, so there the first match is 5.
    QTest::newRow("page first") << Criterion::pageEquals(6) << D::First << 1LL << 4LL << 5LL;
    QTest::newRow("page last") << Criterion::pageEquals(6) << D::Last << 1LL << 5LL << 5LL;
    QTest::newRow("page next") << Criterion::pageEquals(3) << D::Next << 1LL << 2LL << 0LL;
    QTest::newRow("page previous") << Criterion::pageEquals(6) << D::Previous << 6LL << 5LL << 5LL;
    // Section 2 is not in the query, so the search could not start there and the second half is
    // skipped.
    QTest::newRow("page missing") << Criterion::pageEquals(5) << D::First << 2LL << 0LL
                                  << NotInQuery;
    // Section 6 has the page "iv". A plain conversion to a number would make it 0 and find it
    // here.
    QTest::newRow("page as text is no number")
        << Criterion::pageEquals(0) << D::First << 1LL << 0LL << 0LL;

    QTest::newRow("id first") << Criterion::idEquals(5) << D::First << 1LL << 5LL << 5LL;
    QTest::newRow("id next") << Criterion::idEquals(5) << D::Next << 3LL << 5LL << 5LL;
    // Section 5 exists, but it lies after 3, and a search backwards does not look there.
    QTest::newRow("id previous behind")
        << Criterion::idEquals(5) << D::Previous << 3LL << 0LL << 0LL;
    QTest::newRow("id missing") << Criterion::idEquals(99) << D::Last << 3LL << 0LL << 0LL;

    QTest::newRow("roman ignores case")
        << Criterion::romanEquals("PART B") << D::First << 1LL << 3LL << 3LL;
    QTest::newRow("roman last") << Criterion::romanEquals("part b") << D::Last << 1LL << 6LL << 6LL;
    // "Part" only begins the values "Part A" and "Part B", and a roman must be equal as a whole.
    QTest::newRow("roman is whole value")
        << Criterion::romanEquals("Part") << D::First << 1LL << 0LL << 0LL;
    // Section 4 comes first but its roman is NULL, which does not equal empty text. Section 5 has
    // the empty value.
    QTest::newRow("roman empty is not null")
        << Criterion::romanEquals("") << D::First << 1LL << 5LL << 5LL;

    // Matches inside a word and in another case: "FAST" is found in "Fasting".
    QTest::newRow("note first ignores case")
        << Criterion::noteContains("FAST") << D::First << 6LL << 2LL << 0LL;
    QTest::newRow("note next") << Criterion::noteContains("fast") << D::Next << 2LL << 4LL
                               << NotInQuery;
    QTest::newRow("note previous")
        << Criterion::noteContains("fast") << D::Previous << 4LL << 2LL << NotInQuery;
    // Sections 5, 3 and 1 have no note; section 6's is empty.
    QTest::newRow("note empty text skips null")
        << Criterion::noteContains("") << D::Previous << 6LL << 4LL << 0LL;
    QTest::newRow("note missing") << Criterion::noteContains("feast") << D::First << 1LL << 0LL
                                  << 0LL;
}

void RecordSetTest::find_eachCriterionAndDirection()
{
    QFETCH(Criterion, criterion);
    QFETCH(RecordSet::Direction, direction);
    QFETCH(qint64, from);
    QFETCH(qint64, found);
    QFETCH(qint64, inQuery);

    RecordSet table(openBook(findRows()));
    QVERIFY(table.setBookmark(from));
    QCOMPARE(table.find(direction, criterion), found != 0);
    QCOMPARE(table.noMatch(), found == 0);
    // A failed find leaves the record as it was, so the place to expect is then the start.
    QCOMPARE(table.id(), found ? found : from);

    if (inQuery == NotInQuery)
        return;
    // A second set on the same open book, with a source and a place of its own.
    RecordSet query(table.database());
    query.setQuerySource(parseQuery("grace OR quoted"));
    query.refresh();
    // Confirms that the query holds 1, 3, 5 and 6, on which the last column of the table rests.
    QCOMPARE(query.recordCount(), 4);
    QVERIFY(query.setBookmark(from));
    QCOMPARE(query.find(direction, criterion), inQuery != 0);
    QCOMPARE(query.noMatch(), inQuery == 0);
    QCOMPARE(query.id(), inQuery ? inQuery : from);
}

void RecordSetTest::find_noMatch_keepsRecordAndNotifiesOnce()
{
    RecordSet set(openBook(findRows()));
    QVERIFY(set.setBookmark(3));
    // For each notice: the current ID, noMatch() and notifyingFailedFind(), all read while the
    // handler runs.
    QList<std::tuple<qint64, bool, bool>> notices;
    set.setRepositionHandler([&] {
        notices.append({set.id(), set.noMatch(), set.notifyingFailedFind()});
    });

    QVERIFY(!set.findNext(Criterion::bodyContains("nowhere")));
    QCOMPARE(notices.size(), 1);
    // The set stays on 3, and the failure is already known when the handler is called, so a
    // handler can tell it from a real move.
    QCOMPARE(notices[0], std::make_tuple(3LL, true, true));
    QCOMPARE(set.id(), 3);
    // This flag lasts only as long as the notification, unlike noMatch(), which stays.
    QVERIFY(!set.notifyingFailedFind());
}

void RecordSetTest::noMatch_lastsUntilNextFind()
{
    RecordSet set(openBook(findRows()));
    QVERIFY(!set.findFirst(Criterion::idEquals(42)));
    QVERIFY(set.noMatch());

    QList<bool> failedFindSeen;
    // Set after the failed find, so the list holds only the three operations that follow.
    set.setRepositionHandler([&] { failedFindSeen.append(set.notifyingFailedFind()); });
    set.moveNext();
    QVERIFY(set.setBookmark(5));
    set.refresh();
    // The move, the bookmark and the refresh all succeeded, yet none of them clears the result of
    // the last find.
    QVERIFY(set.noMatch());
    // noMatch() was true in all three notices, so it cannot tell a handler that the notice comes
    // from a failed find. The second flag can.
    QCOMPARE(failedFindSeen, QList<bool>({false, false, false}));

    QVERIFY(set.findFirst(Criterion::idEquals(4)));
    QVERIFY(!set.noMatch());
}

void RecordSetTest::notifyingFailedFind_falseInNestedNotifications()
{
    RecordSet set(openBook(findRows()));
    QStringList log;
    int depth = 0;
    // Moves inside its own notification. The depth lets only the outermost call do so; without it
    // each move would call the handler again without end.
    set.setRepositionHandler([&] {
        log.append(QStringLiteral("%1:%2").arg(depth).arg(set.notifyingFailedFind()));
        if (depth == 0) {
            ++depth;
            set.moveNext();
            set.movePrevious();
            --depth;
            // The nested moves turned the flag off for their own notices, and it must be back for
            // the rest of the outer one.
            log.append(QStringLiteral("back:%1").arg(set.notifyingFailedFind()));
        }
    });
    QVERIFY(!set.findFirst(Criterion::noteContains("nothing")));
    // The failed find gives "0:1", the two moves inside it "1:0" each, and after them the outer
    // notice sees its flag again.
    QCOMPARE(log, QStringList({"0:1", "1:0", "1:0", "back:1"}));
}

void RecordSetTest::everyReposition_notifiesInsideTheCall_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* op : {"moveFirst", "moveNext", "movePrevious", "moveLast", "setBookmark",
                           "refresh", "find", "failed find", "move at EOF"})
        QTest::newRow(op) << op;
}

void RecordSetTest::everyReposition_notifiesInsideTheCall()
{
    QFETCH(QString, operation);
    RecordSet set(openBook(findRows()));
    QVERIFY(set.setBookmark(3));
    // Goes to the end before the handler is set, so these two moves are not counted.
    if (operation == "move at EOF") {
        set.moveLast();
        set.moveNext();
    }
    int notices = 0;
    set.setRepositionHandler([&] { ++notices; });

    if (operation == "moveFirst")
        set.moveFirst();
    else if (operation == "moveNext")
        set.moveNext();
    else if (operation == "movePrevious")
        set.movePrevious();
    else if (operation == "moveLast")
        set.moveLast();
    else if (operation == "setBookmark")
        set.setBookmark(5);
    else if (operation == "refresh")
        set.refresh();
    else if (operation == "find")
        set.findNext(Criterion::bodyContains("grace"));
    else if (operation == "failed find")
        set.findNext(Criterion::bodyContains("zzz"));
    else if (operation == "move at EOF")
        set.moveNext();
    // Read straight after the call with no event loop in between, so the notice came from inside
    // it. A move at EOF that changes nothing and a failed find notify once as well.
    QCOMPARE(notices, 1);
}

void RecordSetTest::handlerMovesInside_likeComposition()
{
    // The page composition walks on from the current record and comes back
    // to it from inside the notification.
    RecordSet set(openBook(testsupport::simpleRows(5)));
    bool composing = false;
    QStringList pages;
    set.setRepositionHandler([&] {
        // The moves and the bookmark below notify too. They must not start another page.
        if (composing)
            return;
        composing = true;
        const RecordSet::Bookmark first = set.bookmark();
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids.append(QString::number(set.id()));
            set.moveNext();
            // The walk ran out of records, so it steps back onto the last one and ends the page
            // early. From 5 it collects only "5".
            if (set.eof()) {
                set.movePrevious();
                break;
            }
        }
        // Returns to the start while composing is still true. With the flag cleared first, the
        // notice from this bookmark would begin a new page.
        set.setBookmark(first);
        composing = false;
        pages.append(ids.join(','));
    });

    set.moveFirst();
    set.moveNext();
    set.moveLast();
    // One page for each outer move, starting on 1, 2 and 5. The second starts on 2 only because
    // the first walk came back to 1.
    QCOMPARE(pages, QStringList({"1,2,3", "2,3,4", "5"}));
    QCOMPARE(set.id(), 5);
}

void RecordSetTest::handlerRefreshesEmptyQuery_wholeBookBack()
{
    RecordSet set(openBook(findRows()));
    int notices = 0;
    set.setRepositionHandler([&] {
        ++notices;
        // Only an empty set is at both ends. After the switch to the table this is false, which
        // ends the nesting.
        if (set.bof() && set.eof()) {
            set.setTableSource();
            set.refresh();
        }
    });
    set.setQuerySource(parseQuery("nowhere AND nothing"));
    set.refresh();
    // The first notice is for the empty query, the second for the refresh made inside it. When the
    // outer refresh returns, it must leave the whole book in place.
    QCOMPARE(notices, 2);
    QVERIFY(set.isTableSource());
    QCOMPARE(set.recordCount(), 6);
    QCOMPARE(set.id(), 1);
}

void RecordSetTest::bookmarks_returnToRecord()
{
    RecordSet set(openBook(findRows()));
    set.moveNext();
    set.moveNext();
    const RecordSet::Bookmark saved = set.bookmark();
    // A bookmark is the ID of its section, which is why the other tests can pass plain IDs.
    QCOMPARE(saved, 3);
    set.moveLast();
    QVERIFY(set.setBookmark(saved));
    QCOMPARE(set.id(), 3);
    set.moveNext();
    QCOMPARE(set.id(), 4);
}

void RecordSetTest::bookmarkOutsideQuery_refusedWithoutMove()
{
    RecordSet set(openBook(findRows()));
    set.setQuerySource(parseQuery("grace"));
    set.refresh();
    set.moveLast();
    int notices = 0;
    set.setRepositionHandler([&] { ++notices; });
    // Section 2 is in the book but not in the query, and 99 is in neither. Both are refused alike,
    // without a notice and without leaving 6.
    QVERIFY(!set.setBookmark(2));
    QVERIFY(!set.setBookmark(99));
    QCOMPARE(set.id(), 6);
    QCOMPARE(notices, 0);
    QVERIFY(set.setBookmark(3));
    QCOMPARE(set.id(), 3);
}

void RecordSetTest::query_andBindsTighterThanOr_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("ids");

    QTest::newRow("grace AND mercy OR light") << "grace AND mercy OR light"
                                              << "1 3 4";
    // Read from left to right, this would be (light OR grace) AND mercy and would lose section 4,
    // which has only "light".
    QTest::newRow("light OR grace AND mercy") << "light OR grace AND mercy"
                                              << "1 3 4";
    // Section 5 has only {P} and is found by it alone. Grouped from the left, {R} would be
    // required as well and only 6 would remain.
    QTest::newRow("P OR Q AND R") << "{P} OR {Q} AND {R}"
                                  << "5 6";
    // If OR went first, {P} would be needed in each match and neither 6 nor 7 would be found.
    QTest::newRow("P AND Q OR R") << "{P} AND {Q} OR {R}"
                                  << "6 7";
    QTest::newRow("single text ignores case") << "GRACE"
                                              << "1 2 3";
    QTest::newRow("nothing matches") << "grace AND light"
                                     << "";
    // Three groups: a, b and c are in section 8, d and e in none, f and g in 9. A group without a
    // match does not harm the others.
    QTest::newRow("seven texts") << "{a} AND {b} AND {c} OR {d} AND {e} OR {f} AND {g}"
                                 << "8 9";
    // Section 11 has "1000" and "axb", which both terms would match if % and _ were wildcards.
    QTest::newRow("pattern characters literal") << "100% OR a_b"
                                                << "10";
}

void RecordSetTest::query_andBindsTighterThanOr()
{
    QFETCH(QString, query);
    QFETCH(QString, ids);
    RecordSet set(openBook({
        {1, QStringLiteral("grace and mercy"), 3, {}, {}},
        {2, QStringLiteral("Grace alone"), 3, {}, {}},
        {3, QStringLiteral("MERCY, GRACE"), 3, {}, {}},
        {4, QStringLiteral("the light"), 3, {}, {}},
        {5, QStringLiteral("{p} only"), 3, {}, {}},
        {6, QStringLiteral("{Q} with {R}"), 3, {}, {}},
        {7, QStringLiteral("{R} only"), 3, {}, {}},
        {8, QStringLiteral("{a}{b}{c}"), 3, {}, {}},
        {9, QStringLiteral("{f}{g}"), 3, {}, {}},
        {10, QStringLiteral("100% sure"), 3, {}, {}},
        {11, QStringLiteral("1000 sure, axb"), 3, {}, {}},
    }));
    set.setQuerySource(parseQuery(query));
    set.refresh();
    QStringList found;
    // On an empty set moveFirst() already leaves the set at EOF, so the loop does not run and the
    // list stays empty.
    for (set.moveFirst(); !set.eof(); set.moveNext())
        found.append(QString::number(set.id()));
    QCOMPARE(found.join(' '), ids);
    // The count must agree with the records a walk really meets.
    QCOMPARE(set.recordCount(), int(found.size()));
}

void RecordSetTest::querySource_takesEffectAtRefresh()
{
    RecordSet set(openBook(findRows()));
    set.setQuerySource(parseQuery("grace"));
    // The new source is named at once, but the records stay those of the whole book until the
    // refresh: six before it, three after.
    QVERIFY(!set.isTableSource());
    QCOMPARE(set.recordCount(), 6);
    set.refresh();
    QCOMPARE(set.recordCount(), 3);
    QCOMPARE(set.id(), 1);
    // Going back to the table works the same way and also needs its refresh.
    set.setTableSource();
    set.refresh();
    QCOMPARE(set.recordCount(), 6);
}

QTEST_GUILESS_MAIN(RecordSetTest)
#include "recordset_test.moc"
