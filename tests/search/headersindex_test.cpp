// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchview.h"

#include "search/headerline.h"

#include "tests/support/bookfixture.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using search::HeadersIndex;
using testsupport::Row;

namespace {

// Checks the window that lists section headers: the text of a line, which sections are listed, and
// how choosing a line or closing the window affects the page. The tests write a book, open a
// SearchView on it and then build a HeadersIndex, which fills its list by moving through the
// view's own record set and has to put the place back. A line and the entry of HeaderIDs at the
// same position belong to one section, and going to a line moves the record set there, which
// composes the page. The window is either built on the stack to look at the filling, or opened
// with showHeadersIndex(), after which it deletes itself once the reader goes or closes it.
QList<Row> rowsWithIds(const QList<qint64>& ids)
{
    QList<Row> rows;
    int i = 0;
    for (qint64 id : ids) {
        rows.append({id, QStringLiteral("Section %1").arg(id), 3 + i / 2, {}, {}});
        ++i;
    }
    return rows;
}

// Found by object name, so renaming the widget makes this null and the callers below, which use
// the result unchecked, crash.
QListWidget* list(QWidget* index)
{
    return index->findChild<QListWidget*>(QStringLiteral("lstAll"));
}

QStringList lines(QWidget* index)
{
    QStringList shown;
    for (int i = 0; i < list(index)->count(); ++i)
        shown.append(list(index)->item(i)->text());
    return shown;
}

} // namespace

class HeadersIndexTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void headerLine_data();
    void headerLine();
    void filling_data();
    void filling();
    void queryMode_listsTheResultFromItsFirstSection();
    void filling_keepsThePlaceAndComposesNothing();
    void filling_thatFails_keepsThePlaceAndTheRecordSource_data();
    void filling_thatFails_keepsThePlaceAndTheRecordSource();
    void go_onALine_showsItsSection();
    void go_byDoubleClick();
    void enterInTheList_goesOnce();
    void close_leavesThePage();
    void idsAboveSixteenBits_areKept();
    void deactivation_beepsAndReturnsToTheFront();

private:
    // Counts the compositions of the view's pages.
    void countCompositions(SearchView& view, int& count);

    QTemporaryDir m_dir;
    QString m_path;
};

void HeadersIndexTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("morvak.mdb"));
}

void HeadersIndexTest::countCompositions(SearchView& view, int& count)
{
    // Takes the place of the handler that opening the view installed, so it has to be set after
    // open() and has to pass each reposition on, or no page would be composed any more. Moves made
    // while ComposingPage is set are left out of the count.
    view.records().setRepositionHandler([&view, &count] {
        if (!view.flags().ComposingPage)
            ++count;
        view.notes.view.navigator.onReposition();
    });
}

void HeadersIndexTest::headerLine_data()
{
    // Page and body are QVariants so that rows can pass a null, as an empty database field would.
    QTest::addColumn<QVariant>("page");
    QTest::addColumn<QVariant>("body");
    QTest::addColumn<QString>("line");
    const QString seventy(70, QLatin1Char('x'));
    QTest::newRow("short text") << QVariant(12) << QVariant("In the beginning")
                                << " Page: 12  In the beginning...";
    QTest::newRow("leading and trailing blanks")
        << QVariant(42) << QVariant("   Thus it was.  ") << " Page: 42  Thus it was....";
    QTest::newRow("exactly seventy") << QVariant(3) << QVariant(seventy)
                                     << " Page: 3  " + seventy + "...";
    // The leading blanks go before the cut, so they use up none of the seventy characters.
    QTest::newRow("cut at seventy after the blanks")
        << QVariant(3) << QVariant("  " + seventy + "yz") << " Page: 3  " + seventy + "...";
    // A missing page number leaves its place empty, which is why three blanks stand in a row
    // before the text.
    QTest::newRow("null page") << QVariant() << QVariant("text") << " Page:   text...";
    QTest::newRow("null body") << QVariant(7) << QVariant() << " Page: 7  ...";
    // Shown as one blank but counted as two characters. In the last row 60 letters and the break
    // make 62, which leaves room for the eight letters "abcdefgh".
    QTest::newRow("CR LF shows as a blank")
        << QVariant(5) << QVariant("first line\r\nsecond line") << " Page: 5  first line second line...";
    QTest::newRow("lone line breaks too")
        << QVariant(5) << QVariant("a\nb\rc") << " Page: 5  a b c...";
    // A character is what the reader sees as one, whatever the units it
    // takes: an emoji (two), a letter and its accents, emoji joined into one
    // picture. Seventy of them are shown, never a part of one.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    // Three emoji and two joiners take eight UTF-16 units and still count as one character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString sixtyNine(69, QLatin1Char('x'));
    const QString sixty(60, QLatin1Char('x'));
    // Seventy characters but 71 units: a cut after 70 units would split the emoji's surrogate
    // pair.
    QTest::newRow("an emoji as the seventieth character kept")
        << QVariant(3) << QVariant(sixtyNine + emoji + "tail") << " Page: 3  " + sixtyNine + emoji + "...";
    // Ten emoji and 60 letters are seventy characters in 80 units, so counting units would lose
    // the last ten letters.
    QTest::newRow("emoji early on take no character off the end")
        << QVariant(62) << QVariant(emoji.repeated(10) + sixty + "tail")
        << " Page: 62  " + emoji.repeated(10) + sixty + "...";
    QTest::newRow("a letter and its accent are one character")
        << QVariant(3) << QVariant(accented + sixtyNine + "tail")
        << " Page: 3  " + accented + sixtyNine + "...";
    QTest::newRow("joined emoji are one character")
        << QVariant(3) << QVariant(sixtyNine + family + "tail") << " Page: 3  " + sixtyNine + family + "...";
    // The "y" is the seventieth character, so the joined emoji comes too late and no part of it
    // may appear.
    QTest::newRow("joined emoji after the seventieth left out whole")
        << QVariant(3) << QVariant(sixtyNine + "y" + family) << " Page: 3  " + sixtyNine + "y...";
    // One character longer than the units first looked at.
    const QString heavilyAccented = QStringLiteral("a") + QString(100, QChar(0x0301));
    QTest::newRow("a letter with a hundred accents is one character")
        << QVariant(3) << QVariant(heavilyAccented + sixtyNine + "tail")
        << " Page: 3  " + heavilyAccented + sixtyNine + "...";
    // A line break of CR LF counts as two, as everywhere in the program.
    QTest::newRow("CR LF counts as two characters")
        << QVariant(3) << QVariant(sixty + "\r\n" + "abcdefghijk")
        << " Page: 3  " + sixty + " abcdefgh...";
}

void HeadersIndexTest::headerLine()
{
    QFETCH(QVariant, page);
    QFETCH(QVariant, body);
    QFETCH(QString, line);
    QCOMPARE(search::headerLine(page, body), line);
}

void HeadersIndexTest::filling_data()
{
    QTest::addColumn<int>("sections");
    QTest::addColumn<int>("startAt");
    QTest::addColumn<int>("expectedLines");
    QTest::newRow("499 sections") << 499 << 1 << 499;
    QTest::newRow("500 sections") << 500 << 1 << 500;
    QTest::newRow("501 sections: the first 500") << 501 << 1 << 500;
    // The list runs from the current section and stops at 500 lines, so it covers sections 101 to
    // 600.
    QTest::newRow("1200 sections from the current page") << 1200 << 101 << 500;
    QTest::newRow("on the last page: that page and after") << 30 << 29 << 2;
}

void HeadersIndexTest::filling()
{
    QFETCH(int, sections);
    QFETCH(int, startAt);
    QFETCH(int, expectedLines);
    testsupport::writeBook(m_path, testsupport::simpleRows(sections));
    SearchView view;
    QVERIFY(view.open(m_path));
    // Outside query mode the filling starts at the current section, so the place is set before the
    // index is built.
    view.records().setBookmark(startAt);

    HeadersIndex index(view.context());
    QCOMPARE(list(&index)->count(), expectedLines);
    QCOMPARE(int(index.HeaderIDs().size()), expectedLines);
    QCOMPARE(index.HeaderIDs().front(), startAt);
    // The sections are numbered without gaps, so the last id follows from the first: 101 + 500 - 1
    // = 600.
    QCOMPARE(index.HeaderIDs().back(), startAt + expectedLines - 1);
    QCOMPARE(lines(&index).first(), search::headerLine(3 + startAt / 2,
                                                       QStringLiteral("Section %1").arg(startAt)));
    QCOMPARE(index.windowTitle(),
             QStringLiteral("All headers from current page onward (%1 displayed)").arg(expectedLines));
    QCOMPARE(list(&index)->currentRow(), 0);
    QVERIFY(list(&index)->item(0)->isSelected());
    // The filling walked through up to 500 records, yet the section from before is current again.
    QCOMPARE(view.records().id(), startAt);
}

void HeadersIndexTest::queryMode_listsTheResultFromItsFirstSection()
{
    testsupport::writeBook(m_path, testsupport::simpleRows(40));
    SearchView view;
    QVERIFY(view.open(m_path));
    // Sections 1 and 10 to 19 hold "Section 1": eleven.
    platform::BodyQuery query;
    query.terms.append({platform::BodyQuery::Join::And, QStringLiteral("Section 1")});
    QVERIFY(view.mode.open(query));
    // Section 19 is current when the list is built. In query mode the list still begins with the
    // first result, unlike the whole book, where it begins at the current section.
    view.records().moveLast();

    HeadersIndex index(view.context());
    QCOMPARE(index.windowTitle(), QStringLiteral("Headers from your 'Query' (11 displayed)"));
    QCOMPARE(index.HeaderIDs().front(), 1);
    QCOMPARE(index.HeaderIDs().back(), 19);
    QCOMPARE(view.records().id(), 19);
    QVERIFY(!view.records().isTableSource());
}

void HeadersIndexTest::filling_keepsThePlaceAndComposesNothing()
{
    testsupport::writeBook(m_path, testsupport::simpleRows(20));
    SearchView view(3);
    QVERIFY(view.open(m_path));
    view.records().setBookmark(4);
    const QString page = view.notes.view.txtMain.text();
    const QString caption = view.notes.view.caption();
    int compositions = 0;
    // Installed after the move to section 4, so that this move is not counted.
    countCompositions(view, compositions);
    const qsizetype pointerCalls = view.notes.view.platform.desktop().busyPointerCalls().size();

    HeadersIndex index(view.context());
    QCOMPARE(compositions, 0);
    // A flag left set would make later moves pass for part of the filling.
    QVERIFY(!view.flags().ComposingPage);
    QCOMPARE(view.records().id(), 4);
    QCOMPARE(view.notes.view.txtMain.text(), page);
    QCOMPARE(view.notes.view.caption(), caption);
    // Calls from opening the book are sliced off; what remains must be one switch to the busy
    // pointer and one back, in that order.
    QCOMPARE(view.notes.view.platform.desktop().busyPointerCalls().sliced(pointerCalls),
             (QList<bool>{true, false}));
}

void HeadersIndexTest::filling_thatFails_keepsThePlaceAndTheRecordSource_data()
{
    QTest::addColumn<bool>("queryMode");
    QTest::newRow("the whole book") << false;
    QTest::newRow("in query mode") << true;
}

void HeadersIndexTest::filling_thatFails_keepsThePlaceAndTheRecordSource()
{
    QFETCH(bool, queryMode);
    testsupport::writeBook(m_path, testsupport::simpleRows(20));
    SearchView view;
    QVERIFY(view.open(m_path));
    if (queryMode) {
        platform::BodyQuery query;
        query.terms.append({platform::BodyQuery::Join::And, QStringLiteral("Section 1")});
        QVERIFY(view.mode.open(query));
    }
    // Leaves the first record, so that a fall back to it would show: section 2 becomes current in
    // the whole book, section 10 in the query result.
    view.records().moveNext();
    const qint64 current = view.records().id();
    // The section on the page is gone from the file, so its note cannot be
    // stored and nothing can move away from it.
    view.notes.txtNote.setEditedText(QStringLiteral("a thought"));
    testsupport::execSql(m_path, QStringLiteral("DELETE FROM tblMain WHERE ID = %1").arg(current));

    HeadersIndex index(view.context());
    QVERIFY(!view.flags().ComposingPage);
    QCOMPARE(view.records().id(), current);
    QCOMPARE(view.records().isTableSource(), !queryMode);
    QCOMPARE(view.flags().QueryActive, queryMode);
    // The title without a count is the one a filling that did not finish leaves behind.
    QCOMPARE(index.windowTitle(), QStringLiteral("All Headers"));
    QCOMPARE(view.notes.txtNote.text(), QStringLiteral("a thought"));
    // In the whole book the current section is listed before the first move fails, which gives one
    // line. In query mode the list has to go to the first result to begin, and that move is
    // already refused.
    QCOMPARE(list(&index)->count(), queryMode ? 0 : 1);
}

void HeadersIndexTest::go_onALine_showsItsSection()
{
    testsupport::writeBook(m_path, testsupport::simpleRows(60));
    SearchView view;
    QVERIFY(view.open(m_path));
    view.records().setBookmark(3);
    // The window deletes itself after use; the QPointer turns null then, which the last line waits
    // for.
    QPointer<HeadersIndex> index = search::showHeadersIndex(view.context());
    // Row 0 is section 3, so row 37 is section 40.
    list(index)->setCurrentRow(37);
    index->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(view.records().id(), 40);
    QCOMPARE(view.notes.view.txtMain.text(), QStringLiteral("Section 40\r\n\r\n"));
    QTRY_VERIFY(!index);
}

void HeadersIndexTest::go_byDoubleClick()
{
    testsupport::writeBook(m_path, testsupport::simpleRows(10));
    SearchView view;
    QVERIFY(view.open(m_path));
    QPointer<HeadersIndex> index = search::showHeadersIndex(view.context());
    // The place of a list item is reliable once the window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(index));
    QListWidget* lines = list(index);
    const QRect place = lines->visualItemRect(lines->item(4));
    // A double click is a click followed by the second press.
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(view.records().id(), 5);
    QTRY_VERIFY(!index);
}

void HeadersIndexTest::enterInTheList_goesOnce()
{
    testsupport::writeBook(m_path, testsupport::simpleRows(10));
    SearchView view;
    QVERIFY(view.open(m_path));
    view.window().show();
    int compositions = 0;
    countCompositions(view, compositions);
    QPointer<HeadersIndex> index = search::showHeadersIndex(view.context());
    // The key needs the list to have the focus, which takes an active window.
    QVERIFY(QTest::qWaitForWindowActive(index));
    list(index)->setCurrentRow(2);
    list(index)->setFocus();
    QTest::keyClick(list(index), Qt::Key_Return);
    QCOMPARE(view.records().id(), 3);
    // Return in the list could both activate the line and press the default button. A single
    // composition shows that one of them alone goes to the section.
    QCOMPARE(compositions, 1);
    QTRY_VERIFY(!index);
    // Asked again once the window is gone, to catch a second move that came late from the event
    // loop.
    QCOMPARE(compositions, 1);
}

void HeadersIndexTest::close_leavesThePage()
{
    testsupport::writeBook(m_path, testsupport::simpleRows(10));
    SearchView view;
    QVERIFY(view.open(m_path));
    view.records().setBookmark(6);
    int compositions = 0;
    countCompositions(view, compositions);
    QPointer<HeadersIndex> index = search::showHeadersIndex(view.context());
    // Another line than the current section is chosen, section 7 instead of 6, so closing would
    // visibly move the page if it went there.
    list(index)->setCurrentRow(1);
    index->findChild<QPushButton*>(QStringLiteral("cmdAll"))->click();
    QTRY_VERIFY(!index);
    QCOMPARE(view.records().id(), 6);
    QCOMPARE(compositions, 0);

    // Nothing selected: going does nothing.
    index = search::showHeadersIndex(view.context());
    // Clearing the selection does not clear the list's current row, so going has to look at what
    // is selected.
    list(index)->clearSelection();
    index->Go();
    QVERIFY(index->isVisible());
    QCOMPARE(compositions, 0);
    // Nothing was chosen and the window is still open, so the test deletes it itself, before the
    // view it works on goes out of scope.
    delete index;
}

void HeadersIndexTest::idsAboveSixteenBits_areKept()
{
    // The ids stand on both sides of 32767, the largest signed 16-bit number, and one is beyond
    // 65535. Cut to 16 bits, 150000 would become 18928, which is no section here.
    testsupport::writeBook(m_path, rowsWithIds({5, 32767, 32768, 40000, 150000}));
    SearchView view;
    QVERIFY(view.open(m_path));
    QPointer<HeadersIndex> index = search::showHeadersIndex(view.context());
    QCOMPARE(index->HeaderIDs(), (std::vector<qint64>{5, 32767, 32768, 40000, 150000}));
    QCOMPARE(index->windowTitle(),
             QStringLiteral("All headers from current page onward (5 displayed)"));
    list(index)->setCurrentRow(4);
    index->Go();
    QCOMPARE(view.records().id(), 150000);
    QVERIFY(view.messages().isEmpty());
    QTRY_VERIFY(!index);
}

void HeadersIndexTest::deactivation_beepsAndReturnsToTheFront()
{
    testsupport::writeBook(m_path, testsupport::simpleRows(10));
    SearchView view;
    QVERIFY(view.open(m_path));
    view.window().show();
    HeadersIndex* index = search::showHeadersIndex(view.context());
    QVERIFY(QTest::qWaitForWindowActive(index));
    // Asking for the index while it is open gives the same window instead of a second one.
    QCOMPARE(search::showHeadersIndex(view.context()), index);

    // Activating the main window takes the activation from the index, which answers with a beep
    // and comes back to the front.
    view.window().activateWindow();
    // Activation changes arrive through the event loop, so the beep and the return are waited for
    // instead of checked at once.
    QTRY_COMPARE(view.notes.view.platform.desktop().beeps(), 1);
    QTRY_VERIFY(index->isActiveWindow());
    QCOMPARE(index->findChild<QPushButton*>(QStringLiteral("cmdOk"))->text(),
             QStringLiteral("&Go to this text"));
    QVERIFY(index->findChild<QPushButton*>(QStringLiteral("cmdOk"))->isDefault());
    delete index;
}

QTEST_MAIN(HeadersIndexTest)
#include "headersindex_test.moc"
