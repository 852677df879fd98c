// SPDX-License-Identifier: GPL-3.0-or-later
#include "notesview.h"

#include "tests/support/bookfixture.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using annotations::NoteBox;
using platform::BodyQuery;
using platform::Criterion;
using testsupport::storedNote;

using ViewAction = std::function<void(NotesView&)>;
// Lets a test table hold actions as a column: addColumn and QFETCH need the type known to Qt's
// meta-type system. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(ViewAction)

namespace {

// The tests rely on this layout: only sections 2 and 4 have notes, only 2 and 3 contain "grace",
// and page 6 holds section 5 alone.
QList<testsupport::Row> noteRows()
{
    return {
        {1, QStringLiteral("Section one"), 3, QStringLiteral("Part A"), {}},
        {2, QStringLiteral("Section two grace"), 3, QStringLiteral("Part A"),
         QStringLiteral("second note")},
        {3, QStringLiteral("Section three grace"), 4, QStringLiteral("Part A"), {}},
        {4, QStringLiteral("Section four"), 5, QStringLiteral("Part B"), QStringLiteral("fourth")},
        {5, QStringLiteral("Section five"), 6, QStringLiteral("Part B"), {}},
        {6, QStringLiteral("Section six"), 7, QStringLiteral("Part B"), {}},
    };
}

// Matches sections 2 and 3 of noteRows(), so a query's first record is not the first of the table.
BodyQuery graceQuery()
{
    return {{{BodyQuery::Join::And, QStringLiteral("grace")}}};
}

// Types into the note box as the reader would, replacing what it shows.
void typeNote(platform::TextBox& box, const QString& text)
{
    box.selectAll();
    // Real key presses, so the box counts the text as the reader's edit; the first key replaces
    // the selection.
    QTest::keyClicks(&box, text);
}

// Sends the event straight to the box, so the test needs neither a shown window nor real keyboard
// focus.
void loseFocus(platform::TextBox& box)
{
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&box, &event);
}

void moveMouseOver(platform::TextBox& box)
{
    const QPointF inside(5, 5);
    QMouseEvent event(QEvent::MouseMove, inside, box.viewport()->mapToGlobal(inside), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // Goes to the viewport, the child widget in which a scrolling text box receives its mouse
    // events. No button is held, so this is plain movement and not a selection.
    QCoreApplication::sendEvent(box.viewport(), &event);
}

} // namespace

// Drives a whole view with its note box against a book file on disk. A test types or triggers
// something in the box, moves through the record set, then reads the note back from the file by
// its own path. Between them the tests cover when a note is shown, when it is stored and in which
// section, and what happens when it cannot be stored.
class NoteBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Sends the standard paths to Qt's test locations, away from the settings and data of whoever
    // runs the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void designText_replacedWhenBookOpens();
    void threeSectionPage_showsOnlyFirstSectionNote_data();
    void threeSectionPage_showsOnlyFirstSectionNote();

    void typedNote_storedInSectionLeft_data();
    void typedNote_storedInSectionLeft();
    void queryMode_noteStoredInQuerySection();

    void blankRule_data();
    void blankRule();

    void storePendingNote_storesWithoutMoving();

    void failedStore_reportedOnceAndKept();
    void failedStore_changedEditReportedAgain();
    void failedStorePending_reportedEachTimeAndKept();

    void readOnlyBook_boxReadOnlyAndBlankRuleIdle();
    void noteBoxGone_recordSetMovesOn();

private:
    // The view opens this path, and storedNote() and execSql() use it too, so a test can look at
    // or change the file behind the view's back.
    QString bookPath() const { return m_dir->filePath(QStringLiteral("morvak.mdb")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and before each row of a table, so a note stored or
// a section deleted by one never reaches the next.
void NoteBoxTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    testsupport::writeBook(bookPath(), noteRows());
}

void NoteBoxTest::designText_replacedWhenBookOpens()
{
    NotesView notes;
    // Before a book is open the box still shows the text it was designed with.
    QCOMPARE(notes.txtNote.text(), QStringLiteral("Enter Your Note Here\r\n"));
    QVERIFY(notes.open(bookPath()));
    QCOMPARE(notes.txtNote.text(), QString());
    // Replacing the design text must not count as an edit, or the next move would store a note the
    // reader never wrote.
    QVERIFY(!notes.txtNote.isEdited());
}

void NoteBoxTest::threeSectionPage_showsOnlyFirstSectionNote_data()
{
    QTest::addColumn<qint64>("firstSection");
    QTest::addColumn<QString>("shownNote");

    // Sections 1 to 3 share the page. The note of section 2 must not be shown as if it belonged to
    // section 1.
    QTest::newRow("first has none, second has one") << qint64(1) << QString();
    // Sections 2 to 4 share the page, and section 4 has a note as well; only that of section 2 may
    // appear.
    QTest::newRow("first has one, third has none") << qint64(2) << QStringLiteral("second note");
}

void NoteBoxTest::threeSectionPage_showsOnlyFirstSectionNote()
{
    QFETCH(qint64, firstSection);
    QFETCH(QString, shownNote);

    NotesView notes(3);
    QVERIFY(notes.open(bookPath()));
    QVERIFY(notes.records().setBookmark(firstSection));

    // Each body starts with "Section ", so three matches prove that three sections are on the
    // page.
    QCOMPARE(notes.view.txtMain.text().count(QStringLiteral("Section ")), 3);
    QCOMPARE(notes.records().id(), firstSection);
    QCOMPARE(notes.txtNote.text(), shownNote);
    QVERIFY(!notes.txtNote.isEdited());
}

// Each row is one way of leaving section 2 with an unsaved edit, and the section the reader is on
// afterwards. The note must be stored in 2 wherever the action lands.
void NoteBoxTest::typedNote_storedInSectionLeft_data()
{
    QTest::addColumn<ViewAction>("move");
    QTest::addColumn<qint64>("landsOn");

    QTest::newRow("next") << ViewAction([](NotesView& v) { v.records().moveNext(); }) << qint64(3);
    QTest::newRow("previous") << ViewAction([](NotesView& v) { v.records().movePrevious(); })
                              << qint64(1);
    QTest::newRow("first") << ViewAction([](NotesView& v) { v.records().moveFirst(); })
                           << qint64(1);
    QTest::newRow("last") << ViewAction([](NotesView& v) { v.records().moveLast(); }) << qint64(6);
    QTest::newRow("data control button")
        << ViewAction([](NotesView& v) { v.view.datMain.moveNext(); }) << qint64(3);
    QTest::newRow("bookmark set") << ViewAction([](NotesView& v) { v.records().setBookmark(5); })
                                  << qint64(5);
    QTest::newRow("find that matches")
        << ViewAction([](NotesView& v) { v.records().findNext(Criterion::bodyContains("four")); })
        << qint64(4);
    // The position stays at 2, yet the note is stored: the store comes with the attempt to move
    // and does not wait for its success.
    QTest::newRow("find that matches nothing")
        << ViewAction([](NotesView& v) { v.records().findNext(Criterion::bodyContains("none")); })
        << qint64(2);
    QTest::newRow("page change") << ViewAction([](NotesView& v) { v.view.navigator.changePage(6); })
                                 << qint64(5);
    // Composing the page again moves nowhere, but it stores the edit as a move does.
    QTest::newRow("page composition")
        << ViewAction([](NotesView& v) { v.view.composer.WriteTextToScreen(); }) << qint64(2);
    // A refresh starts the record set again at its first section, here 1.
    QTest::newRow("refresh") << ViewAction([](NotesView& v) { v.records().refresh(); })
                             << qint64(1);
    // The new source takes effect with the refresh, which lands on the first match. That is
    // section 2 again, now as the first record of the query.
    QTest::newRow("query source") << ViewAction([](NotesView& v) {
        v.records().setQuerySource(graceQuery());
        v.records().refresh();
    }) << qint64(2);
}

void NoteBoxTest::typedNote_storedInSectionLeft()
{
    QFETCH(ViewAction, move);
    QFETCH(qint64, landsOn);

    NotesView notes(2);
    QVERIFY(notes.open(bookPath()));
    QVERIFY(notes.records().setBookmark(2));
    typeNote(notes.txtNote, QStringLiteral("typed"));
    // Return makes a line break, which the box gives back, and the book stores, as a carriage
    // return and a line feed.
    QTest::keyClick(&notes.txtNote, Qt::Key_Return);
    QTest::keyClicks(&notes.txtNote, QStringLiteral("note"));
    // Without a pending edit the checks below would prove nothing about storing it.
    QVERIFY(notes.txtNote.isEdited());

    move(notes);

    const QString typed = QStringLiteral("typed\r\nnote");
    QCOMPARE(notes.records().id(), landsOn);
    QCOMPARE(storedNote(bookPath(), 2), QVariant(typed));
    QVERIFY(!notes.txtNote.isEdited());
    // Going back reads the note from the record set again, so the text compared next is the stored
    // one and not a leftover in the box.
    QVERIFY(notes.records().setBookmark(2));
    QCOMPARE(notes.txtNote.text(), typed);
    // Only a failed store is ruled out. Other messages are let through, since the rows act in very
    // different ways.
    for (const QString& message : notes.messages())
        QVERIFY(!message.startsWith(NoteBox::StoreFailedMessage));
}

// In a query the place of a record differs from its place in the table: section 3 is the second
// record here. The note must follow the section's ID.
void NoteBoxTest::queryMode_noteStoredInQuerySection()
{
    NotesView notes(1);
    QVERIFY(notes.open(bookPath()));
    notes.records().setQuerySource(graceQuery());
    notes.records().refresh();
    QVERIFY(notes.records().moveNext());
    QCOMPARE(notes.records().id(), qint64(3));

    typeNote(notes.txtNote, QStringLiteral("in query"));
    QVERIFY(notes.records().movePrevious());
    QCOMPARE(storedNote(bookPath(), 3), QVariant(QStringLiteral("in query")));

    // Leaving query mode is a refresh too: it stores as well.
    typeNote(notes.txtNote, QStringLiteral("leaving"));
    // Choosing the table as source is followed by a refresh, and the edit made in section 2 is
    // stored before the record set starts again at section 1.
    notes.records().setTableSource();
    notes.records().refresh();
    QCOMPARE(storedNote(bookPath(), 2), QVariant(QStringLiteral("leaving")));
    QCOMPARE(notes.records().id(), qint64(1));
}

// Leaving the box, or moving the mouse over it, puts EmptyNote into a box without a note and
// leaves an existing note alone. Section 3 has no note and section 4 has one.
void NoteBoxTest::blankRule_data()
{
    QTest::addColumn<ViewAction>("trigger");
    QTest::addColumn<qint64>("section");
    QTest::addColumn<QVariant>("storedAfterMove");

    const ViewAction focusLost = [](NotesView& v) { loseFocus(v.txtNote); };
    const ViewAction mouseMoved = [](NotesView& v) { moveMouseOver(v.txtNote); };
    const QVariant none;
    QTest::newRow("focus lost, no note") << focusLost << qint64(3) << QVariant(NoteBox::EmptyNote);
    QTest::newRow("mouse moved, no note")
        << mouseMoved << qint64(3) << QVariant(NoteBox::EmptyNote);
    QTest::newRow("focus lost, a note") << focusLost << qint64(4) << QVariant("fourth");
    QTest::newRow("mouse moved, a note") << mouseMoved << qint64(4) << QVariant("fourth");
}

void NoteBoxTest::blankRule()
{
    QFETCH(ViewAction, trigger);
    QFETCH(qint64, section);
    QFETCH(QVariant, storedAfterMove);

    NotesView notes(1);
    QVERIFY(notes.open(bookPath()));
    QVERIFY(notes.records().setBookmark(section));

    trigger(notes);
    QCOMPARE(notes.txtNote.text(), storedAfterMove.toString());
    // The filled-in text counts as an edit, which is why the next move stores it. An existing note
    // must not be marked as edited by the trigger.
    QCOMPARE(notes.txtNote.isEdited(), storedAfterMove == QVariant(NoteBox::EmptyNote));
    QVERIFY(notes.records().moveNext());
    QCOMPARE(storedNote(bookPath(), section), storedAfterMove);
}

// Stores on request, as a closing window needs: true is returned, the position stays and the edit
// is no longer pending.
void NoteBoxTest::storePendingNote_storesWithoutMoving()
{
    NotesView notes(1);
    QVERIFY(notes.open(bookPath()));
    QVERIFY(notes.records().setBookmark(4));
    typeNote(notes.txtNote, QStringLiteral("pending"));

    QVERIFY(notes.noteBox.storePendingNote());
    QCOMPARE(storedNote(bookPath(), 4), QVariant(QStringLiteral("pending")));
    QCOMPARE(notes.records().id(), qint64(4));
    QVERIFY(!notes.txtNote.isEdited());
    QCOMPARE(notes.messages(), QStringList());
}

// A note whose section has gone from the file (another program deleted it)
// cannot be stored: the move is refused and the note kept.
void NoteBoxTest::failedStore_reportedOnceAndKept()
{
    NotesView notes(1);
    QVERIFY(notes.open(bookPath()));
    QVERIFY(notes.records().setBookmark(2));
    typeNote(notes.txtNote, QStringLiteral("kept note"));
    // Deleted through the file and not through the view, which still stands on section 2 and finds
    // out only when it tries to store.
    testsupport::execSql(bookPath(), QStringLiteral("DELETE FROM tblMain WHERE ID = 2"));

    // The first of four attempts to leave with the same unsaved text. All are refused, but only
    // this one shows a message.
    QVERIFY(!notes.records().moveNext());
    notes.view.datMain.moveNext();
    notes.records().findFirst(Criterion::bodyContains(QStringLiteral("six")));
    notes.view.composer.WriteTextToScreen();

    // A reference to the live list of messages, so the count at the end of the test also covers
    // the later move.
    const auto& shown = notes.view.platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].icon, platform::MessageIcon::Critical);
    QVERIFY(shown[0].text.startsWith(NoteBox::StoreFailedMessage + QStringLiteral("\r\n\r\n")));
    // The 4 stands for the two line breaks after the fixed message; anything longer means that a
    // reason follows.
    QVERIFY(shown[0].text.size() > NoteBox::StoreFailedMessage.size() + 4); // the reason
    QCOMPARE(notes.records().id(), qint64(2));
    QCOMPARE(notes.txtNote.text(), QStringLiteral("kept note"));
    QVERIFY(notes.txtNote.isEdited());

    // Once the section is back, the next move stores the kept note.
    testsupport::execSql(bookPath(), QStringLiteral("INSERT INTO tblMain (ID, body, page) "
                                                    "VALUES (2, 'Section two grace', 3)"));
    // The edit was still pending, so it goes into the new row without being typed again and
    // without another message.
    QVERIFY(notes.records().moveNext());
    QCOMPARE(storedNote(bookPath(), 2), QVariant(QStringLiteral("kept note")));
    QCOMPARE(shown.size(), 1);
}

// A failure is reported once for each text: after more typing the edit is a different one, and the
// next refused move tells the reader again.
void NoteBoxTest::failedStore_changedEditReportedAgain()
{
    NotesView notes(1);
    QVERIFY(notes.open(bookPath()));
    QVERIFY(notes.records().setBookmark(2));
    typeNote(notes.txtNote, QStringLiteral("first try"));
    testsupport::execSql(bookPath(), QStringLiteral("DELETE FROM tblMain WHERE ID = 2"));
    QVERIFY(!notes.records().moveNext());

    QTest::keyClicks(&notes.txtNote, QStringLiteral(", again"));
    QVERIFY(!notes.records().moveNext());

    QCOMPARE(notes.messages().size(), 2);
    QCOMPARE(notes.txtNote.text(), QStringLiteral("first try, again"));
}

// At the window's close the reader must learn why it stays open, even for
// an edit already reported; moves in between do not repeat it.
void NoteBoxTest::failedStorePending_reportedEachTimeAndKept()
{
    NotesView notes(1);
    QVERIFY(notes.open(bookPath()));
    QVERIFY(notes.records().setBookmark(4));
    typeNote(notes.txtNote, QStringLiteral("closing"));
    testsupport::execSql(bookPath(), QStringLiteral("DELETE FROM tblMain WHERE ID = 4"));

    // Each direct request reports the failure, while the move between them adds nothing for the
    // same text. Two messages for three attempts.
    QVERIFY(!notes.noteBox.storePendingNote());
    QVERIFY(!notes.records().moveNext());
    QVERIFY(!notes.noteBox.storePendingNote());

    QCOMPARE(notes.messages().size(), 2);
    QCOMPARE(notes.txtNote.text(), QStringLiteral("closing"));
    QVERIFY(notes.txtNote.isEdited());
    QCOMPARE(notes.records().id(), qint64(4));
}

// With a read-only book nothing may put text into the box, neither keys nor the blank rule, since
// an edit there could never be stored and would block the next move.
void NoteBoxTest::readOnlyBook_boxReadOnlyAndBlankRuleIdle()
{
    NotesView notes(1);
    QVERIFY(notes.open(bookPath(), platform::BookDatabase::OpenMode::ReadOnly));
    QVERIFY(notes.txtNote.isReadOnly());
    QVERIFY(notes.records().setBookmark(3));

    loseFocus(notes.txtNote);
    moveMouseOver(notes.txtNote);
    QTest::keyClicks(&notes.txtNote, QStringLiteral("x"));
    QCOMPARE(notes.txtNote.text(), QString());
    QVERIFY(!notes.txtNote.isEdited());

    // Leaving section 3 succeeds because no edit is pending, and the next section with a note
    // still shows it.
    QVERIFY(notes.records().moveNext());
    QVERIFY(notes.records().setBookmark(4));
    QCOMPARE(notes.txtNote.text(), QStringLiteral("fourth"));
    // A null value: the section has no note at all, so EmptyNote did not reach the file.
    QCOMPARE(storedNote(bookPath(), 3), QVariant());
    QCOMPARE(notes.messages(), QStringList());
}

// The record set must be able to outlive a note box bound to it. If it still called the deleted
// box, the second move would fail or crash.
void NoteBoxTest::noteBoxGone_recordSetMovesOn()
{
    ReadingView view(1);
    QVERIFY(view.open(bookPath()));
    // The window is its parent, but deleting the box early is fine: Qt takes a deleted child out
    // of its parent's list, so it is not deleted twice.
    auto* txtNote = new platform::TextBox(&view.window);
    (new NoteBox(view.context(), *txtNote))->bind();
    QVERIFY(view.records().moveNext());
    QCOMPARE(txtNote->text(), QStringLiteral("second note"));

    delete txtNote; // takes its binding with it
    QVERIFY(view.records().moveNext());
    QCOMPARE(view.records().id(), qint64(3));
}

// Unlike a test without a user interface, this one creates widgets and so needs the full
// application object that this macro sets up.
QTEST_MAIN(NoteBoxTest)
#include "notebox_test.moc"
