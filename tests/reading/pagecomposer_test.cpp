// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingview.h"

#include "tests/support/bookfixture.h"

#include <QTemporaryDir>

using testsupport::Row;

namespace {

// Four characters, appended after each section on a page, the last one included. The lengths and
// positions computed below count on that.
const QString Break = QStringLiteral("\r\n\r\n");

// Five sections on pages 3, 3, 4, 6, 6; the first two have no part title
// (NULL and empty).
QList<Row> fiveSections()
{
    return {
        {1, QStringLiteral("Front matter"), 3, QVariant(), {}},
        {2, QStringLiteral("A preface\r\nin two lines"), 3, QStringLiteral(""), {}},
        {3,
         QStringLiteral("The grace of the morning"),
         4,
         QStringLiteral("The Gate of Morning"),
         {}},
        {4, QStringLiteral("Grace upon grace"), 6, QStringLiteral("The Gate of Morning"), {}},
        {5, QStringLiteral("The last word"), 6, QStringLiteral("The Open Hand"), {}},
    };
}

} // namespace

// Follows a page from the book file to the screen: opening a book or moving the current record
// composes the text box, caption and selection anew, without an explicit call. The number given to
// ReadingView is how many sections make a page. Tests therefore set the find text before opening,
// and flags before the move that should see them. Composing reads ahead through the same records
// that mark the reader's place, so several tests also check that the current record is back on the
// page's first section.
class PageComposerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void firstPage_isThreeSectionsWithCaptionRange();
    void shortPageNearTheEnd_endsAtTheLastSection();
    void oneSectionPerPage_captionUsesTheNextSectionsPage();
    void lastSectionAlone_givesSinglePageCaption();
    void sectionWithoutPage_showsNoPageNumber();
    void displayLimitBoundary_data();
    void displayLimitBoundary();
    void findText_isSelectedAtItsPositionInTheExactText();
    void findTextOfOneCharacter_selectsNothing();
    void findTextPastTheDisplayLimit_selectsNothing_data();
    void findTextPastTheDisplayLimit_selectsNothing();
    void queryMode_captionShowsTheFirstPageOnly();
    void composingTwice_isTurnedAway();
    void composition_clearsItsFlagAndPointer();

private:
    // Writes the rows to one fixed file name in the temporary directory and returns its path, so
    // the result can go straight into view.open().
    QString book(const QList<Row>& rows)
    {
        const QString path = m_dir.filePath(QStringLiteral("morvak.mdb"));
        testsupport::writeBook(path, rows);
        return path;
    }

    QTemporaryDir m_dir;
};

void PageComposerTest::firstPage_isThreeSectionsWithCaptionRange()
{
    ReadingView view(3);
    QVERIFY(view.open(book(fiveSections())));
    QCOMPARE(view.txtMain.text(), QStringLiteral("Front matter") + Break +
                                      QStringLiteral("A preface\r\nin two lines") + Break +
                                      QStringLiteral("The grace of the morning") + Break);
    // The page ends before section 4, which begins on page 6; no part title.
    QCOMPARE(view.caption(), QStringLiteral("Velmarin  pp.3-6"));
    // Composing walked over sections 1 to 3 and looked at 4 for the end page, then had to return.
    // Otherwise the next move would start from the wrong section.
    QCOMPARE(view.records().id(), 1);
}

void PageComposerTest::shortPageNearTheEnd_endsAtTheLastSection()
{
    ReadingView view(3);
    QVERIFY(view.open(book(fiveSections())));
    // The move itself triggers the composition. Only two sections are left from here, fewer than
    // the three asked for.
    view.records().findFirst(platform::Criterion::idEquals(4));
    QCOMPARE(view.txtMain.text(),
             QStringLiteral("Grace upon grace") + Break + QStringLiteral("The last word") + Break);
    // The part title comes from the page's first section, not from section 5. With no section
    // following, the end page is that of the last one, 6, equal to the first, so a single page is
    // shown.
    QCOMPARE(view.caption(), QStringLiteral("Velmarin - Section: The Gate of Morning  p.6"));
    QCOMPARE(view.records().id(), 4);
}

void PageComposerTest::oneSectionPerPage_captionUsesTheNextSectionsPage()
{
    ReadingView view(1);
    QVERIFY(view.open(book(fiveSections())));
    view.records().findFirst(platform::Criterion::idEquals(3));
    QCOMPARE(view.txtMain.text(), QStringLiteral("The grace of the morning") + Break);
    // Only section 3, on page 4, is displayed. The 6 is where section 4 begins.
    QCOMPARE(view.caption(), QStringLiteral("Velmarin - Section: The Gate of Morning  pp.4-6"));
}

void PageComposerTest::lastSectionAlone_givesSinglePageCaption()
{
    ReadingView view(3);
    QVERIFY(view.open(book(fiveSections())));
    view.records().moveLast();
    QCOMPARE(view.txtMain.text(), QStringLiteral("The last word") + Break);
    QCOMPARE(view.caption(), QStringLiteral("Velmarin - Section: The Open Hand  p.6"));
}

void PageComposerTest::sectionWithoutPage_showsNoPageNumber()
{
    QList<Row> rows = fiveSections();
    // A null QVariant stores NULL as the page number.
    rows.last().page = QVariant();
    ReadingView view(3);
    QVERIFY(view.open(book(rows)));
    view.records().moveLast();
    // Both ends of the range are then empty and equal, which leaves "p." with nothing after it,
    // not a 0.
    QCOMPARE(view.caption(), QStringLiteral("Velmarin - Section: The Open Hand  p."));
}

void PageComposerTest::displayLimitBoundary_data()
{
    QTest::addColumn<int>("pageLength");
    QTest::addColumn<bool>("cut");
    QTest::newRow("exactly 31500") << 31500 << false;
    QTest::newRow("31501") << 31501 << true;
}

void PageComposerTest::displayLimitBoundary()
{
    QFETCH(int, pageLength);
    QFETCH(bool, cut);
    // Two sections whose bodies and breaks add up to pageLength.
    const int first = 20000;
    // Two breaks of four characters take 8. For 31500 the second body is 31500 - 20000 - 8 = 11492
    // long, for 31501 it is 11493.
    const int second = pageLength - first - 2 * 4;
    ReadingView view(2);
    QVERIFY(view.open(book({{1, QString(first, QLatin1Char('a')), 3, QVariant(), {}},
                            {2, QString(second, QLatin1Char('b')), 4, QVariant(), {}}})));
    const QString text = view.txtMain.text();
    if (cut) {
        QVERIFY(text.startsWith(QString(first, QLatin1Char('a'))));
        QVERIFY(
            text.endsWith(QStringLiteral("This output has been truncated to 31500 characters.")));
        QVERIFY(text.contains(QStringLiteral("\r\n\r\n-----------------\r\nWARNING: ")));
        // The one character cut off is the final LF, so the kept text ends in CR LF CR and the
        // note's own line breaks start exactly at 31500.
        QCOMPARE(text.indexOf(QStringLiteral("\r\n\r\n-----------------")), 31500);
    } else {
        QCOMPARE(text.size(), pageLength);
        QVERIFY(!text.contains(QStringLiteral("WARNING")));
    }
}

void PageComposerTest::findText_isSelectedAtItsPositionInTheExactText()
{
    ReadingView view(3);
    // Set before opening, because the first composition already looks for it.
    view.txtFind.setText(QStringLiteral("GRACE"));
    QVERIFY(view.open(book(fiveSections())));
    // "Front matter" CR LF CR LF "A preface" CR LF "in two lines" CR LF CR LF "The grace..."
    const int expected = int(view.txtMain.text().indexOf(QStringLiteral("grace")));
    // The position is 47: 12 + 4 for the first section, 9 + 2 + 12 + 4 for the second and 4 for
    // "The ". Counting each CR LF as one character would give 42 and select the wrong letters.
    QCOMPARE(view.txtMain.selStart(), expected);
    QCOMPARE(view.txtMain.selLength(), 5);
    QCOMPARE(view.txtMain.selText(), QStringLiteral("grace"));

    // A page that begins with the text selects it at the first character.
    view.records().findFirst(platform::Criterion::idEquals(4));
    // Position 0 is a real match and must not be taken for "not found".
    QCOMPARE(view.txtMain.selStart(), 0);
    QCOMPARE(view.txtMain.selText(), QStringLiteral("Grace"));
}

void PageComposerTest::findTextOfOneCharacter_selectsNothing()
{
    ReadingView view(3);
    view.txtFind.setText(QStringLiteral("g"));
    QVERIFY(view.open(book(fiveSections())));
    // The page does contain a "g", in "grace", so the empty selection comes from the length rule
    // and not from a missing match.
    QCOMPARE(view.txtMain.selLength(), 0);
}

void PageComposerTest::findTextPastTheDisplayLimit_selectsNothing_data()
{
    QTest::addColumn<QString>("findText");
    // The page's own text ends in "grace" cut to "gr"; the truncation note
    // that follows says "characters".
    QTest::newRow("past the cut") << QStringLiteral("mercy");
    QTest::newRow("running into the cut") << QStringLiteral("grace");
    QTest::newRow("in the truncation note") << QStringLiteral("characters");
}

void PageComposerTest::findTextPastTheDisplayLimit_selectsNothing()
{
    QFETCH(QString, findText);
    // 31498 + 2 = 31500, so the cut falls after "gr". All of "mercy" and the last three letters of
    // "grace" lie beyond it.
    const QString body = QString(31498, u'x') + QStringLiteral("grace and mercy");
    ReadingView view(1);
    view.txtFind.setText(findText);
    QVERIFY(view.open(book({{1, body, 3, QVariant(), {}}})));
    // Confirms that the page really was cut, since the empty selection below means nothing
    // otherwise.
    QVERIFY(view.txtMain.text().contains(QStringLiteral("WARNING")));
    QCOMPARE(view.txtMain.selLength(), 0);
}

void PageComposerTest::queryMode_captionShowsTheFirstPageOnly()
{
    ReadingView view(3);
    QVERIFY(view.open(book(fiveSections())));
    // The page on screen was composed before the flag went up. The move on the next line composes
    // again with it set.
    view.flags.QueryActive = true;
    view.records().findFirst(platform::Criterion::idEquals(3));
    // Outside query mode the same three sections would give "pp.4-6".
    QCOMPARE(view.caption(), QStringLiteral("Velmarin - Section: The Gate of Morning  p.4"));
}

void PageComposerTest::composingTwice_isTurnedAway()
{
    ReadingView view(3);
    QVERIFY(view.open(book(fiveSections())));
    const QString before = view.txtMain.text();
    view.flags.ComposingPage = true;
    // Without a handler the move below composes nothing, so the direct call to WriteTextToScreen()
    // is the only attempt being tested.
    view.records().setRepositionHandler({});
    // Section 5 has a different text, so a composition that went ahead in spite of the flag would
    // show up in the comparison.
    view.records().findFirst(platform::Criterion::idEquals(5));
    view.composer.WriteTextToScreen();
    QCOMPARE(view.txtMain.text(), before);
}

void PageComposerTest::composition_clearsItsFlagAndPointer()
{
    ReadingView view(3);
    QVERIFY(view.open(book(fiveSections())));
    QVERIFY(!view.flags.ComposingPage);
    QVERIFY(!view.platform.desktop().isBusy());
    // An idle pointer at the end would also be seen if it had never been set. The recorded calls
    // show that it was busy in between.
    QVERIFY(view.platform.desktop().busyPointerCalls().contains(true));
    // The current record is the page's first section again.
    QCOMPARE(view.records().id(), 1);
}

// The view is built from widgets, so a full QApplication is needed.
QTEST_MAIN(PageComposerTest)
#include "pagecomposer_test.moc"
