// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingview.h"

#include "tests/support/bookfixture.h"

#include <QTemporaryDir>

using testsupport::Row;

namespace {

// Runs the page navigator over a small book written again before each test, and checks the current
// section, the text in the page box, the messages and the page-search flags. ReadingView::open()
// installs the reposition handler, so moves on the record set or the data control reach
// navigator.onReposition(), which has the page composed. Page changes are asked of the navigator
// directly. The message texts are compared whole, so a change of wording has to be made here too.
const QString NoMoreText = QStringLiteral("No more text found with your attributes.");
const QString EmptyResult = QStringLiteral(
    "There were no paragraphs with the text you chose. Try other text, or less text.");
const QString UnQueryFirst = QStringLiteral(
    "Please press the UnQuery button to return all the paragraphs back before using this tool.");

// Sections begin on pages 3, 3, 5, 10 (a long section covering 10 to 29),
// 30 and 269.
QList<Row> pagedBook()
{
    // The gaps between the pages carry the search cases: page 4 falls through to 5, page 20 to 30,
    // and after 30 the next section is far off at 269.
    return {
        {1, QStringLiteral("one"), 3, QStringLiteral("Part A"), {}},
        {2, QStringLiteral("two"), 3, QStringLiteral("Part A"), {}},
        {3, QStringLiteral("three"), 5, QStringLiteral("Part A"), {}},
        {4, QStringLiteral("four, a long one"), 10, QStringLiteral("Part B"), {}},
        {5, QStringLiteral("five"), 30, QStringLiteral("Part B"), {}},
        {6, QStringLiteral("six"), 269, QStringLiteral("Part C"), {}},
    };
}

} // namespace

class PageNavigatorTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The directory lives as long as the test object, so the path stays the same and the book
        // is written over before each test. When init() fails, Qt Test skips the test function.
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("morvak.mdb"));
        testsupport::writeBook(m_path, pagedBook());
    }

    void pageSearch_data();
    void pageSearch();
    void pageSearchThatFindsNothing_keepsThePageSilently();
    void pageChangeInQueryMode_isRefused();
    void pageChangeBeforeTheBookIsOpen_doesNothing();
    void failedFindOutsideAPageSearch_isReportedAndRecomposed();
    void emptyRecordSet_putsTheWholeBookBack();
    void emptyBook_showsNothingAndTellsNothing();
    void dataControlSteps_keepTheEndsCurrent();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void PageNavigatorTest::pageSearch_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("expectedId");
    QTest::newRow("first section of the page") << 3 << qint64(1);
    QTest::newRow("page with one section") << 5 << qint64(3);
    QTest::newRow("page without a section goes to the next") << 4 << qint64(3);
    // From 20 the next beginning is page 30, exactly ten on, and it is still found. Compare page
    // 31 further down, where nothing begins up to 41 and the search fails.
    QTest::newRow("inside a long section, ten pages on") << 20 << qint64(5);
    QTest::newRow("the last page") << 269 << qint64(6);
}

void PageNavigatorTest::pageSearch()
{
    QFETCH(int, page);
    QFETCH(qint64, expectedId);
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    // With section 6 as the starting point, a search that does not move fails in every row but the
    // last, and the other wanted sections lie before the current one.
    view.records().moveLast();
    view.navigator.changePage(page);
    QCOMPARE(view.records().id(), expectedId);
    // With one paragraph to a page the box holds a body and two line breaks. Three characters are
    // compared because the shortest bodies have no more.
    QCOMPARE(view.txtMain.text().left(3), view.records().body().left(3));
    QVERIFY(view.messages().isEmpty());
    QVERIFY(!view.flags.PageSearchActive);
}

void PageNavigatorTest::pageSearchThatFindsNothing_keepsThePageSilently()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    // Section 3 is neither the first nor the last, so a fall back to either end would show.
    view.records().findFirst(platform::Criterion::idEquals(3));
    const QString before = view.txtMain.text();
    // Pages 31 to 41 have no section beginning on them.
    view.navigator.changePage(31);
    QCOMPARE(view.records().id(), 3);
    QCOMPARE(view.txtMain.text(), before);
    QVERIFY(view.messages().isEmpty());
    QVERIFY(!view.flags.PageFound);
    QVERIFY(!view.flags.PageSearchActive);
}

void PageNavigatorTest::pageChangeInQueryMode_isRefused()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    platform::BodyQuery query;
    // The letter is in sections 1, 2 and 4, so section 5 on page 30 is outside the result. A page
    // search that merely found nothing would be silent, hence the message proves the refusal.
    query.terms.append({platform::BodyQuery::Join::And, QStringLiteral("o")});
    view.records().setQuerySource(query);
    view.records().refresh();
    const qint64 before = view.records().id();
    view.navigator.changePage(30);
    QCOMPARE(view.records().id(), before);
    QCOMPARE(view.messages(), QStringList{UnQueryFirst});
    QCOMPARE(view.platform.messageBox().shown().first().title, QStringLiteral("Velmarin"));
    QCOMPARE(view.platform.messageBox().shown().first().icon, platform::MessageIcon::Information);
}

void PageNavigatorTest::pageChangeBeforeTheBookIsOpen_doesNothing()
{
    ReadingView view(1);
    view.navigator.changePage(12);
    view.navigator.onReposition();
    QVERIFY(view.messages().isEmpty());
    QVERIFY(view.txtMain.text().isEmpty());
}

void PageNavigatorTest::failedFindOutsideAPageSearch_isReportedAndRecomposed()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    view.records().findFirst(platform::Criterion::idEquals(2));
    // The failed find leaves section 2 current, so the blanked box fills again only if the page is
    // composed anew.
    view.txtMain.setText(QString());
    view.records().findNext(platform::Criterion::bodyContains(QStringLiteral("nowhere")));
    QCOMPARE(view.messages(), QStringList{NoMoreText});
    QCOMPARE(view.records().id(), 2);
    QCOMPARE(view.txtMain.text(), QStringLiteral("two\r\n\r\n"));
    // A later move does not repeat the message, although no-match is kept.
    view.records().moveNext();
    QCOMPARE(view.messages().size(), 1);
}

void PageNavigatorTest::emptyRecordSet_putsTheWholeBookBack()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    // Starting from section 6 shows that the return to the whole book also goes to section 1
    // instead of keeping the place.
    view.records().moveLast();
    platform::BodyQuery query;
    query.terms.append({platform::BodyQuery::Join::And, QStringLiteral("absent text")});
    view.records().setQuerySource(query);
    view.records().refresh();
    QCOMPARE(view.messages(), QStringList{EmptyResult});
    QVERIFY(view.records().isTableSource());
    QCOMPARE(view.records().id(), 1);
    QCOMPARE(view.txtMain.text(), QStringLiteral("one\r\n\r\n"));
}

// A book without sections: nothing to show and no query to leave, whatever
// the reader does.
void PageNavigatorTest::emptyBook_showsNothingAndTellsNothing()
{
    testsupport::writeBook(m_path, {});
    ReadingView view(3);
    QVERIFY(view.open(m_path));
    QVERIFY(view.records().bof() && view.records().eof());
    view.navigator.changePage(3);
    view.datMain.moveNext();
    view.datMain.moveLast();
    view.records().findFirst(platform::Criterion::bodyContains(QStringLiteral("one")));
    QVERIFY(view.records().isTableSource());
    QCOMPARE(view.txtMain.text(), QString());
    // The single message belongs to the failed find outside a page search; the page change and the
    // moves on the empty set add none.
    QCOMPARE(view.messages(), QStringList{NoMoreText});
}

void PageNavigatorTest::dataControlSteps_keepTheEndsCurrent()
{
    ReadingView view(3);
    QVERIFY(view.open(m_path));
    view.datMain.moveNext();
    QCOMPARE(view.records().id(), 2);
    // Successive pages overlap: the new page starts one section later.
    QCOMPARE(view.txtMain.text(),
             QStringLiteral("two\r\n\r\nthree\r\n\r\nfour, a long one\r\n\r\n"));
    view.datMain.moveLast();
    // A step past the end stays on section 6 instead of leaving no current record. The step back
    // from section 1 below is held in the same way.
    view.datMain.moveNext();
    QCOMPARE(view.records().id(), 6);
    QCOMPARE(view.txtMain.text(), QStringLiteral("six\r\n\r\n"));
    view.datMain.moveFirst();
    view.datMain.movePrevious();
    QCOMPARE(view.records().id(), 1);
    QVERIFY(view.messages().isEmpty());
}

QTEST_MAIN(PageNavigatorTest)
#include "pagenavigator_test.moc"
