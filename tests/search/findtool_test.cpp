// SPDX-License-Identifier: GPL-3.0-or-later
#include "findview.h"

#include "tests/support/bookfixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::BodyQuery;
using search::FindTool;

namespace {

// Clicks the find buttons, or presses keys in the find box, over small books and checks which
// section is current, what is selected in the page and which messages came up. A click of Next
// first looks for a further occurrence in the page text; when there is none, the search goes on to
// the following sections, and a section found is composed as the new page with the text selected.
// First, Previous and Last go straight to sections. The book has to be written before the view
// opens it, and the find text set before the click.
const QString NoMoreText = QStringLiteral("No more text found with your attributes.");
const QString NoMoreParagraphs =
    QStringLiteral("There were no more paragraphs found containing your search text.");
const QString EmptyText = QStringLiteral("Please enter some text to first look for.");
// A search that runs out shows two boxes in this order: the one for a failed find on the record
// set, then the find tool's own. The lists are compared in order, so swapping them fails the
// tests.
const QStringList BothNoMatchMessages = {NoMoreText, NoMoreParagraphs};

// One click of a find button and what the reader sees after it: the page's
// first section, which occurrence of the find text in the page is selected
// (counted from 0 in the page text; -1 for no selection) and the messages
// the click showed.
struct FindStep {
    // Also the index into FindView::cmdFind, which click() uses to pick the button.
    int button = FindTool::Next;
    qint64 section = 0;
    int occurrence = 0;
    QStringList messages;
};
using FindSteps = QList<FindStep>;

// Sections 1, 2, ... with these bodies, each on a page of its own.
QList<testsupport::Row> rowsOf(const QStringList& bodies)
{
    QList<testsupport::Row> rows;
    // Section numbers are the list position plus one and pages start at 3, so bodies[3] is section
    // 4 on page 6. Expected sections therefore count from 1 while occurrences count from 0.
    for (qsizetype i = 0; i < bodies.size(); ++i)
        rows.append({i + 1, bodies[i], int(3 + i), QStringLiteral("Part A"), {}});
    return rows;
}

// The start of the n-th occurrence of `text` in `page`, without regard to
// case, counting occurrences that overlap; -1 when there are fewer.
int occurrenceStart(const QString& page, const QString& text, int n)
{
    // Starts one before the text, so that the first search begins at 0.
    qsizetype at = -1;
    for (int k = 0; k <= n; ++k) {
        // Going on from one past the last start, not from its end, is what counts overlaps: "aa"
        // in "aaa" is found at 0 and at 1.
        at = page.indexOf(text, at + 1, Qt::CaseInsensitive);
        // Without this return the next round would start again from 0 and count the first
        // occurrence twice.
        if (at < 0)
            return -1;
    }
    return int(at);
}

// Types into the find box as the reader would, replacing what it holds.
void typeFind(QLineEdit& box, const QString& text)
{
    // Key events go through the box's event handling, which setText() bypasses, so the find tool
    // sees them as it sees the reader's typing.
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}

// Has to stay longer than the display limit of the page box: rows below put a word behind it that
// the record search finds but the box does not show.
const QString LongFill(31600, u'x');

} // namespace

// Lets Qt Test carry the steps in a data column. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FindSteps)

class FindToolTest : public QObject {
    Q_OBJECT
private slots:
    // Sends the standard locations to test directories before a view is built, so that the
    // reader's own files there are left alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void find_data();
    void find();

    void find_keepsTheWholeSelectionInView_data();
    void find_keepsTheWholeSelectionInView();
    void queryMode_findsOnlyTheResultsSections();
    void enterInTheFindBox_findsAndLeavesTheCaretAtTheStart();
    void keyInTheFindBox_collapsesThePageSelection();
    void failedNoteStore_stopsAfterTheNoteBoxMessage();

private:
    QString bookPath() const { return m_dir->filePath(QStringLiteral("morvak.mdb")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void FindToolTest::init()
{
    // Runs before each data row as well as each plain test, so every book gets a fresh directory;
    // assigning the new one destroys the old one and removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void FindToolTest::find_data()
{
    QTest::addColumn<QStringList>("bodies");
    QTest::addColumn<int>("sectionsPerPage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<FindSteps>("steps");
    QTest::addColumn<QString>("boxAfter");

    constexpr int N = FindTool::Next, P = FindTool::Previous, F = FindTool::First,
                  L = FindTool::Last;
    const QStringList none;

    QTest::newRow("three on one page: second, third, then the next section")
        << QStringList{"Opening words.", "One lamp, a second lamp, a third lamp.", "No light here.",
                       "The lamp again."}
        << 1 << "lamp" << false
        << FindSteps{{F, 2, 0, none},
                     {N, 2, 1, none},
                     {N, 2, 2, none},
                     {N, 4, 0, none},
                     {N, 4, 0, BothNoMatchMessages}}
        << "lamp";
    // The first page shows sections 1 and 2 together, so the second click selects the lamp of
    // section 2 while section 1 is still current. The third click finds no more in the page and
    // moves the record to section 2, where that same lamp is now occurrence 0.
    QTest::newRow("the page's second section holds the text")
        << QStringList{"The lamp is lit.", "A second lamp burns.", "Nothing here.", "Last words."}
        << 2 << "lamp" << false
        << FindSteps{{F, 1, 0, none},
                     {N, 1, 1, none},
                     {N, 2, 0, none},
                     {N, 2, 0, BothNoMatchMessages}}
        << "lamp";
    // Previous from section 4 lands on the first lamp of section 2, not on its second one. The
    // last step goes back from section 2, finds nothing before it and stays there.
    QTest::newRow("previous, first and last go by sections")
        << QStringList{"Begin.", "lamp one, lamp two", "Middle.", "a lamp three", "End."} << 1
        << "lamp" << false
        << FindSteps{{L, 4, 0, none},
                     {P, 2, 0, none},
                     {N, 2, 1, none},
                     {F, 2, 0, none},
                     {P, 2, 0, BothNoMatchMessages}}
        << "lamp";
    // The box text becomes the word with a blank on each side, and that is looked for as it
    // stands. Section 5 alone has both blanks: the others have the start, the end, a comma, a line
    // break or an "s" next to the word.
    QTest::newRow("whole word: only between blanks")
        << QStringList{"lamp at the start",     "at the end a lamp", "a lamp, and a comma",
                       "a lamp\r\nbroken here", "a true lamp here",  "lamps and lamplight"}
        << 3 << "lamp" << true
        << FindSteps{{F, 5, 0, none},
                     {N, 5, 0, BothNoMatchMessages},
                     {P, 5, 0, BothNoMatchMessages},
                     {L, 5, 0, none}}
        << " lamp ";
    // The two matches of " lamp " start at 3 and 8 and share the blank at 8, so a step that
    // resumed after the selection would miss the second. The box already holds the widened word at
    // the second click and must not gain more blanks. After the failed search the page is composed
    // again, which puts the selection back on the first match.
    QTest::newRow("whole word: two occurrences one blank apart, never widened twice")
        << QStringList{"Begin.", "the lamp lamp burns", "End."} << 1 << "  lamp  " << true
        << FindSteps{{N, 2, 0, none}, {N, 2, 1, none}, {N, 2, 0, BothNoMatchMessages}} << " lamp ";
    QTest::newRow("one character steps through the page")
        << QStringList{"Begin.", "a x y x z x", "No more."} << 1 << "x" << false
        << FindSteps{{N, 2, 0, none},
                     {N, 2, 1, none},
                     {N, 2, 2, none},
                     // The page composed again selects no text of one character.
                     {N, 2, -1, BothNoMatchMessages}}
        << "x";
    // A selection starting at 0 must count as an occurrence already visited, or the second click
    // would select the same word again.
    QTest::newRow("an occurrence at the page's first character")
        << QStringList{"Begin.", "Lamp first, then a lamp, and a lamp.", "lamp ends it."} << 1
        << "lamp" << false
        << FindSteps{{N, 2, 0, none},
                     {N, 2, 1, none},
                     {N, 2, 2, none},
                     {N, 3, 0, none},
                     {N, 3, 0, BothNoMatchMessages}}
        << "lamp";
    QTest::newRow("one character at the page's first character")
        << QStringList{"Begin.", "x marks, x again", "End."} << 1 << "x" << false
        << FindSteps{{N, 2, 0, none}, {N, 2, 1, none}, {N, 2, -1, BothNoMatchMessages}} << "x";
    QTest::newRow("case differs") << QStringList{"Begin.", "The GRACE of it.", "grace too"} << 1
                                  << "Grace" << false << FindSteps{{N, 2, 0, none}, {N, 3, 0, none}}
                                  << "Grace";
    // The typed é has to match É, which a comparison that folds ASCII letters alone would miss.
    // Last stops at section 3 because section 4 has another word.
    QTest::newRow("accented letters in the other case")
        << QStringList{"Begin.", "Le CAFÉ ouvre.", "Un café fermé.", "Une ÉCOLE."} << 1 << "Café"
        << false << FindSteps{{N, 2, 0, none}, {N, 3, 0, none}, {L, 3, 0, none}} << "Café";
    QTest::newRow("a quote stands for itself")
        << QStringList{"Begin.", "dont stop", "don't stop"} << 1 << "don't" << false
        << FindSteps{{N, 3, 0, none}} << "don't";
    // Section 2 is the decoy: "a big b" would match if the star were a wildcard. In the next row
    // "the case" does the same for an underscore that stands for any one character.
    QTest::newRow("a star stands for itself")
        << QStringList{"Begin.", "a big b", "a*b"} << 1 << "a*b" << false
        << FindSteps{{N, 3, 0, none}} << "a*b";
    QTest::newRow("an underscore stands for itself")
        << QStringList{"Begin.", "the case", "snake_case"} << 1 << "e_c" << false
        << FindSteps{{N, 3, 0, none}} << "e_c";
    QTest::newRow("percent, brackets and marks stand for themselves")
        << QStringList{"Begin.", "about 50 men, note a1", "a 5% share [a]?#"} << 1
        << "5% share [a]?#" << false << FindSteps{{N, 3, 0, none}} << "5% share [a]?#";
    // The box ends as "lamp" and a tab. Trimming all white space would drop the tab and stop at
    // section 2 already.
    QTest::newRow("blanks trimmed, a tab kept")
        << QStringList{"Begin.", "a lamp here", "a lamp\tthere"} << 1 << "  lamp\t " << false
        << FindSteps{{N, 3, 0, none}} << "lamp\t";
    QTest::newRow("empty box") << QStringList{"Begin.", "lamp"} << 1 << "" << false
                               << FindSteps{{N, 1, -1, {EmptyText}}} << "";
    QTest::newRow("blank box") << QStringList{"Begin.", "lamp"} << 1 << "   " << false
                               << FindSteps{{L, 1, -1, {EmptyText}}} << "";
    // Trimming leaves nothing and the whole-word blanks make it two, as the box shows afterwards.
    // Section 2 contains two blanks in a row, so searching for the widened text would wrongly move
    // there.
    QTest::newRow("blank box, whole word") << QStringList{"Begin.", "  lamp  "} << 1 << "   "
                                           << true << FindSteps{{F, 1, -1, {EmptyText}}} << "  ";
    // The record search sees the whole body and makes section 2 current, but the selection works
    // on the text in the box, where the word does not appear.
    QTest::newRow("text only past the display limit: nothing selected")
        << QStringList{"Begin.", LongFill + " characters"} << 1 << "characters" << false
        << FindSteps{{F, 2, -1, none}, {N, 2, -1, BothNoMatchMessages}} << "characters";
    QTest::newRow("a second occurrence past the display limit is not stepped to")
        << QStringList{"Begin.", "a lamp " + LongFill + " lamp"} << 1 << "lamp" << false
        << FindSteps{{F, 2, 0, none}, {N, 2, 0, BothNoMatchMessages}} << "lamp";
}

void FindToolTest::find()
{
    QFETCH(QStringList, bodies);
    QFETCH(int, sectionsPerPage);
    QFETCH(QString, typed);
    QFETCH(bool, wholeWord);
    QFETCH(FindSteps, steps);
    QFETCH(QString, boxAfter);

    testsupport::writeBook(bookPath(), rowsOf(bodies));
    FindView find(sectionsPerPage);
    QVERIFY(find.open(bookPath()));
    find.setWholeWord(wholeWord);
    find.txtFind().setText(typed);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const FindStep& step = steps[i];
        // Messages pile up over the life of the view, so the count before the click marks where
        // this step's own messages begin.
        const qsizetype shownBefore = find.messages().size();
        find.click(step.button);

        const QString context = QStringLiteral("step %1").arg(i + 1);
        QVERIFY2(find.records().id() == step.section, qPrintable(context));
        QCOMPARE(find.messages().mid(shownBefore), step.messages);
        // Read after the click, because the click may trim the box text or widen it to a whole
        // word.
        const QString findText = find.txtFind().text();
        if (step.occurrence < 0) {
            QVERIFY2(find.txtMain().selLength() == 0, qPrintable(context));
        } else {
            const int expected = occurrenceStart(find.txtMain().text(), findText, step.occurrence);
            QVERIFY(expected >= 0);
            QVERIFY2(find.txtMain().selStart() == expected, qPrintable(context));
            // The page may hold "GRACE" where the box holds "Grace", so both sides are
            // case-folded.
            QCOMPARE(find.txtMain().selText().toCaseFolded(), findText.toCaseFolded());
        }
    }
    QCOMPARE(find.txtFind().text(), boxAfter);
    for (const auto& shown : find.view().platform.messageBox().shown()) {
        QCOMPARE(shown.title, QStringLiteral("Velmarin"));
        QCOMPARE(shown.icon, platform::MessageIcon::Information);
    }
}

void FindToolTest::find_keepsTheWholeSelectionInView_data()
{
    QTest::addColumn<int>("offset"); // of the word in the page's first section
    QTest::addColumn<int>("sectionLength");
    QTest::addColumn<bool>("shortPageBefore");
    QTest::addColumn<bool>("withinThePage"); // reached by "&Next" from an earlier occurrence

    // A short page has no scroll bar; the long page found gets one after
    // the selection was made and wraps anew.
    QTest::newRow("12,000 in, after a short page") << 12000 << 16000 << true << false;
    QTest::newRow("16,000 in, at the end of the section") << 15990 << 16000 << true << false;
    QTest::newRow("20,000 in, after a short page") << 20000 << 24000 << true << false;
    // The word fills 31,490 to 31,494 and so ends the section, still inside what the box displays.
    QTest::newRow("31,490 in, by the display limit") << 31490 << 31495 << true << false;
    QTest::newRow("16,000 in, after a long page") << 15990 << 16000 << false << false;
    QTest::newRow("a step within the page") << 15990 << 16000 << true << true;
}

void FindToolTest::find_keepsTheWholeSelectionInView()
{
    QFETCH(int, offset);
    QFETCH(int, sectionLength);
    QFETCH(bool, shortPageBefore);
    QFETCH(bool, withinThePage);

    // Words of ordinary length, so that the page wraps as prose does.
    QString first;
    while (first.size() < sectionLength)
        first += QStringLiteral("grace and mercy ");
    // The phrase is 16 characters long, so the loop can overshoot: for 31,495 it stops at 31,504
    // and the rest is cut off.
    first.truncate(sectionLength);
    // Five characters replace five, so the length stays and the word starts exactly at the offset.
    // The section is the first of its page, which makes the offset the expected selection start as
    // well.
    first.replace(offset, 5, QStringLiteral("zebra"));
    if (withinThePage)
        first.replace(40, 5, QStringLiteral("zebra"));
    // The last section is the page shown before the find. Its length decides whether the box
    // already has a scroll bar when the long page arrives.
    const QString last = shortPageBefore ? QStringLiteral("Short.") : first.left(20000);
    testsupport::writeBook(bookPath(), rowsOf({first, QStringLiteral("More text after it."), last}));
    FindView find(2);
    platform::TextBox& box = find.txtMain();
    find.view().window.resize(900, 700);
    // A fixed size gives a fixed wrapping width; the window has to be shown as well, since the
    // test depends on real layout and scrolling.
    box.setGeometry(0, 0, 900, 600);
    find.view().window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&find.view().window));
    QVERIFY(find.open(bookPath()));
    typeFind(find.txtFind(), QStringLiteral("zebra"));

    // The data control's "Last record", then "&First" (and "&Next"), each
    // a click of its own with the events between them.
    find.records().moveLast();
    QCoreApplication::processEvents();
    find.click(FindTool::First);
    QCoreApplication::processEvents();
    if (withinThePage) {
        QCOMPARE(box.selStart(), 40);
        find.click(FindTool::Next);
        QCoreApplication::processEvents();
    }
    QCOMPARE(find.records().id(), 1);
    QCOMPARE(box.selStart(), offset);
    QCOMPARE(box.selText(), QStringLiteral("zebra"));

    // The view is scrolled down to the selection, and all of it is inside.
    QVERIFY(box.verticalScrollBar()->value() > 0);
    // textCursor() returns a copy, so setting its position drops the selection in the copy and not
    // in the box.
    QTextCursor start = box.textCursor();
    start.setPosition(start.selectionStart());
    QTextCursor end = box.textCursor();
    end.setPosition(end.selectionEnd());
    // cursorRect() gives viewport coordinates, which is why the joined rectangle of both ends can
    // be held against the viewport's own rectangle.
    const QRect selection = box.cursorRect(start).united(box.cursorRect(end));
    QVERIFY2(box.viewport()->rect().contains(selection),
             qPrintable(QStringLiteral("selection at %1..%2 in a view %3 high")
                            .arg(selection.top())
                            .arg(selection.bottom())
                            .arg(box.viewport()->height())));
}

// In query mode the record set holds only the result; the find stays in it.
void FindToolTest::queryMode_findsOnlyTheResultsSections()
{
    testsupport::writeBook(
        bookPath(), rowsOf({"a lamp", "a lamp of grace", "a lamp", "grace and a lamp", "a lamp"}));
    FindView find(1);
    QVERIFY(find.open(bookPath()));
    // Sections 2 and 4 hold "grace", while all five hold "lamp". A find that left the result would
    // go to section 5 on Last and to section 3 on Previous.
    find.records().setQuerySource({{{BodyQuery::Join::And, QStringLiteral("grace")}}});
    QVERIFY(find.records().refresh());
    find.txtFind().setText(QStringLiteral("lamp"));

    find.click(FindTool::Last);
    QCOMPARE(find.records().id(), 4);
    find.click(FindTool::Previous);
    QCOMPARE(find.records().id(), 2);
    find.click(FindTool::Next);
    QCOMPARE(find.records().id(), 4);
    find.click(FindTool::Next);
    QCOMPARE(find.records().id(), 4);
    QCOMPARE(find.messages(), BothNoMatchMessages);
}

// Enter as the reader presses it, through the event system: the next
// occurrence is found, the focus is in the page and the caret stands at the
// start of the found text with nothing selected. An occurrence at the
// page's first character is stepped on from like any other.
void FindToolTest::enterInTheFindBox_findsAndLeavesTheCaretAtTheStart()
{
    testsupport::writeBook(bookPath(), rowsOf({"Begin.", "Lamp first, then a lamp.", "End."}));
    FindView find(1);
    QVERIFY(find.open(bookPath()));
    find.view().window.show();
    // Keyboard focus, and so the hasFocus() check below, needs the window to be active.
    QApplication::setActiveWindow(&find.view().window);
    QVERIFY(QTest::qWaitForWindowActive(&find.view().window));
    find.txtFind().setFocus();
    typeFind(find.txtFind(), QStringLiteral("lamp"));

    QTest::keyClick(&find.txtFind(), Qt::Key_Return);
    QCOMPARE(find.records().id(), 2);
    QVERIFY(find.txtMain().hasFocus());
    QCOMPARE(find.txtMain().selStart(), 0);
    QCOMPARE(find.txtMain().selLength(), 0);

    // The first Enter moved the focus into the page, so it has to come back before the next key.
    find.txtFind().setFocus();
    QTest::keyClick(&find.txtFind(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(find.records().id(), 2);
    // The lower-case search skips "Lamp" at 0 and gives the second occurrence. The find had to
    // step on from a bare caret at 0, as Enter leaves nothing selected.
    QCOMPARE(find.txtMain().selStart(), int(find.txtMain().text().lastIndexOf("lamp")));
    QCOMPARE(find.txtMain().selLength(), 0);
    QCOMPARE(find.txtFind().text(), QStringLiteral("lamp"));
    QCOMPARE(find.messages(), QStringList());
}

void FindToolTest::keyInTheFindBox_collapsesThePageSelection()
{
    testsupport::writeBook(bookPath(), rowsOf({"Begin.", "one lamp, two lamps", "End."}));
    FindView find(1);
    QVERIFY(find.open(bookPath()));
    find.txtFind().setText(QStringLiteral("lamp"));
    find.click(FindTool::Next);
    const int start = find.txtMain().selStart();
    QCOMPARE(find.txtMain().selLength(), 4);

    // setText() left the cursor at the end, so the letter is appended. Typing collapses the
    // selection to its start and does not search by itself.
    QTest::keyClick(&find.txtFind(), Qt::Key_S);
    QCOMPARE(find.txtFind().text(), QStringLiteral("lamps"));
    QCOMPARE(find.txtMain().selStart(), start);
    QCOMPARE(find.txtMain().selLength(), 0);
    QCOMPARE(find.records().id(), 2);
}

// A note that cannot be stored keeps the page where it is: the note box has
// told the reader, and the find adds no message of its own. A step within
// the page moves no record, so it still works.
void FindToolTest::failedNoteStore_stopsAfterTheNoteBoxMessage()
{
    testsupport::writeBook(bookPath(), rowsOf({"Begin.", "one lamp, two lamps", "a lamp"}));
    FindView find(1);
    QVERIFY(find.open(bookPath()));
    find.txtFind().setText(QStringLiteral("lamp"));
    QVERIFY(find.records().setBookmark(2));
    find.notes.txtNote.setEditedText(QStringLiteral("kept note"));
    // Deleting the section in the file while the view still shows it makes the pending note
    // impossible to store.
    testsupport::execSql(bookPath(), QStringLiteral("DELETE FROM tblMain WHERE ID = 2"));

    find.click(FindTool::Next);
    QCOMPARE(find.txtMain().selText(), QStringLiteral("lamp"));
    const int secondLamp = find.txtMain().selStart();
    // The first "lamp" starts at 4 and was selected when the page was composed with the find text
    // already in the box, so this click has stepped to the second, at 14.
    QVERIFY(secondLamp > 4);
    QCOMPARE(find.messages(), QStringList());

    // No occurrence is left in the page, so both buttons now need a record move, which the unsaved
    // note blocks.
    for (const int button : {FindTool::Next, FindTool::Last}) {
        find.click(button);
        QCOMPARE(find.records().id(), 2);
        QCOMPARE(find.txtMain().selStart(), secondLamp);
    }
    const auto& shown = find.view().platform.messageBox().shown();
    // Two blocked clicks, yet a single box: the failure is not told again for the second one.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, platform::MessageIcon::Critical);
    QVERIFY(shown[0].text.startsWith(annotations::NoteBox::StoreFailedMessage));
    QCOMPARE(find.notes.txtNote.text(), QStringLiteral("kept note"));
}

QTEST_MAIN(FindToolTest)
#include "findtool_test.moc"
