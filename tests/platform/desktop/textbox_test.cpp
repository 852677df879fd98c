// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/textbox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using platform::TextBox;

namespace {

// Checks a text widget that works with two ways of counting: the exact text, where CR LF is two
// characters, and the shown document, where a break of whatever kind is one. The tests set a text,
// select or type in it, then compare what the box reports in text positions with what its cursor
// and blocks hold. They also cover the edited mark, which typing and setEditedText set and setText
// and clearEdited clear, as well as scrolling, the wrap mode and two signals. Each test builds its
// own box, so their order does not matter.
const QString CrLf = QStringLiteral("\r\n");
const QChar Nbsp(0x00A0);

// The lines the widget shows.
QStringList shownLines(const TextBox& box)
{
    // A QTextDocument has at least one block, so an empty text gives a list of one empty string,
    // not an empty list.
    QStringList lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

} // namespace

// Qt Test finds the tests through these private slots. A slot ending in _data fills a table, and
// the slot of the same name without the ending runs once per row, reading the columns with QFETCH;
// the two names must stay in step.
class TextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void setText_keepsExactTextAndShowsOneBreakPerPair_data();
    void setText_keepsExactTextAndShowsOneBreakPerPair();
    void select_acrossLineBreaks_keepsExactPositions_data();
    void select_acrossLineBreaks_keepsExactPositions();
    void select_bringsTheWholeSelectionIntoView_data();
    void select_bringsTheWholeSelectionIntoView();
    void positions_mapBothWaysAroundEveryBreak();
    void selStartAndLength_collapseExtendAndClamp();
    void readerEdit_setsEditedAndReadsBreaksAsCrLf();
    void readerEdit_keepsNonBreakingSpaces();
    void readerEdit_thenSelection_usesEditedText();
    void setEditedText_isAnEdit_setTextIsNot();
    void longWord_breaksAnywhereOtherTextBetweenWords_data();
    void longWord_breaksAnywhereOtherTextBetweenWords();
    void focusOut_emitsFocusLost();
    void mouseMoveWithoutButton_emitsMouseMoved();
};

void TextBoxTest::setText_keepsExactTextAndShowsOneBreakPerPair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one CR LF") << "first\r\nsecond" << QStringList{"first", "second"};
    QTest::newRow("empty line between") << "title\r\n\r\nbody" << QStringList{"title", "", "body"};
    QTest::newRow("trailing CR LF") << "end\r\n" << QStringList{"end", ""};
    QTest::newRow("lone LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
    // Only CR followed by LF forms a pair. In this order each character breaks on its own, which
    // leaves an empty line between "a" and "b".
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("non-breaking space")
        << QStringLiteral("p.") + Nbsp + QStringLiteral("12")
        << QStringList{QStringLiteral("p.") + Nbsp + QStringLiteral("12")};
    QTest::newRow("empty") << "" << QStringList{""};
}

// A boundary between blocks does not tell whether it came from CR LF, CR or LF, so text() cannot
// be rebuilt from the shown lines alone. Comparing both catches a box that normalises the breaks.
void TextBoxTest::setText_keepsExactTextAndShowsOneBreakPerPair()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    TextBox box;
    box.setText(text);
    QCOMPARE(box.text(), text);
    QCOMPARE(shownLines(box), lines);
    QVERIFY(!box.isEdited());
}

void TextBoxTest::select_acrossLineBreaks_keepsExactPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("shownSelection");

    // Text positions: "Alpha" 0 to 4, two pairs 5 to 8, "Beta gamma" 9 to 18, a pair 19 and 20,
    // "Delta" 21 to 25, so 26 characters in all. The widget counts 23, one less for each pair.
    const QString page = QStringLiteral("Alpha\r\n\r\nBeta gamma\r\nDelta");
    QTest::newRow("word after two pairs") << page << 9 << 4 << "Beta"
                                          << "Beta";
    QTest::newRow("word after three pairs") << page << 21 << 5 << "Delta"
                                            << "Delta";
    // Eight text characters (2 + 4 + 2) become six in the widget, since selectedText() gives one
    // paragraph separator for each break.
    QTest::newRow("over two pairs") << page << 3 << 8 << "ha\r\n\r\nBe"
                                    << QStringLiteral("ha") + QChar::ParagraphSeparator +
                                           QChar::ParagraphSeparator + QStringLiteral("Be");
    QTest::newRow("just the pair") << page << 5 << 2 << "\r\n"
                                   << QString(QChar::ParagraphSeparator);
    QTest::newRow("lone LF counts one") << "a\nbc" << 2 << 2 << "bc"
                                        << "bc";
    // The breaks before "c" take two characters and one: a 0, CR LF 1 and 2, b 3, LF 4, c 5. A
    // mapping that took each break for a pair would miss it.
    QTest::newRow("mixed breaks") << "a\r\nb\nc\rd" << 5 << 3 << "c\rd"
                                  << QStringLiteral("c") + QChar::ParagraphSeparator +
                                         QStringLiteral("d");
    QTest::newRow("whole text") << page << 0 << 26 << page
                                << QString(page).replace(CrLf, QString(QChar::ParagraphSeparator));
}

// The first three checks read the selection back in text positions; the last looks at the widget's
// own cursor, so two errors that cancel out in the mapping still show.
void TextBoxTest::select_acrossLineBreaks_keepsExactPositions()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);
    QFETCH(QString, shownSelection);

    TextBox box;
    box.setText(text);
    box.select(start, length);
    QCOMPARE(box.selStart(), start);
    QCOMPARE(box.selLength(), length);
    QCOMPARE(box.selText(), selected);
    QCOMPARE(box.textCursor().selectedText(), shownSelection);
}

void TextBoxTest::select_bringsTheWholeSelectionIntoView_data()
{
    QTest::addColumn<bool>("fromTheEnd"); // the view scrolled to the end first
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("lines");      // that the selection spans

    QTest::newRow("below the view, one line") << false << 150 << 1;
    QTest::newRow("below the view, over a line break") << false << 150 << 2;
    QTest::newRow("above the view, one line") << true << 40 << 1;
    // Scrolling up to the caret at its end alone would leave its start out.
    QTest::newRow("above the view, over a line break") << true << 40 << 2;
}

void TextBoxTest::select_bringsTheWholeSelectionIntoView()
{
    QFETCH(bool, fromTheEnd);
    QFETCH(int, firstLine);
    QFETCH(int, lines);

    QStringList text;
    // The number is padded to three digits, so each line has 8 characters and, with its CR LF,
    // takes up 10. The position arithmetic below depends on that.
    for (int line = 0; line < 200; ++line)
        text << QStringLiteral("line %1").arg(line, 3, 10, QLatin1Char('0'));
    TextBox box;
    box.resize(300, 200);
    box.show();
    // Whether a caret is in view depends on the real size of the viewport, so the window has to be
    // on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(text.join(CrLf));
    // Lets pending layout work run before the scroll bar's maximum is read.
    QCoreApplication::processEvents();
    if (fromTheEnd)
        box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());

    // From the last character of one line over into the next ones.
    const int lineLength = int(text[0].size() + CrLf.size());
    const int start = firstLine * lineLength + (lines > 1 ? int(text[0].size()) - 1 : 0);
    const int end = (firstLine + lines - 1) * lineLength + 3;
    box.select(start, end - start);

    // textCursor() returns a copy, so moving it leaves the box's selection alone. setPosition()
    // also drops the anchor, which gives a bare caret at each end to measure.
    QTextCursor first = box.textCursor();
    first.setPosition(first.selectionStart());
    QTextCursor last = box.textCursor();
    last.setPosition(last.selectionEnd());
    // cursorRect() is in viewport coordinates, hence the comparison with the viewport's rectangle
    // and not the box's.
    QVERIFY(box.viewport()->rect().contains(box.cursorRect(first)));
    QVERIFY(box.viewport()->rect().contains(box.cursorRect(last)));
}

// Walks through every text position, the end included, and maps it to the widget and back. The
// text mixes a double pair, a lone LF and a pair at the very end.
void TextBoxTest::positions_mapBothWaysAroundEveryBreak()
{
    TextBox box;
    const QString text = QStringLiteral("ab\r\n\r\ncd\ne\r\n");
    box.setText(text);

    // Positions outside a pair map to the same character both ways.
    for (int position = 0; position <= text.size(); ++position) {
        // The bounds are tested before the characters are read, as position runs up to
        // text.size(), one past the last character.
        const bool insidePair = position > 0 && text[position - 1] == u'\r' &&
                                position < text.size() && text[position] == u'\n';
        if (insidePair) {
            // Between CR and LF: on the line break itself.
            QCOMPARE(box.toTextPosition(box.toWidgetPosition(position)), position - 1);
            continue;
        }
        QCOMPARE(box.toTextPosition(box.toWidgetPosition(position)), position);
    }
    // characterCount() includes the closing separator of the last block, so the last place for a
    // caret is one less: here 12 in the text and 9 in the widget.
    QCOMPARE(box.toWidgetPosition(text.size()), box.document()->characterCount() - 1);
    QCOMPARE(box.toWidgetPosition(6), 4); // "c" after two pairs
    QCOMPARE(box.toTextPosition(4), 6);
}

// The text has 15 characters: "one" 0 to 2, "two" 5 to 7, "three" 10 to 14. The steps build on
// each other, each starting from the selection the last one left.
void TextBoxTest::selStartAndLength_collapseExtendAndClamp()
{
    TextBox box;
    box.setText(QStringLiteral("one\r\ntwo\r\nthree"));

    box.select(0, 7);
    // Moving the start drops the old selection of 7 instead of keeping its length or its end.
    box.setSelStart(5);
    QCOMPARE(box.selStart(), 5);
    QCOMPARE(box.selLength(), 0);

    box.setSelLength(3);
    QCOMPARE(box.selText(), QStringLiteral("two"));

    // The length is cut at the end of the text: from 5 there are 10 characters left, not 100.
    box.setSelLength(100);
    QCOMPARE(box.selText(), QStringLiteral("two\r\nthree"));

    // A start below zero becomes 0 and the length still counts from there, so two characters are
    // selected, not none.
    box.select(-4, 2);
    QCOMPARE(box.selStart(), 0);
    QCOMPARE(box.selText(), QStringLiteral("on"));

    box.setSelStart(99);
    QCOMPARE(box.selStart(), 15);
    QCOMPARE(box.selLength(), 0);
}

// Once the reader has typed, the text is no longer the one that was set: even the untouched LF
// after "first" then reads as CR LF. Both the new paragraph and the line break inside a block read
// the same way.
void TextBoxTest::readerEdit_setsEditedAndReadsBreaksAsCrLf()
{
    TextBox box;
    box.setText(QStringLiteral("first\nsecond"));
    box.show();
    box.setFocus();

    QTextCursor cursor = box.textCursor();
    cursor.movePosition(QTextCursor::End);
    box.setTextCursor(cursor);
    QTest::keyClicks(&box, QStringLiteral(" line"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("third"));
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier); // a line break inside the block
    QTest::keyClicks(&box, QStringLiteral("fourth"));

    QVERIFY(box.isEdited());
    QCOMPARE(box.text(), QStringLiteral("first\r\nsecond line\r\nthird\r\nfourth"));
}

// QTextDocument::toPlainText() turns U+00A0 into an ordinary space, so a text rebuilt that way
// after an edit would lose it.
void TextBoxTest::readerEdit_keepsNonBreakingSpaces()
{
    TextBox box;
    const QString text = QStringLiteral("a") + Nbsp + QStringLiteral("b");
    box.setText(text);
    box.show();
    box.setFocus();
    box.setSelStart(int(text.size()));
    QTest::keyClicks(&box, QStringLiteral("c"));

    QCOMPARE(box.text(), text + QStringLiteral("c"));
}

// Return splits "ab" into "a" CR LF "b". Position 3 lies outside the text first set, so selecting
// there works only if positions are mapped through the edited text.
void TextBoxTest::readerEdit_thenSelection_usesEditedText()
{
    TextBox box;
    box.setText(QStringLiteral("ab"));
    box.show();
    box.setFocus();
    box.setSelStart(1);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), QStringLiteral("a\r\nb"));

    box.select(3, 1);
    QCOMPARE(box.selText(), QStringLiteral("b"));
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("b"));
}

void TextBoxTest::setEditedText_isAnEdit_setTextIsNot()
{
    TextBox box;
    box.setEditedText(QStringLiteral("x\r\ny"));
    QVERIFY(box.isEdited());
    QCOMPARE(box.text(), QStringLiteral("x\r\ny"));

    box.setText(QStringLiteral("z"));
    QVERIFY(!box.isEdited());

    // Clearing the mark must leave the text as it is, unlike setText(), which replaces the text
    // and clears the mark together.
    box.setEditedText(QStringLiteral("w"));
    box.clearEdited();
    QVERIFY(!box.isEdited());
    QCOMPARE(box.text(), QStringLiteral("w"));
}

// The event is sent straight to the box, so the test needs neither a shown window nor real focus.
void TextBoxTest::focusOut_emitsFocusLost()
{
    TextBox box;
    QSignalSpy lost(&box, &TextBox::focusLost);
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &event);
    QCOMPARE(lost.count(), 1);
}

void TextBoxTest::mouseMoveWithoutButton_emitsMouseMoved()
{
    TextBox box;
    box.resize(200, 100);
    // Without mouse tracking Qt delivers moves only while a button is held. The event sent below
    // goes around that filter, so tracking needs this check of its own.
    QVERIFY(box.viewport()->hasMouseTracking());
    QSignalSpy moved(&box, &TextBox::mouseMoved);
    const QPointF at(10, 10);
    QMouseEvent event(QEvent::MouseMove, at, box.viewport()->mapToGlobal(at), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // A scroll area gets its mouse events through the viewport, so the event goes there and not to
    // the box.
    QApplication::sendEvent(box.viewport(), &event);
    QCOMPARE(moved.count(), 1);
}

void TextBoxTest::longWord_breaksAnywhereOtherTextBetweenWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");
    const QString word = QStringLiteral("morning");
    // This text of 1,100,000 characters is longer than the one without a blank, yet breaks between
    // words: the length of a word decides, not that of the text.
    QTest::newRow("prose") << QStringLiteral("Psalm of the morning, ").repeated(50000) << false;
    QTest::newRow("a note of 1 MB without a blank") << word.repeated(150000) << true;
    // This row and the next pin the limit: a word of 10,001 characters switches the mode, one of
    // 10,000 does not.
    QTest::newRow("a long word among words")
        << QStringLiteral("see ") + QString(10001, u'x') + QStringLiteral(" here") << true;
    QTest::newRow("a word just short enough")
        << QStringLiteral("see ") + QString(10000, u'x') + QStringLiteral(" here") << false;
}

// Laying out a word of many lines looks for its end again on each of them:
// such a text breaks anywhere, and lays out in a moment (measured in the
// bench); a box shown such a text and then prose breaks between words again.
void TextBoxTest::longWord_breaksAnywhereOtherTextBetweenWords()
{
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    TextBox box;
    box.resize(400, 200);
    box.show();
    box.setText(text);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.wordWrapMode(), anywhere ? QTextOption::WrapAnywhere
                                          : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The same box is used again on purpose, since a wrap mode left over from the long word would
    // not show in a new one.
    box.setText(QStringLiteral("a short note"));
    QCOMPARE(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(shownLines(box), QStringList{"a short note"});
}

QTEST_MAIN(TextBoxTest)
#include "textbox_test.moc"
