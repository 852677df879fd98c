// SPDX-License-Identifier: GPL-3.0-or-later
#include "feastview.h"

#include "feast/themequery.h"
#include "platform/book/recordset.h"

using feast::FeastSelectWindow;
using feast::FeastWizard;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

// Checks how the wizard searches the book for a theme and what it does with the result. Each test
// opens its own view on rows suited to it, runs a theme through the wizard's steps, then looks at
// the messages, the selection list and the wizard's cursor, datFeast(). No match gives a notice
// and the whole book back, fewer matches than asked for give a question, and enough matches open
// the list directly. An answer to that question has to be queued before the search is run.
QList<testsupport::Row> themeRows()
{
    // The page is the ID plus 3, so a list line showing the ID in place of the page would be
    // noticed. The bodies go through fromUtf8() because one of them has an accented letter.
    const auto row = [](qint64 id, const char* body) {
        return testsupport::Row{
            id, QString::fromUtf8(body), 3 + int(id), QStringLiteral("Part"), {}};
    };
    // Several rows are near misses of a neighbour: "It's" and "Its", a star sign and none, "Élan"
    // and "elan". A search that is too loose finds both of a pair.
    return {
        row(1, "Grace and peace."),   row(2, "In grace we stand."),      row(3, "It's a new day."),
        row(4, "Its own light."),     row(5, "A star * shines."),        row(6, "A star shines."),
        row(7, "Élan of the heart."), row(8, "elan without its accent"), row(9, "Fully 100% sure."),
        row(10, "An under_score."),   row(11, "Nothing to find."),
    };
}

// The IDs of the sections the wizard's cursor holds, in its order.
QList<qint64> resultIds(platform::RecordSet& records)
{
    QList<qint64> ids;
    // Leaves the cursor past the last record, so a caller that needs a position must move it
    // again.
    for (records.moveFirst(); !records.eof(); records.moveNext())
        ids.append(records.id());
    return ids;
}

} // namespace

class ThemeQueryTest : public QObject {
    Q_OBJECT
private slots:
    void theme_findsTheSectionsContainingItLiterally_data();
    void theme_findsTheSectionsContainingItLiterally();
    void noMatch_tellsAndReturnsToTheWholeBook();
    void exactlyTheNumberAsked_asksNothing();
    void fewerThanAsked_asksWhetherToGoOn_data();
    void fewerThanAsked_asksWhetherToGoOn();
    void manyMatches_listsAtMost500_data();
    void manyMatches_listsAtMost500();
    void query_leavesTheMainRecordSetAlone();
    void result_isInBookOrder();
};

void ThemeQueryTest::theme_findsTheSectionsContainingItLiterally_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QList<qint64>>("ids");

    QTest::newRow("lower case finds a sentence's start") << "grace" << QList<qint64>{1, 2};
    // Blanks around the theme are dropped and case is ignored, so the result equals that of
    // "grace".
    QTest::newRow("upper case, blanks around") << "  GRACE " << QList<qint64>{1, 2};
    QTest::newRow("apostrophe") << "it's" << QList<qint64>{3};
    QTest::newRow("apostrophe alone") << "'" << QList<qint64>{3};
    QTest::newRow("star") << "*" << QList<qint64>{5};
    // Were the star a wildcard, row 6, "A star shines.", would be found as well.
    QTest::newRow("star between words") << "star *" << QList<qint64>{5};
    // In an SQL LIKE pattern a percent sign stands for any text and an underscore for any one
    // character; unescaped, these two themes would match all eleven rows.
    QTest::newRow("percent") << "%" << QList<qint64>{9};
    QTest::newRow("underscore") << "_" << QList<qint64>{10};
    // Needs case folding beyond ASCII, as É and é must count as the same letter. The next row
    // shows that the accent itself still matters: "elan" finds row 8 but not row 7.
    QTest::newRow("accented, other case") << QString::fromUtf8("éLAN") << QList<qint64>{7};
    QTest::newRow("unaccented") << "elan" << QList<qint64>{8};
    // Taken as plain text this matches nothing, so the row ends in the no-match branch, where the
    // count of 11 shows the book is still whole.
    QTest::newRow("quote and semicolon") << "'; DROP TABLE tblMain; --" << QList<qint64>{};
}

void ThemeQueryTest::theme_findsTheSectionsContainingItLiterally()
{
    QFETCH(QString, theme);
    QFETCH(QList<qint64>, ids);

    FeastView view;
    QVERIFY(view.open(themeRows()));
    FeastWizard* wizard = view.show();
    runTheme(wizard, theme);
    if (ids.isEmpty()) {
        QCOMPARE(view.messages(), QStringList{feast::NoSectionsMessage});
        QVERIFY(!wizard->selectWindow());
        QCOMPARE(wizard->datFeast().recordCount(), 11);
        return;
    }
    QVERIFY(view.messages().isEmpty());
    QListWidget* list = selectionList(wizard);
    QVERIFY(list);
    QCOMPARE(list->count(), ids.size());
    QCOMPARE(resultIds(wizard->datFeast()), ids);
    for (int line = 0; line < ids.size(); ++line)
        QVERIFY(
            list->item(line)->text().startsWith(QStringLiteral("Page: %1    ").arg(3 + ids[line])));
}

void ThemeQueryTest::noMatch_tellsAndReturnsToTheWholeBook()
{
    FeastView view;
    QVERIFY(view.open(themeRows()));
    FeastWizard* wizard = view.show();
    // Asks for 5, yet a result of none brings only the plain notice, not the question about having
    // found fewer.
    runTheme(wizard, QStringLiteral("unity"), 5);
    const auto& shown = view.platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].text, QStringLiteral("Sorry, there were no sections containing your text."));
    QCOMPARE(shown[0].icon, MessageIcon::Information);
    QCOMPARE(shown[0].buttons, MessageButtons::Ok);
    QVERIFY(!wizard->selectWindow());
    QCOMPARE(wizard->StepNumber(), 4);
    QVERIFY(wizard->datFeast().isTableSource());
    QCOMPARE(wizard->datFeast().recordCount(), 11);
    QCOMPARE(wizard->focusWidget(), control(wizard, QStringLiteral("txtConcept")));
    // The pointer was busy while the book was searched, and is normal again.
    QCOMPARE(view.platform.desktop().busyPointerCalls(), (QList<bool>{true, false}));
}

void ThemeQueryTest::exactlyTheNumberAsked_asksNothing()
{
    FeastView view;
    // Each of these rows contains "section", so the row count is also the match count. With 5
    // found and 5 wanted no question comes: only strictly fewer brings it up.
    QVERIFY(view.open(testsupport::simpleRows(5)));
    FeastWizard* wizard = view.show();
    runTheme(wizard, QStringLiteral("section"), 5);
    QVERIFY(view.messages().isEmpty());
    QCOMPARE(selectionList(wizard)->count(), 5);
}

void ThemeQueryTest::fewerThanAsked_asksWhetherToGoOn_data()
{
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("requested");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QString>("question");

    QTest::newRow("4 of 5, yes") << 4 << 5 << MessageAnswer::Yes
                                 << "Only 4 Writtings were found, while you requested  5\r\n\r\n"
                                    "Continue on?";
    QTest::newRow("4 of 5, no") << 4 << 5 << MessageAnswer::No
                                << "Only 4 Writtings were found, while you requested  5\r\n\r\n"
                                   "Continue on?";
    // The wording does not change for a count of one. The text is compared whole, down to the two
    // blanks before the number.
    QTest::newRow("1 of 19, yes") << 1 << 19 << MessageAnswer::Yes
                                  << "Only 1 Writtings were found, while you requested  19\r\n\r\n"
                                     "Continue on?";
}

void ThemeQueryTest::fewerThanAsked_asksWhetherToGoOn()
{
    QFETCH(int, found);
    QFETCH(int, requested);
    QFETCH(MessageAnswer, answer);
    QFETCH(QString, question);

    FeastView view;
    QVERIFY(view.open(testsupport::simpleRows(found)));
    // Queued beforehand, because the question comes up while runTheme() is still at work.
    view.platform.messageBox().answerNextQuestion(answer);
    FeastWizard* wizard = view.show();
    runTheme(wizard, QStringLiteral("section"), requested);

    const auto& shown = view.platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].text, question);
    QCOMPARE(shown[0].icon, MessageIcon::Question);
    QCOMPARE(shown[0].buttons, MessageButtons::YesNo);
    // Yes lists the few that were found; No opens no window and leaves the wizard on the theme
    // step.
    if (answer == MessageAnswer::Yes) {
        QVERIFY(selectionList(wizard));
        QCOMPARE(selectionList(wizard)->count(), found);
    } else {
        QVERIFY(!wizard->selectWindow());
        QCOMPARE(wizard->StepNumber(), 4);
    }
}

void ThemeQueryTest::manyMatches_listsAtMost500_data()
{
    QTest::addColumn<int>("matches");
    QTest::newRow("499") << 499;
    QTest::newRow("500") << 500;
    QTest::newRow("501") << 501;
}

void ThemeQueryTest::manyMatches_listsAtMost500()
{
    QFETCH(int, matches);
    FeastView view;
    QVERIFY(view.open(testsupport::simpleRows(matches)));
    FeastWizard* wizard = view.show();
    runTheme(wizard, QStringLiteral("section"));
    FeastSelectWindow* select = wizard->selectWindow();
    QVERIFY(select);
    QListWidget* list = selectionList(wizard);
    // With 501 matches the list stops at 500, so its last line, index 499, must be Section 500.
    const int listed = std::min(matches, 500);
    QCOMPARE(list->count(), listed);
    // The title changes at 500 itself: 499 matches keep the ordinary one, 500 and 501 get the one
    // naming the limit.
    QCOMPARE(select->windowTitle(), matches >= 500
                                        ? QStringLiteral("Only 500 headers can be shown")
                                        : QStringLiteral("Select those Writtings for your Feast"));
    QVERIFY(list->item(listed - 1)->text().contains(QStringLiteral("Section %1...").arg(listed)));

    // The last line listed is the last one that can be chosen.
    tickLines(list, {listed - 1});
    clickButton(select, QStringLiteral("cmdFeastSelect(1)"));
    QCOMPARE(wizard->FeastWritings().size(), 1);
    // The blanks before and the line break after the number rule out a partial match, such as
    // Section 50 inside Section 500.
    QVERIFY(wizard->FeastWritings()[0].contains(QStringLiteral("  Section %1\r\n").arg(listed)));
}

void ThemeQueryTest::query_leavesTheMainRecordSetAlone()
{
    FeastView view;
    QVERIFY(view.open(themeRows()));
    // A second cursor on the same book as the wizard's, standing in for the main window's.
    platform::RecordSet datMain(view.book);
    int repositions = 0;
    datMain.setRepositionHandler([&] { ++repositions; });
    datMain.refresh();
    QVERIFY(datMain.setBookmark(6));
    // Counting starts afresh here, so that moves made by the refresh and the bookmark above are
    // left out and any later count must come from the wizard.
    repositions = 0;

    FeastWizard* wizard = view.show();
    runTheme(wizard, QStringLiteral("grace"));
    tickLines(selectionList(wizard), {0, 1});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    QCOMPARE(wizard->FeastWritings().size(), 2);

    QCOMPARE(repositions, 0);
    // Record 6 is neither the first record nor a match for "grace", so a cursor reset or dragged
    // along by the search would show.
    QCOMPARE(datMain.id(), 6);
    QVERIFY(datMain.isTableSource());
    QCOMPARE(datMain.recordCount(), 11);
}

void ThemeQueryTest::result_isInBookOrder()
{
    FeastView view;
    // Stored out of order; the book's order is the ID's.
    QVERIFY(view.open({{9, QStringLiteral("love nine"), 9, {}, {}},
                       {3, QStringLiteral("love three"), 3, {}, {}},
                       {5, QStringLiteral("love five"), 5, {}, {}}}));
    FeastWizard* wizard = view.show();
    runTheme(wizard, QStringLiteral("love"));
    QListWidget* list = selectionList(wizard);
    QCOMPARE(list->count(), 3);
    // The rows went in as 9, 3, 5 and come out as 3, 5, 9. Checking the first and last lines along
    // with the count is enough to tell the two orders apart.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Page: 3    love three..."));
    QCOMPARE(list->item(2)->text(), QStringLiteral("Page: 9    love nine..."));
}

QTEST_MAIN(ThemeQueryTest)
#include "themequery_test.moc"
