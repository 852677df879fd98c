// SPDX-License-Identifier: GPL-3.0-or-later
#include "notesview.h"

#include "annotations/sectionnotes/notesearchdialog.h"
#include "platform/desktop/twips.h"
#include "tests/support/bookfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using annotations::NoteSearchDialog;
using platform::BodyQuery;
using platform::MessageIcon;

namespace {

// Drives the note search window by its buttons and keys over a ten-section book written afresh for
// each run, and checks what the reader would see afterwards. A test usually opens the book at a
// chosen section through openAt, presses a button found by its object name, then compares the
// current section, the note box's selection and the messages shown. The expected sections and
// offsets in the data tables are counted by hand from searchRows, so a change to a note there
// shifts them. The order matters: the book must be open and positioned before a search, since
// searches run from the current section.
const QString NoMoreText = QStringLiteral("No more text found with your attributes.");

// Section n has the body "Section n ..." and the note below.
QList<testsupport::Row> searchRows()
{
    // The notes are picked as near misses for one another: "Fast" against "fasting" and "Feast",
    // "it's" against "its", and a literal star that would match everything if taken as a wildcard.
    // Sections 1 and 8 have no note at all, while section 5 has a note of one blank. Only sections
    // 2 and 3 have "grace" in the body, which gives the query test a result smaller than the book.
    return {
        {1, QStringLiteral("Section 1"), 3, QStringLiteral("Part A"), {}},
        {2, QStringLiteral("Section 2 grace"), 3, QStringLiteral("Part A"),
         QStringLiteral("We Fast at dawn")},
        {3, QStringLiteral("Section 3 grace"), 4, QStringLiteral("Part A"),
         QStringLiteral("days of fasting")},
        {4, QStringLiteral("Section 4"), 5, QStringLiteral("Part A"),
         QStringLiteral("Note: it's * here")},
        {5, QStringLiteral("Section 5"), 6, QStringLiteral("Part B"), QStringLiteral(" ")},
        {6, QStringLiteral("Section 6"), 7, QStringLiteral("Part B"),
         QStringLiteral("Fast again, Fast")},
        {7, QStringLiteral("Section 7"), 8, QStringLiteral("Part B"), QStringLiteral("its here x")},
        {8, QStringLiteral("Section 8"), 9, QStringLiteral("Part B"), {}},
        {9, QStringLiteral("Section 9"), 9, QStringLiteral("Part B"),
         QStringLiteral("line\r\nthe Feast")},
        // An emoji takes two UTF-16 units.
        {10, QStringLiteral("Section 10"), 10, QStringLiteral("Part B"),
         QStringLiteral("a\U0001F600 rose")},
    };
}

// The index is part of the object name, so the dialog's own constants, such as FindNext, pick the
// button directly. The result is null if no child has that name, and callers use it unchecked.
QPushButton* button(QWidget* dialog, int index)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("cmdNoteSearch(%1)").arg(index));
}

QLineEdit* searchBox(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("txtNoteSearch"));
}

} // namespace

// Each test builds its own view and window. Tests with a _data twin run once per row, and init
// runs before each row, so a note stored or a section deleted by one row never reaches the next.
class NoteSearchTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode points the standard per-user folders at separate test locations, which keeps the
    // run away from the real settings and data of whoever starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void window_isFixedDialogAtTopRight();
    void controls_haveTheirNamesCaptionsAndPlaces_data();
    void controls_haveTheirNamesCaptionsAndPlaces();

    void find_showsSectionAndSelectsText_data();
    void find_showsSectionAndSelectsText();
    void noMatch_reportsAndRestoresSection_data();
    void noMatch_reportsAndRestoresSection();
    void emptyText_asksForTextAndMovesNothing_data();
    void emptyText_asksForTextAndMovesNothing();
    void queryMode_searchesOnlyQuerySections();
    void enterKey_alwaysFindsFirst();

    void pendingNote_storedBeforeSearching();
    void pendingNoteNotStorable_searchMovesNothing();
    void failure_reportedAndWindowClosed_data();
    void failure_reportedAndWindowClosed();

    void closeOrEscape_closesWindowAndKeepsSection_data();
    void closeOrEscape_closesWindowAndKeepsSection();
    void showNoteSearch_reusesOpenWindow();

private:
    // Opens the book at `section` and shows the search window with `text`.
    NoteSearchDialog* openAt(NotesView& notes, qint64 section, const QString& text);
    QString bookPath() const { return m_dir->filePath(QStringLiteral("morvak.mdb")); }
    // Replaced in init, which deletes the previous folder together with the book in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void NoteSearchTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    testsupport::writeBook(bookPath(), searchRows());
}

// Returns null if the book does not open or has no such section, so callers check the result
// before pressing anything. The position is set before the window is shown, and the text goes into
// the box directly, without key events. The window belongs to the view, so callers do not delete
// it.
NoteSearchDialog* NoteSearchTest::openAt(NotesView& notes, qint64 section, const QString& text)
{
    if (!notes.open(bookPath()) || !notes.records().setBookmark(section))
        return nullptr;
    NoteSearchDialog* dialog = annotations::showNoteSearch(notes.context(), notes.txtNote);
    searchBox(dialog)->setText(text);
    return dialog;
}

void NoteSearchTest::window_isFixedDialogAtTopRight()
{
    NotesView notes;
    // The screen size must be set before the dialog is built, because the expected position is
    // worked out from it: 20000 - 4530 puts the left edge at 15470 twips, which leaves the right
    // edge flush with the screen's.
    notes.view.platform.desktop().setScreenSizeTwips(20000, 15000);
    NoteSearchDialog dialog(notes.context(), notes.txtNote);

    QCOMPARE(dialog.objectName(), QStringLiteral("frmNoteSearch"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Search Notes"));
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    // Neither the close button nor the system menu is in the title bar, so the window is left by
    // its own Close button or by Escape.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(dialog.minimumSize(), platform::twipsToPixels(QSize(4530, 990)));
    // Equal minimum and maximum sizes are what make the window impossible to resize.
    QCOMPARE(dialog.maximumSize(), dialog.minimumSize());
    QCOMPARE(dialog.pos(), platform::twipsToPixels(QPoint(20000 - 4530, 0)));
    QCOMPARE(dialog.parentWidget(), &notes.view.window);
}

// Places are in twips, as the layout is defined, and are converted to pixels only in the
// comparison. The ampersand in a caption marks the access key and is part of the text compared.
// The number in a button's name does not follow the order on screen: Close is 1, between Find
// First and Find Next.
void NoteSearchTest::controls_haveTheirNamesCaptionsAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("placeTwips");

    QTest::newRow("label") << "lblNoteSearch"
                           << "Find what:" << QRect(105, 630, 840, 255);
    QTest::newRow("search box") << "txtNoteSearch"
                                << "" << QRect(945, 600, 2325, 285);
    QTest::newRow("find first") << "cmdNoteSearch(0)"
                                << "Find &First" << QRect(1050, 105, 1080, 375);
    QTest::newRow("close") << "cmdNoteSearch(1)"
                           << "&Close" << QRect(3360, 525, 1110, 375);
    QTest::newRow("find next") << "cmdNoteSearch(2)"
                               << "Find &Next" << QRect(2205, 105, 1080, 375);
    QTest::newRow("find previous") << "cmdNoteSearch(3)"
                                   << "Find &Previous" << QRect(3360, 105, 1110, 375);
}

void NoteSearchTest::controls_haveTheirNamesCaptionsAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, placeTwips);

    NotesView notes;
    NoteSearchDialog dialog(notes.context(), notes.txtNote);
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), platform::twipsToPixels(placeTwips));
    QString text;
    // The three classes share no common text accessor, so the control is tried as each in turn.
    // The last branch takes it to be a push button without a check, so a new row must name a
    // label, a line edit or a push button.
    if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else
        text = qobject_cast<QPushButton*>(control)->text();
    QCOMPARE(text, caption);

    if (auto* push = qobject_cast<QPushButton*>(control)) {
        // Exactly one button may be the default, and none may be auto-default: Qt lets an
        // auto-default button take over the Enter key while it has the focus, which would break
        // the rule that Enter finds the first match.
        QCOMPARE(push->isDefault(), name == QStringLiteral("cmdNoteSearch(0)"));
        QVERIFY(!push->autoDefault());
    }
}

// Each row gives the section to start from, the button, the text, then the section expected and
// the selection in its note. Offsets count UTF-16 units from 0, with a line break as two: in
// "line\r\nthe Feast" the word "Feast" starts at 10.
void NoteSearchTest::find_showsSectionAndSelectsText_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("found");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<QString>("selected");

    // Held as plain int because a row's values must have exactly the type of their column; the
    // qint64 casts below are there for the same reason.
    const int first = NoteSearchDialog::FindFirst;
    const int next = NoteSearchDialog::FindNext;
    const int previous = NoteSearchDialog::FindPrevious;
    QTest::newRow("first, exact case") << qint64(8) << first << "Fast" << qint64(2) << 3 << "Fast";
    // "fasting" holds the text only without regard to case: the selection
    // covers the note's first characters.
    QTest::newRow("next, case only") << qint64(2) << next << "Fast" << qint64(3) << 0 << "days";
    // Section 6 holds "Fast" twice, at 0 and at 12, and the first one is selected. Sections 4 and
    // 5, which lie between, have notes without the text and are passed over.
    QTest::newRow("next, past a section without note")
        << qint64(3) << next << "Fast" << qint64(6) << 0 << "Fast";
    QTest::newRow("previous, case only")
        << qint64(6) << previous << "Fast" << qint64(3) << 0 << "days";
    QTest::newRow("previous, exact case")
        << qint64(3) << previous << "Fast" << qint64(2) << 3 << "Fast";
    QTest::newRow("after a line break")
        << qint64(1) << first << "Feast" << qint64(9) << 10 << "Feast";
    QTest::newRow("single quote") << qint64(1) << first << "it's" << qint64(4) << 6 << "it's";
    // The star stands for itself. As a wildcard it would match the note of section 2 and the
    // search would stop there, not at section 4.
    QTest::newRow("star") << qint64(1) << first << "*" << qint64(4) << 11 << "*";
    // A single blank counts as text to search for and is not trimmed away. In "We Fast at dawn"
    // the first blank is at offset 2.
    QTest::newRow("lone blank") << qint64(1) << first << " " << qint64(2) << 2 << " ";
    QTest::newRow("lone blank finds the empty note")
        << qint64(4) << next << " " << qint64(5) << 0 << " ";
    // The note's first two units end inside the emoji: the selection stops
    // before it rather than take half of it.
    QTest::newRow("case only, an emoji at the cut")
        << qint64(1) << first << "Ro" << qint64(10) << 0 << "a";
}

void NoteSearchTest::find_showsSectionAndSelectsText()
{
    QFETCH(qint64, start);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(qint64, found);
    QFETCH(int, selStart);
    QFETCH(QString, selected);

    NotesView notes(2);
    NoteSearchDialog* dialog = openAt(notes, start, text);
    QVERIFY(dialog);
    // The click runs the whole search before it returns, so the checks below need no waiting.
    button(dialog, index)->click();

    QCOMPARE(notes.messages(), QStringList());
    QCOMPARE(notes.records().id(), found);
    // The page is composed anew from the section found, so it begins with that section's body.
    // This and the note box must both follow the record set, or the reader would see one section's
    // text beside another's note.
    QVERIFY(notes.view.txtMain.text().startsWith(QStringLiteral("Section %1").arg(found)));
    QCOMPARE(notes.txtNote.text(), notes.records().note().toString());
    // The focus goes to the note box within the main window, where the selection is, while the
    // search window stays open for the next search.
    QCOMPARE(notes.view.window.focusWidget(), &notes.txtNote);
    QCOMPARE(notes.txtNote.selStart(), selStart);
    QCOMPARE(notes.txtNote.selText(), selected);
    QVERIFY(!notes.view.platform.desktop().isBusy());
    QVERIFY(dialog->isVisible());
}

// A search neither wraps round nor counts the current section when going on: from section 6 only 7
// to 10 are left, and "the Feast" in 9 is no match for "Fast". The quote row relies on section 7,
// whose "its here x" would match if the quote were dropped from the search text.
void NoteSearchTest::noMatch_reportsAndRestoresSection_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    QTest::newRow("next from the last match")
        << qint64(6) << int(NoteSearchDialog::FindNext) << "Fast";
    QTest::newRow("previous from the first match")
        << qint64(2) << int(NoteSearchDialog::FindPrevious) << "Fast";
    QTest::newRow("a star only where it stands")
        << qint64(4) << int(NoteSearchDialog::FindNext) << "*";
    QTest::newRow("a quote only where it stands")
        << qint64(4) << int(NoteSearchDialog::FindNext) << "it's";
    QTest::newRow("in no note") << qint64(3) << int(NoteSearchDialog::FindFirst) << "absent";
}

void NoteSearchTest::noMatch_reportsAndRestoresSection()
{
    QFETCH(qint64, start);
    QFETCH(int, index);
    QFETCH(QString, text);

    NotesView notes(2);
    NoteSearchDialog* dialog = openAt(notes, start, text);
    QVERIFY(dialog);
    // Page and caption are taken before the click, so that the comparison below shows the reader's
    // view came back whole and not just the section number.
    const QString page = notes.view.txtMain.text();
    const QString caption = notes.view.caption();
    button(dialog, index)->click();

    // Two messages come one after the other, and their order is part of the check. The second
    // repeats the search text as typed.
    QCOMPARE(
        notes.messages(),
        QStringList({NoMoreText, QStringLiteral("No more notes contain the text: \n\n") + text}));
    for (const auto& shown : notes.view.platform.messageBox().shown()) {
        QCOMPARE(shown.title, QStringLiteral("Velmarin"));
        QCOMPARE(shown.icon, MessageIcon::Information);
    }
    QCOMPARE(notes.records().id(), start);
    QCOMPARE(notes.view.txtMain.text(), page);
    QCOMPARE(notes.view.caption(), caption);
    QVERIFY(!notes.view.platform.desktop().isBusy());
    QVERIFY(dialog->isVisible());
}

void NoteSearchTest::emptyText_asksForTextAndMovesNothing_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("find first") << int(NoteSearchDialog::FindFirst);
    QTest::newRow("find next") << int(NoteSearchDialog::FindNext);
    QTest::newRow("find previous") << int(NoteSearchDialog::FindPrevious);
}

void NoteSearchTest::emptyText_asksForTextAndMovesNothing()
{
    QFETCH(int, index);

    NotesView notes;
    NoteSearchDialog* dialog = openAt(notes, 3, QString());
    QVERIFY(dialog);
    // The focus is moved off the search box first; otherwise the later check that it ends up there
    // would hold even if the dialog did nothing.
    button(dialog, index)->setFocus();
    button(dialog, index)->click();

    QCOMPARE(notes.messages(), QStringList({QStringLiteral("Please enter text to search for.")}));
    QCOMPARE(notes.view.platform.messageBox().shown()[0].icon, MessageIcon::Information);
    QCOMPARE(dialog->focusWidget(), searchBox(dialog));
    QCOMPARE(notes.records().id(), qint64(3));
    QVERIFY(dialog->isVisible());
}

void NoteSearchTest::queryMode_searchesOnlyQuerySections()
{
    NotesView notes(1);
    QVERIFY(notes.open(bookPath()));
    // The new source takes effect with the refresh that follows, which starts at the first section
    // of the result. With "grace" that is section 2, so Find Next goes on to section 3.
    notes.records().setQuerySource({{{BodyQuery::Join::And, QStringLiteral("grace")}}});
    notes.records().refresh();
    NoteSearchDialog* dialog = annotations::showNoteSearch(notes.context(), notes.txtNote);
    searchBox(dialog)->setText(QStringLiteral("Fast"));

    button(dialog, NoteSearchDialog::FindNext)->click();
    QCOMPARE(notes.records().id(), qint64(3));
    QCOMPARE(notes.messages(), QStringList());

    // Section 6 has the text too, but lies outside the query's result.
    button(dialog, NoteSearchDialog::FindNext)->click();
    QCOMPARE(notes.records().id(), qint64(3));
    // The two messages are the usual pair for no match. The query must also still be in force
    // afterwards, since a search that fell back to the whole table would have found section 6.
    QCOMPARE(notes.messages().size(), 2);
    QVERIFY(!notes.records().isTableSource());
}

// Enter acts as Find First whichever button was used last: from section 6 it goes back to 2, and
// after Find Next has moved to 3 it goes to 2 again.
void NoteSearchTest::enterKey_alwaysFindsFirst()
{
    NotesView notes;
    NoteSearchDialog* dialog = openAt(notes, 6, QStringLiteral("Fast"));
    QVERIFY(dialog);

    QTest::keyClick(searchBox(dialog), Qt::Key_Return);
    QCOMPARE(notes.records().id(), qint64(2));
    button(dialog, NoteSearchDialog::FindNext)->click();
    QCOMPARE(notes.records().id(), qint64(3));
    QTest::keyClick(searchBox(dialog), Qt::Key_Return);
    QCOMPARE(notes.records().id(), qint64(2));
    QCOMPARE(notes.messages(), QStringList());
}

// Section 8 starts without a note, and "fresh" is in no other note, so the search can succeed only
// if the typed note reaches the book first. It then finds the very section it started from.
void NoteSearchTest::pendingNote_storedBeforeSearching()
{
    NotesView notes;
    NoteSearchDialog* dialog = openAt(notes, 8, QStringLiteral("fresh"));
    QVERIFY(dialog);
    notes.txtNote.selectAll();
    QTest::keyClicks(&notes.txtNote, QStringLiteral("fresh note"));

    button(dialog, NoteSearchDialog::FindFirst)->click();

    QCOMPARE(testsupport::storedNote(bookPath(), 8), QVariant(QStringLiteral("fresh note")));
    QCOMPARE(notes.records().id(), qint64(8));
    QCOMPARE(notes.txtNote.selText(), QStringLiteral("fresh"));
}

void NoteSearchTest::pendingNoteNotStorable_searchMovesNothing()
{
    NotesView notes;
    NoteSearchDialog* dialog = openAt(notes, 8, QStringLiteral("Fast"));
    QVERIFY(dialog);
    notes.txtNote.selectAll();
    QTest::keyClicks(&notes.txtNote, QStringLiteral("unsaved"));
    // Deleting the row through a separate access to the file leaves the open view on a section
    // that no longer exists there, so storing the typed note must fail.
    testsupport::execSql(bookPath(), QStringLiteral("DELETE FROM tblMain WHERE ID = 8"));

    button(dialog, NoteSearchDialog::FindFirst)->click();

    // Only the note box's own report: no search ran, so nothing more to say.
    QCOMPARE(notes.messages().size(), 1);
    QVERIFY(notes.messages()[0].startsWith(annotations::NoteBox::StoreFailedMessage));
    QCOMPARE(notes.records().id(), qint64(8));
    QCOMPARE(notes.txtNote.text(), QStringLiteral("unsaved"));
    QVERIFY(!notes.view.platform.desktop().isBusy());
    QVERIFY(dialog->isVisible());
}

void NoteSearchTest::failure_reportedAndWindowClosed_data()
{
    QTest::addColumn<bool>("openEmptyBook");
    QTest::addColumn<QString>("description");

    QTest::newRow("book not open") << false << "The book is not open.";
    QTest::newRow("book without sections") << true << "There is no current section to search from.";
}

// The empty book is opened on the data control directly, without the binding and first refresh
// that NotesView::open does. The dialog is held by a QPointer because the failure closes it: the
// last check accepts a window already deleted as well as one merely hidden.
void NoteSearchTest::failure_reportedAndWindowClosed()
{
    QFETCH(bool, openEmptyBook);
    QFETCH(QString, description);

    NotesView notes;
    if (openEmptyBook) {
        testsupport::writeBook(bookPath(), {});
        notes.view.datMain.open(platform::BookDatabase::open(bookPath(), nullptr));
    }
    QPointer<NoteSearchDialog> dialog = annotations::showNoteSearch(notes.context(), notes.txtNote);
    searchBox(dialog)->setText(QStringLiteral("Fast"));
    button(dialog, NoteSearchDialog::FindFirst)->click();

    const auto& shown = notes.view.platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].text, QStringLiteral("Error in Note Search: \n\n") + description);
    QCOMPARE(shown[0].icon, MessageIcon::None);
    QCOMPARE(shown[0].buttons, platform::MessageButtons::Ok);
    QVERIFY(!notes.view.platform.desktop().isBusy());
    QVERIFY(!dialog || !dialog->isVisible());
}

void NoteSearchTest::closeOrEscape_closesWindowAndKeepsSection_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("escape key") << true;
}

void NoteSearchTest::closeOrEscape_closesWindowAndKeepsSection()
{
    QFETCH(bool, escape);

    NotesView notes;
    QPointer<NoteSearchDialog> dialog = openAt(notes, 1, QStringLiteral("Fast"));
    QVERIFY(dialog);
    button(dialog, NoteSearchDialog::FindNext)->click();
    QCOMPARE(notes.records().id(), qint64(2));

    if (escape)
        QTest::keyClick(searchBox(dialog), Qt::Key_Escape);
    else
        button(dialog, NoteSearchDialog::Close)->click();
    QVERIFY(!dialog->isVisible());
    // The window is deleted later, not at once, and Qt handles such deletions only on return to an
    // event loop. Sending the deferred deletes here forces it, after which the QPointer reads as
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QCOMPARE(notes.records().id(), qint64(2));

    // The next one starts empty.
    NoteSearchDialog* next = annotations::showNoteSearch(notes.context(), notes.txtNote);
    QCOMPARE(searchBox(next)->text(), QString());
}

// A second request while the window is open must return the same window with its text untouched.
// Counting the main window's children proves that no hidden second one was made.
void NoteSearchTest::showNoteSearch_reusesOpenWindow()
{
    NotesView notes;
    NoteSearchDialog* dialog = openAt(notes, 1, QStringLiteral("kept"));
    QVERIFY(dialog);
    QCOMPARE(annotations::showNoteSearch(notes.context(), notes.txtNote), dialog);
    QCOMPARE(searchBox(dialog)->text(), QStringLiteral("kept"));
    QCOMPARE(notes.view.window.findChildren<NoteSearchDialog*>().size(), 1);
}

QTEST_MAIN(NoteSearchTest)
#include "notesearch_test.moc"
