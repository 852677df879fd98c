// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/reading/readingview.h"

#include "annotations/bookmarks/addbookmarkdialog.h"
#include "annotations/bookmarks/bookmarkdialog.h"
#include "annotations/bookmarks/bookmarkmenu.h"
#include "platform/settings/inisettingsstore.h"
#include "platform/desktop/twips.h"
#include "tests/support/bookfixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using annotations::AddBookmarkDialog;
using annotations::BookmarkDialog;
using platform::Criterion;
using platform::MessageIcon;

namespace {

// Twelve sections, two to a page from page 3; section 12 belongs to no part.
QList<testsupport::Row> bookRows()
{
    QList<testsupport::Row> rows;
    for (int id = 1; id <= 12; ++id) {
        // Stays null for section 12, the one row without a part. The blanks around the first
        // part's name let the tests see that it is trimmed.
        QVariant roman;
        if (id <= 6)
            roman = QStringLiteral("  The Gate of Morning ");
        else if (id <= 11)
            roman = QStringLiteral("The Open Hand");
        // Integer division pairs the sections: 1 and 2 are on page 3, 7 is on 3 + 6 / 2 = 6 and 12
        // on 3 + 11 / 2 = 8. The page numbers expected in the tests come from this sum.
        rows.append({id, QStringLiteral("Section %1").arg(id), 3 + (id - 1) / 2, roman, {}});
    }
    return rows;
}

// The reading view with the bookmark slots and the BookMark menu's nine
// entries, as the main window holds them.
struct BookmarksView {
    // The entries start hidden, so menu() is empty until a CreateMenu() has shown some.
    BookmarksView()
    {
        for (auto& entry : entries) {
            entry = std::make_unique<QAction>();
            entry->setVisible(false);
        }
    }

    // The callback counts the rebuilds that the code under test asks for and then carries them
    // out. A test that calls CreateMenu() itself leaves menuBuilds as it was. The callback holds
    // this view's address, so the context must not be used after the view is gone.
    annotations::BookmarkContext context()
    {
        return {view.context(), marks, [this] {
                    ++menuBuilds;
                    CreateMenu();
                }};
    }

    void CreateMenu()
    {
        // Plain pointers are handed over; the actions stay owned by entries.
        annotations::BookmarkEntries actions;
        for (int slot = 0; slot < annotations::BookmarkCount; ++slot)
            actions[slot] = entries[slot].get();
        // The namespace is needed: without it the name would find this member function and not the
        // one under test.
        annotations::CreateMenu(marks, actions);
    }

    // The captions of the visible entries, in menu order.
    QStringList menu() const
    {
        // Hidden entries are skipped, so a place in this list is not a slot number: with slot 3
        // empty, slot 4 comes fourth.
        QStringList captions;
        for (const auto& entry : entries)
            if (entry->isVisible())
                captions << entry->text();
        return captions;
    }

    // A failing QVERIFY leaves just this helper: the failure is recorded, but the calling test
    // runs on from the section it was on.
    void goTo(qint64 id) { QVERIFY(view.records().findFirst(Criterion::idEquals(id))); }

    // Adds a bookmark for the current section through the add dialog.
    QPointer<AddBookmarkDialog> add(const QString& description)
    {
        // The QPointer turns null once the dialog is deleted, so a test can tell an accepted
        // description from a refused one, whose dialog stays open and is deleted by the test.
        QPointer<AddBookmarkDialog> dialog = annotations::showAddBookmark(context());
        dialog->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark"))->setText(description);
        dialog->cmdAddBookMark_Click(0);
        return dialog;
    }

    QStringList messages() { return view.messages(); }

    ReadingView view;
    Bookmarks marks;
    std::array<std::unique_ptr<QAction>, annotations::BookmarkCount> entries;
    int menuBuilds = 0;
};

// Names a missing widget in the log first, because many callers use the result at once, and a
// crash on the null pointer would not say which name was wrong.
template <typename Widget>
Widget* child(QWidget* dialog, const QString& name)
{
    auto* widget = dialog->findChild<Widget*>(name);
    if (!widget)
        qWarning("no %s", qPrintable(name));
    return widget;
}

QLineEdit* row(QWidget* dialog, int k)
{
    return child<QLineEdit>(dialog, QStringLiteral("txtBookmark(%1)").arg(k));
}

// Fills slots 0 to 8 and leaves slot 9 to the tests that need it. The pages differ from those in
// the book (slot 0 says page 10, while section 1 is on page 3), so a value shown by the dialog can
// be traced to its slot and not to the record set.
void fillNine(Bookmarks& marks)
{
    for (int slot = 0; slot < 9; ++slot) {
        marks.BookMarkText[slot] = QStringLiteral("mark %1").arg(slot);
        marks.BookMarkSection[slot] = QStringLiteral("Part %1").arg(slot);
        marks.BookMarkPage[slot] = QString::number(10 + slot);
        marks.BookMarkID[slot] = QString::number(slot + 1);
    }
}

} // namespace

// Each test runs on its own view over a newly written book, so slots, messages and the count of
// menu builds start from nothing. The dialogs are driven through their click methods or by key
// presses, and the results are read back from the slots, the menu and the recorded messages.
class BookmarksTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addDialog_namesTheSectionAndIsFixed();
    void add_storesTheDescriptionTrimmedAndTheSectionCurrentAtOk();
    void add_withoutADescription_isRefused_data();
    void add_withoutADescription_isRefused();
    void add_tenth_isRefusedAndChangesNothing();
    void add_sectionWithoutAPart_getsABlankSection();
    void cancel_addsNothing();
    void menu_givesEverySlotWithADescriptionItsEntry();
    void menu_showsAnAmpersandAsItself();
    void jump_everyEntryGoesToItsSection();
    void jump_withAnIdThatIsNotANumber_goesNowhere_data();
    void jump_withAnIdThatIsNotANumber_goesNowhere();
    void jump_inQueryModeOutsideTheResult_isAFailedFind();
    void dialog_showsRowsAtTheirPlaces();
    void dialog_clearingTwoOfNine_packsTheRest();
    void dialog_withNoBookmarks_saysSoAndOkEmptiesEverySlot();
    void dialog_cancelAndEsc_changeNothing();
    void dialog_keepsABookmarkAddedWhileItWasOpen();
    void bookmark_survivesARestartThroughTheSettingsFile();

private:
    // One folder serves the whole run; the book in it is written again for each test.
    QTemporaryDir m_dir;
    QString m_bookPath;
    std::unique_ptr<BookmarksView> m_view;
};

// When a check in here fails, Qt Test does not run the test function, so the tests can rely on an
// open book.
void BookmarksTest::init()
{
    QVERIFY(m_dir.isValid());
    m_bookPath = m_dir.filePath(QStringLiteral("morvak.mdb"));
    testsupport::writeBook(m_bookPath, bookRows());
    m_view = std::make_unique<BookmarksView>();
    QVERIFY(m_view->view.open(m_bookPath));
}

void BookmarksTest::cleanup()
{
    // Lets go of the view and its record set before the next init() writes to the same path.
    m_view.reset();
}

void BookmarksTest::addDialog_namesTheSectionAndIsFixed()
{
    // Section 3 is on page 3 + 2 / 2 = 4, the page in the title below.
    m_view->goTo(3);
    QPointer<AddBookmarkDialog> dialog = annotations::showAddBookmark(m_view->context());
    QCOMPARE(dialog->windowTitle(),
             QStringLiteral("Add BookMark to Section: The Gate of Morning, page 4"));
    QCOMPARE(dialog->size(), platform::twipsToPixels(AddBookmarkDialog::SizeTwips));
    // Equal minimum and maximum sizes are what keeps the reader from resizing the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(child<QGroupBox>(dialog, QStringLiteral("famAddBookMark"))->title(),
             QStringLiteral("Describe your bookmark"));
    QVERIFY(child<QLineEdit>(dialog, QStringLiteral("txtAddBookMark"))->text().isEmpty());
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("cmdAddBookMark(0)"))->text(),
             QStringLiteral("&Ok"));
    QVERIFY(child<QPushButton>(dialog, QStringLiteral("cmdAddBookMark(0)"))->isDefault());
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("cmdAddBookMark(1)"))->text(),
             QStringLiteral("&Cancel"));

    // Chosen again on another page, the open dialog names that section.
    m_view->goTo(12);
    // The same dialog comes back with a new title. Section 12 has no part, so nothing stands
    // between the colon and the comma.
    QCOMPARE(annotations::showAddBookmark(m_view->context()), dialog.data());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add BookMark to Section: , page 8"));
    // This dialog was never closed, so the test deletes it itself.
    delete dialog;
}

void BookmarksTest::add_storesTheDescriptionTrimmedAndTheSectionCurrentAtOk()
{
    m_view->goTo(3);
    QPointer<AddBookmarkDialog> dialog = annotations::showAddBookmark(m_view->context());
    // The reader moves on before pressing "&Ok": the bookmark takes the
    // section current then.
    m_view->goTo(7);
    dialog->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark"))
        ->setText(QStringLiteral("  the hand  "));
    dialog->cmdAddBookMark_Click(0);

    const Bookmarks& marks = m_view->marks;
    QCOMPARE(marks.BookMarkText[0], QStringLiteral("the hand"));
    QCOMPARE(marks.BookMarkSection[0], QStringLiteral("The Open Hand"));
    // Section 7 is on page 6; a bookmark taken when the dialog opened, on section 3, would say 4.
    QCOMPARE(marks.BookMarkPage[0], QStringLiteral("6"));
    QCOMPARE(marks.BookMarkID[0], QStringLiteral("7"));
    QCOMPARE(m_view->menuBuilds, 1);
    // A caption is the part, one blank and the description.
    QCOMPARE(m_view->menu(), QStringList{QStringLiteral("The Open Hand the hand")});
    // QTRY_VERIFY runs the event loop while it waits, which a deferred deletion needs before the
    // pointer can turn null.
    QTRY_VERIFY(!dialog);
    QVERIFY(m_view->messages().isEmpty());

    // The next one goes into the next free slot; the part is trimmed.
    m_view->goTo(2);
    // Section 2 has the part stored with blanks around it, so the comparison below shows the
    // trimming.
    m_view->add(QStringLiteral("morning"));
    QCOMPARE(marks.BookMarkSection[1], QStringLiteral("The Gate of Morning"));
    QCOMPARE(m_view->menu().size(), 2);
}

void BookmarksTest::add_withoutADescription_isRefused_data()
{
    QTest::addColumn<QString>("description");
    // The null string stands for a box left untouched; the next row has text, but nothing remains
    // of it once trimmed.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void BookmarksTest::add_withoutADescription_isRefused()
{
    QFETCH(QString, description);
    QPointer<AddBookmarkDialog> dialog = m_view->add(description);
    // The refusal leaves the dialog open for another try, unlike a stored bookmark, which closes
    // it.
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_view->marks, Bookmarks());
    QCOMPARE(m_view->menuBuilds, 0);
    // The test platform's message box records what it is asked to show, so its text, title and
    // icon can be checked afterwards.
    const auto& shown = m_view->view.platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             QStringLiteral("Please enter a description for this section's bookmark."));
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].icon, MessageIcon::Information);
    delete dialog;
}

void BookmarksTest::add_tenth_isRefusedAndChangesNothing()
{
    // Sections 1 to 9 take slots 0 to 8. The tenth is refused although the arrays go on to slot 9,
    // which other tests here fill by hand.
    for (int n = 1; n <= 9; ++n) {
        m_view->goTo(n);
        m_view->add(QStringLiteral("mark %1").arg(n));
    }
    QCOMPARE(m_view->menu().size(), 9);
    // A copy, so that the comparison after the refusal covers all the fields and not just the
    // number of entries.
    const Bookmarks nine = m_view->marks;

    m_view->goTo(10);
    QPointer<AddBookmarkDialog> dialog = m_view->add(QStringLiteral("one too many"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(m_view->marks, nine);
    QCOMPARE(m_view->messages(),
             QStringList{QStringLiteral("There are no more free spaces for your bookmarks. Use "
                                        "the BOOKMARK menu to delete one.")});
    QCOMPARE(m_view->view.platform.messageBox().shown()[0].icon, MessageIcon::Information);
    delete dialog;
}

void BookmarksTest::add_sectionWithoutAPart_getsABlankSection()
{
    m_view->goTo(12);
    m_view->add(QStringLiteral("no part"));
    // The missing part is stored as one blank, not as an empty text. With the blank that separates
    // part and description, the caption below begins with two.
    QCOMPARE(m_view->marks.BookMarkSection[0], QStringLiteral(" "));
    QCOMPARE(m_view->marks.BookMarkPage[0], QStringLiteral("8"));
    QCOMPARE(m_view->menu(), QStringList{QStringLiteral("  no part")});
}

void BookmarksTest::cancel_addsNothing()
{
    QPointer<AddBookmarkDialog> dialog = annotations::showAddBookmark(m_view->context());
    dialog->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark"))->setText(QStringLiteral("x"));
    // Index 1 is "&Cancel" here and 0 is "&Ok"; in the dialog that edits bookmarks the two are the
    // other way round.
    dialog->cmdAddBookMark_Click(1);
    QTRY_VERIFY(!dialog);

    // The first dialog is gone by now, so this call opens a new one, and Esc is tried on a dialog
    // that has not been cancelled already.
    dialog = annotations::showAddBookmark(m_view->context());
    dialog->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark"))->setText(QStringLiteral("y"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_view->marks, Bookmarks());
    QCOMPARE(m_view->menuBuilds, 0);
}

void BookmarksTest::menu_givesEverySlotWithADescriptionItsEntry()
{
    Bookmarks& marks = m_view->marks;
    // Slot 3 is the gap. No pages are filled in, as the captions expected below are made of
    // section and description alone.
    const QStringList texts = {"a", "b", "longer", "", "c"};
    for (int slot = 0; slot < texts.size(); ++slot) {
        marks.BookMarkText[slot] = texts[slot];
        marks.BookMarkSection[slot] = QStringLiteral("S");
        marks.BookMarkID[slot] = QString::number(slot + 1);
    }
    m_view->CreateMenu();
    // One-character descriptions are bookmarks like any other; the empty
    // slot has no entry, and the slot after it keeps its own.
    QCOMPARE(m_view->menu(), (QStringList{"S a", "S b", "S longer", "S c"}));
    QVERIFY(!m_view->entries[3]->isVisible());
    QVERIFY(m_view->entries[3]->text().isEmpty());
    QCOMPARE(m_view->entries[4]->text(), QStringLiteral("S c"));

    // A rebuild hides what is no longer there.
    marks.BookMarkText[4].clear();
    // Slot 4 still has its section and ID; losing the description is enough to lose the entry.
    m_view->CreateMenu();
    QCOMPARE(m_view->menu().size(), 3);
    QVERIFY(m_view->entries[4]->text().isEmpty());
}

void BookmarksTest::menu_showsAnAmpersandAsItself()
{
    m_view->goTo(7);
    m_view->add(QStringLiteral("bread & salt"));
    QCOMPARE(m_view->marks.BookMarkText[0], QStringLiteral("bread & salt"));
    // In an action's text a single ampersand marks the shortcut letter, so it is doubled to be
    // shown as one. The stored description keeps the single one, as the line above checks.
    QCOMPARE(m_view->menu(), QStringList{QStringLiteral("The Open Hand bread && salt")});
}

void BookmarksTest::jump_everyEntryGoesToItsSection()
{
    // The order is deliberately not that of the IDs: slot 0 leads to section 12 and slot 1 to
    // section 3, so a jump that took the slot number for the section would fail.
    const std::array<qint64, 9> sections = {12, 3, 5, 7, 9, 11, 2, 4, 6};
    for (const qint64 id : sections) {
        m_view->goTo(id);
        m_view->add(QStringLiteral("section %1").arg(id));
    }
    // Section 1 is not among the bookmarks, so even the first jump has to move.
    m_view->goTo(1);
    for (int slot = 0; slot < 9; ++slot) {
        annotations::jumpToBookmark(m_view->view.context(), m_view->marks, slot);
        QCOMPARE(m_view->view.records().id(), sections[slot]);
        // The page must have been composed anew as well, not just the current record changed.
        QVERIFY(m_view->view.txtMain.text().startsWith(
            QStringLiteral("Section %1").arg(sections[slot])));
    }
    QVERIFY(m_view->messages().isEmpty());
}

void BookmarksTest::jump_withAnIdThatIsNotANumber_goesNowhere_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << QStringLiteral("abc");
    // Section 7 exists, so reading just the leading digits would move there. Staying on 5 shows
    // that the whole text has to be a number, which is stricter than the bookmark dialog, where "
    // 8x" is still listed.
    QTest::newRow("a number with more after it") << QStringLiteral("7 OR 1=1");
}

void BookmarksTest::jump_withAnIdThatIsNotANumber_goesNowhere()
{
    QFETCH(QString, id);
    // Section 5 is none of the IDs tried, so any move shows.
    m_view->goTo(5);
    m_view->marks.BookMarkText[0] = QStringLiteral("edited by hand");
    m_view->marks.BookMarkID[0] = id;
    annotations::jumpToBookmark(m_view->view.context(), m_view->marks, 0);
    QCOMPARE(m_view->view.records().id(), 5);
    QVERIFY(m_view->messages().isEmpty());

    // Blanks around a number are no obstacle.
    m_view->marks.BookMarkID[0] = QStringLiteral(" 9 ");
    // The same slot works once its ID is readable: the earlier refusals came from the text and not
    // from the slot.
    annotations::jumpToBookmark(m_view->view.context(), m_view->marks, 0);
    QCOMPARE(m_view->view.records().id(), 9);
}

void BookmarksTest::jump_inQueryModeOutsideTheResult_isAFailedFind()
{
    // The bookmarks are made while the whole book is open, since section 11 could not be reached
    // once the query has narrowed it. Slot 0 then lies outside the result and slot 1 inside.
    m_view->goTo(11);
    m_view->add(QStringLiteral("outside"));
    m_view->goTo(2);
    m_view->add(QStringLiteral("inside"));

    platform::RecordSet& records = m_view->view.records();
    // Of the twelve texts, just that of section 2 contains "Section 2", so the result has a single
    // row.
    records.setQuerySource({{{platform::BodyQuery::Join::And, QStringLiteral("Section 2")}}});
    records.refresh();
    // The record set is narrowed directly here, so the flag that goes with a query is raised by
    // hand.
    m_view->view.flags.QueryActive = true;
    QCOMPARE(records.id(), 2);

    annotations::jumpToBookmark(m_view->view.context(), m_view->marks, 0);
    // A failed find leaves the current record where it was, and the checks below show that it does
    // not end query mode either.
    QCOMPARE(records.id(), 2);
    QVERIFY(!records.isTableSource());
    QCOMPARE(m_view->messages(),
             QStringList{QStringLiteral("No more text found with your attributes.")});
    QVERIFY(m_view->view.flags.QueryActive);
    // The current section is already 2, so the ID cannot tell whether this jump worked; the
    // message count staying at 1 does.
    annotations::jumpToBookmark(m_view->view.context(), m_view->marks, 1);
    QCOMPARE(records.id(), 2);
    QCOMPARE(m_view->messages().size(), 1);
}

void BookmarksTest::dialog_showsRowsAtTheirPlaces()
{
    fillNine(m_view->marks);
    // Slot 4 keeps its text "mark 4": the ID of -1 alone must be enough to leave its row out.
    m_view->marks.BookMarkID[4] = QStringLiteral("-1");   // emptied by an earlier "&Ok"
    m_view->marks.BookMarkID[6] = QStringLiteral("  8x"); // the number at the start counts
    QPointer<BookmarkDialog> dialog = annotations::showBookmarks(m_view->context());
    QVERIFY(m_view->messages().isEmpty());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Bookmarks"));
    QCOMPARE(dialog->size(), platform::twipsToPixels(BookmarkDialog::SizeTwips));
    QCOMPARE(child<QGroupBox>(dialog, QStringLiteral("famBookMark"))->title(),
             QStringLiteral("Edit/Remove your bookmark"));
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("cmdBookmark(1)"))->text(),
             QStringLiteral("&Ok"));
    QVERIFY(child<QPushButton>(dialog, QStringLiteral("cmdBookmark(1)"))->isDefault());
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("cmdBookmark(0)"))->text(),
             QStringLiteral("&Cancel"));

    for (int k = 0; k < 9; ++k) {
        auto* section = child<QLabel>(dialog, QStringLiteral("lblSection(%1)").arg(k));
        auto* page = child<QLabel>(dialog, QStringLiteral("Label1(%1)").arg(k));
        auto* clear = child<QPushButton>(dialog, QStringLiteral("cmdClear(%1)").arg(k));
        auto* id = child<QLabel>(dialog, QStringLiteral("txtID(%1)").arg(k));
        // Row 4 is the one that is not listed; row 6, with its odd ID, counts as a bookmark.
        const bool listed = k != 4;
        QCOMPARE(row(dialog, k)->isVisible(), listed);
        QCOMPARE(clear->isVisible(), listed);
        QCOMPARE(section->isVisible(), listed);
        // The label with the ID stays hidden even in a listed row; it carries the value for the
        // dialog, not for the reader.
        QVERIFY(!id->isVisible());
        QCOMPARE(row(dialog, k)->text(), listed ? m_view->marks.BookMarkText[k] : QString());
        QCOMPARE(section->text(), listed ? m_view->marks.BookMarkSection[k] : QString());
        QCOMPARE(page->text(), listed ? m_view->marks.BookMarkPage[k] : QString());
        QCOMPARE(id->text(), listed ? m_view->marks.BookMarkID[k] : QString());

        // Rows are 420 twips apart: row 2 is at 525 + 840 = 1365, and its labels 45 lower, at
        // 1410. Row 4 is checked too, so a row that is left out leaves a gap and the rows below do
        // not move up.
        const int top = 525 + 420 * k;
        // Expected places go through the same conversion from twips as the dialog's size above, so
        // the comparison does not depend on the screen's resolution.
        QCOMPARE(row(dialog, k)->geometry(), platform::twipsToPixels(QRect(1680, top, 4900, 315)));
        QCOMPARE(clear->pos(), platform::twipsToPixels(QPoint(6720, top)));
        QCOMPARE(clear->text(), QStringLiteral("Clear"));
        QCOMPARE(section->pos(), platform::twipsToPixels(QPoint(105, top + 45)));
        QCOMPARE(page->pos(), platform::twipsToPixels(QPoint(945, top + 45)));
        QCOMPARE(section->palette().color(QPalette::WindowText), QColor(0x99, 0, 0)); // dark red, readable on the grey
        QVERIFY(section->font().bold());
    }
    QVERIFY(child<QLabel>(dialog, QStringLiteral("txtID(11)")));
    delete dialog;
}

void BookmarksTest::dialog_clearingTwoOfNine_packsTheRest()
{
    fillNine(m_view->marks);
    // Slot 9 lies beyond the nine rows of the dialog; the packing must neither draw it in nor
    // empty it.
    m_view->marks.BookMarkText[9] = QStringLiteral("slot nine");
    m_view->marks.BookMarkID[9] = QStringLiteral("77");
    const Bookmarks before = m_view->marks;
    QPointer<BookmarkDialog> dialog = annotations::showBookmarks(m_view->context());
    // Clearing hides the row at once, but its effect on the slots waits for "&Ok".
    dialog->cmdClear_Click(2);
    QVERIFY(!row(dialog, 2)->isVisible());
    QVERIFY(!child<QPushButton>(dialog, QStringLiteral("cmdClear(2)"))->isVisible());
    QVERIFY(child<QLabel>(dialog, QStringLiteral("lblSection(2)"))->text().isEmpty());
    // Emptying a description by hand is a clear too.
    row(dialog, 5)->clear();
    // A description typed here is kept as typed.
    row(dialog, 0)->setText(QStringLiteral("  spaced  "));
    QCOMPARE(m_view->marks, before); // nothing is written before "&Ok"
    dialog->cmdBookmark_Click(1);
    QTRY_VERIFY(!dialog);

    const Bookmarks& marks = m_view->marks;
    // Maps each new slot to the old one it takes over. With 2 and 5 cleared, slot 2 receives the
    // old 3, slot 4 the old 6 and slot 6 the old 8, so the order is kept.
    const std::array<int, 7> from = {0, 1, 3, 4, 6, 7, 8};
    for (int slot = 0; slot < 7; ++slot) {
        const int old = from[slot];
        // Row 0 was retyped with blanks around it. They are kept here, whereas the add dialog
        // trims its description.
        QCOMPARE(marks.BookMarkText[slot],
                 old == 0 ? QStringLiteral("  spaced  ") : before.BookMarkText[old]);
        QCOMPARE(marks.BookMarkSection[slot], before.BookMarkSection[old]);
        QCOMPARE(marks.BookMarkPage[slot], before.BookMarkPage[old]);
        QCOMPARE(marks.BookMarkID[slot], before.BookMarkID[old]);
    }
    // Seven bookmarks remain, so slots 7 and 8 are left over and must be emptied, or the old 7 and
    // 8 would appear twice.
    for (int slot = 7; slot < 9; ++slot) {
        QVERIFY(marks.BookMarkText[slot].isEmpty());
        QVERIFY(marks.BookMarkSection[slot].isEmpty());
        QVERIFY(marks.BookMarkPage[slot].isEmpty());
        QCOMPARE(marks.BookMarkID[slot], QStringLiteral("-1"));
    }
    QCOMPARE(marks.BookMarkText[9], QStringLiteral("slot nine"));
    QCOMPARE(marks.BookMarkID[9], QStringLiteral("77"));

    // The menu is built once for the whole change, not once for each cleared or moved slot.
    QCOMPARE(m_view->menuBuilds, 1);
    QCOMPARE(m_view->menu().size(), 7);
    for (int slot = 0; slot < 9; ++slot)
        QCOMPARE(m_view->entries[slot]->isVisible(), slot < 7);
    // Section and description moved together: the last entry shown is the old slot 8.
    QCOMPARE(m_view->entries[6]->text(), QStringLiteral("Part 8 mark 8"));
}

void BookmarksTest::dialog_withNoBookmarks_saysSoAndOkEmptiesEverySlot()
{
    // A description in slot 9 does not count as a bookmark for the dialog: the message below comes
    // up all the same.
    m_view->marks.BookMarkText[9] = QStringLiteral("slot nine");
    QPointer<BookmarkDialog> dialog = annotations::showBookmarks(m_view->context());
    // The dialog opens even with nothing to edit, with the message in addition to it and not in
    // its place.
    QVERIFY(dialog && dialog->isVisible());
    const auto& shown = m_view->view.platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one."));
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].icon, MessageIcon::Information);
    for (int k = 0; k < 9; ++k)
        QVERIFY(!row(dialog, k)->isVisible());

    dialog->cmdBookmark_Click(1);
    QTRY_VERIFY(!dialog);
    // Slots that were never used get the ID -1 as well, not just those that held a bookmark.
    for (int slot = 0; slot < 9; ++slot)
        QCOMPARE(m_view->marks.BookMarkID[slot], QStringLiteral("-1"));
    // Slot 9 still has no ID, so the emptying stopped at slot 8.
    QCOMPARE(m_view->marks.BookMarkID[9], QString());
    QCOMPARE(m_view->marks.BookMarkText[9], QStringLiteral("slot nine"));
    QVERIFY(m_view->menu().isEmpty());
}

void BookmarksTest::dialog_cancelAndEsc_changeNothing()
{
    fillNine(m_view->marks);
    const Bookmarks before = m_view->marks;
    QPointer<BookmarkDialog> dialog = annotations::showBookmarks(m_view->context());
    // Two different edits, a cleared row and a changed text, so that something would be written if
    // either key or button let it through.
    dialog->cmdClear_Click(0);
    row(dialog, 1)->setText(QStringLiteral("changed"));

    // Esc is not bound to "&Cancel": the dialog stays as the reader left it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(row(dialog, 1)->text(), QStringLiteral("changed"));

    // Index 0 is "&Cancel" in this dialog.
    dialog->cmdBookmark_Click(0);
    QTRY_VERIFY(!dialog);
    // Neither edit has reached the slots, and no rebuild of the menu was asked for.
    QCOMPARE(m_view->marks, before);
    QCOMPARE(m_view->menuBuilds, 0);
}

void BookmarksTest::dialog_keepsABookmarkAddedWhileItWasOpen()
{
    // The three bookmarks go to slots 0, 1 and 2, the last one after the dialog has opened with
    // two rows.
    m_view->goTo(3);
    m_view->add(QStringLiteral("first"));
    m_view->goTo(5);
    m_view->add(QStringLiteral("second"));
    QPointer<BookmarkDialog> dialog = annotations::showBookmarks(m_view->context());
    // Modeless: the reader adds one more while the dialog is open.
    m_view->goTo(9);
    m_view->add(QStringLiteral("added meanwhile"));
    QCOMPARE(annotations::showBookmarks(m_view->context()), dialog.data());
    // Clearing the first row makes the packing move slot 2 into slot 1, so the later bookmark has
    // to be carried along with all its fields and not just left alone.
    dialog->cmdClear_Click(0);
    dialog->cmdBookmark_Click(1);
    QTRY_VERIFY(!dialog);

    const Bookmarks& marks = m_view->marks;
    QCOMPARE(marks.BookMarkText[0], QStringLiteral("second"));
    QCOMPARE(marks.BookMarkText[1], QStringLiteral("added meanwhile"));
    QCOMPARE(marks.BookMarkID[1], QStringLiteral("9"));
    // Section 9 is on page 3 + 8 / 2 = 7.
    QCOMPARE(marks.BookMarkPage[1], QStringLiteral("7"));
    // The slot that the later bookmark came from is emptied, so it is not listed twice.
    QCOMPARE(marks.BookMarkID[2], QStringLiteral("-1"));
    QCOMPARE(m_view->menu(),
             (QStringList{"The Gate of Morning second", "The Open Hand added meanwhile"}));
}

void BookmarksTest::bookmark_survivesARestartThroughTheSettingsFile()
{
    m_view->goTo(7);
    m_view->add(QStringLiteral("to keep"));
    const QString folder = m_dir.filePath(QStringLiteral("config"));
    {
        // The block ends the first store's life before a second one opens the same folder, so what
        // is read back has passed through the file.
        platform::IniSettingsStore store(folder);
        UserSettings settings;
        // Loaded before the bookmarks are put in, so that the other settings have been through the
        // usual loading when everything is saved.
        LoadSettings(store, settings);
        settings.bookmarks = m_view->marks;
        QVERIFY(SaveSettings(store, settings, m_view->view.platform.desktop()));
    }

    // The next run: a fresh view, the slots read back from the file.
    m_view = std::make_unique<BookmarksView>();
    QVERIFY(m_view->view.open(m_bookPath));
    platform::IniSettingsStore store(folder);
    UserSettings settings;
    LoadSettings(store, settings);
    m_view->marks = settings.bookmarks;
    // Assigning the slots does not touch the menu, so it is built by hand.
    m_view->CreateMenu();
    QCOMPARE(m_view->menu(), QStringList{QStringLiteral("The Open Hand to keep")});
    // The jump needs the ID, which the caption does not show, so it proves that this field came
    // back too.
    annotations::jumpToBookmark(m_view->view.context(), m_view->marks, 0);
    QCOMPARE(m_view->view.records().id(), 7);
}

// Creates the application object the widgets need and runs the private slots, with init() and
// cleanup() around each test. The include after it is needed because the class with Q_OBJECT is
// declared in a source file.
QTEST_MAIN(BookmarksTest)
#include "bookmarks_test.moc"
