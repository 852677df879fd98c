// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchview.h"

#include "search/headerline.h"

#include "tests/support/bookfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using platform::MessageIcon;
using search::QueryDialog;

namespace {

// Compared in full, so a changed wording in the program has to be changed here too.
const QString FirstBoxEmpty =
    QStringLiteral("Please enter some text to look for in at least the first text box.");
// Just the start of the message; the reason follows it. The tests therefore either append the
// expected reason or compare with startsWith.
const QString QueryError = QStringLiteral("Error in Displaying Query: ");
// Looked for by its absence: it must not turn up once the whole book is back.
const QString UnQueryFirst = QStringLiteral(
    "Please press the UnQuery button to return all the paragraphs back before using this tool.");

// Twenty sections, two to a page from page 3; sections 5 to 16 hold
// "grace", so a query on it finds twelve, the first on page 5.
QList<testsupport::Row> bookRows()
{
    // Integer division pairs the ids: 1 and 2 give page 3, 5 gives 3 + 4 / 2 = 5, and 20 gives 3 +
    // 19 / 2 = 12.
    QList<testsupport::Row> rows;
    for (int id = 1; id <= 20; ++id)
        rows.append({id,
                     id >= 5 && id <= 16 ? QStringLiteral("Section %1 of grace").arg(id)
                                         : QStringLiteral("Section %1").arg(id),
                     3 + (id - 1) / 2,
                     QStringLiteral("The Gate of Morning"),
                     {}});
    return rows;
}

// The widgets are reached by object name, so renaming one in the dialog breaks these tests.
// findChild gives null for a name it does not find; k runs from 0 to 6.
QLineEdit* text(QWidget* dialog, int k)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("txtQuery(%1)").arg(k));
}

// One fewer than the texts: connective k, from 0 to 5, stands between text k and text k + 1.
QComboBox* connective(QWidget* dialog, int k)
{
    return dialog->findChild<QComboBox*>(QStringLiteral("cboAndOr(%1)").arg(k));
}

// The button constants of QueryDialog (Ok, ClearForm, Cancel) serve as the index within the object
// name.
QPushButton* button(QWidget* dialog, int i)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("cmdQuery(%1)").arg(i));
}

QCheckBox* headerOption(QWidget* dialog)
{
    return dialog->findChild<QCheckBox*>(QStringLiteral("chkHeader"));
}

QStringList connectives(QWidget* dialog)
{
    QStringList shown;
    for (int k = 0; k < 6; ++k)
        shown.append(connective(dialog, k)->currentText());
    return shown;
}

const QStringList AllAnd(6, QStringLiteral("AND"));
const QStringList AllOr(6, QStringLiteral("OR"));

} // namespace

// Drives the query dialog inside a complete SearchView and checks what a reader would notice:
// messages, the current section, the caption, which window is in front and whether query mode is
// on. QTest calls init and cleanup around each test function and each data row, so every run
// starts with a newly written book of twenty sections and a new view. Most tests go through
// runQuery; those about focus and activation work the dialog step by step, since they need it
// active first.
class QueryDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void load_designAndConnectives();
    void firstBoxEmpty_tellsAndChangesNothing();
    void run_showsTheCountOverTheLastPageThenTheFirst();
    void run_withHeaderOption_opensTheIndexInsteadOfTheCount();
    void run_emptyResult_bringsTheBookBackAndLeavesQueryMode_data();
    void run_emptyResult_bringsTheBookBackAndLeavesQueryMode();
    void run_error_isReportedAndTheBookComesBack();
    void run_errorInQueryMode_keepsTheResultItHolds();
    void run_whileAQueryIsActive_selectsFromTheWholeBook();
    void clearForm_setsOrAndReloadSetsAnd();
    void texts_surviveClosingByCancelAndEsc();
    void focus_selectsTheWholeText();
    void deactivation_returnsToTheFrontAsTheReaderLeftIt();
    void deactivation_duringTheRunsOwnMessages_bringsNothingBack();
    void deactivation_byTheHeadersIndex_leavesTheIndexInFront();
    void unQuery_fromALaterPage_opensTheBookAtItsStart();
    void openIndex_refilledByTheQueryAndByUnQuery_data();
    void openIndex_refilledByTheQueryAndByUnQuery();
    void unQuery_withANoteThatCannotBeStored_keepsQueryMode();

private:
    // The dialog with the texts typed, then "&OK".
    void runQuery(const QStringList& texts, bool headers = false);

    // Declared before m_view and so destroyed after it: the directory is removed when no view is
    // left that could hold the book open.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SearchView> m_view;
};

void QueryDialogTest::init()
{
    // The path is the same for each test, and the book is written before the view opens it.
    // Sections deleted by one test are thus back for the next.
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("morvak.mdb"));
    testsupport::writeBook(m_path, bookRows());
    m_view = std::make_unique<SearchView>();
    QVERIFY(m_view->open(m_path));
}

void QueryDialogTest::cleanup()
{
    // The view has to go before the next init writes a book to the same path.
    m_view.reset();
}

// Types into the first texts.size() boxes and leaves the others as they are, including texts kept
// from an earlier dialog. A failing QVERIFY in here ends just this helper; the calling test
// carries on.
void QueryDialogTest::runQuery(const QStringList& texts, bool headers)
{
    QueryDialog* dialog = m_view->showQuery();
    QVERIFY(dialog);
    for (qsizetype k = 0; k < texts.size(); ++k)
        text(dialog, int(k))->setText(texts[k]);
    headerOption(dialog)->setChecked(headers);
    // click() returns after the run and its messages are over, so callers can compare results at
    // once. The dialog itself goes away later, from the event loop, which is why they wait for
    // that with QTRY_VERIFY.
    button(dialog, QueryDialog::Ok)->click();
}

void QueryDialogTest::load_designAndConnectives()
{
    QueryDialog* dialog = m_view->showQuery();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Query to view only certain paragraphs"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dialog->findChild<QGroupBox*>(QStringLiteral("famQuery"))->title(),
             QStringLiteral("Enter text(s) to search for"));
    QVERIFY(!headerOption(dialog)->isChecked());
    QCOMPARE(connectives(dialog), AllAnd);
    // Two entries, with OR at index 1; deactivation_returnsToTheFrontAsTheReaderLeftIt picks OR by
    // that index.
    QCOMPARE(connective(dialog, 0)->count(), 2);
    QCOMPARE(connective(dialog, 0)->itemText(1), QStringLiteral("OR"));
    QVERIFY(button(dialog, QueryDialog::Ok)->isDefault());
    QCOMPARE(button(dialog, QueryDialog::ClearForm)->text(), QStringLiteral("Clear &Form"));
    QCOMPARE(button(dialog, QueryDialog::Cancel)->text(), QStringLiteral("&Cancel"));
    // The rows at their places: the second text 375 twips below the first,
    // each connective level with the text it joins.
    QCOMPARE(text(dialog, 1)->y() > text(dialog, 0)->y(), true);
    // A difference of one pixel is accepted, as twips need not come out as whole pixels. At 96 dpi
    // a pixel is 15 twips, so 375 twips are 25 pixels.
    for (int k = 0; k < 6; ++k)
        QVERIFY(qAbs(connective(dialog, k)->y() - text(dialog, k + 1)->y()) <= 1);
    // Showing it again brings the same dialog forward.
    QCOMPARE(m_view->showQuery(), dialog);
}

void QueryDialogTest::firstBoxEmpty_tellsAndChangesNothing()
{
    m_view->window().show();
    QueryDialog* dialog = m_view->showQuery();
    // A widget has the keyboard focus only while its window is active, so without this wait the
    // focus check further down could not succeed.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // A run that goes through puts its first text into this box, as the tests below show with
    // "grace" and "zephyr". A value set beforehand reveals whether the refused run wrote to it.
    m_view->notes.view.txtFind.setText(QStringLiteral("before"));
    text(dialog, 1)->setText(QStringLiteral("grace"));
    // The focus starts in the second box, so finding it in the first one later means that the
    // dialog moved it.
    text(dialog, 1)->setFocus();
    button(dialog, QueryDialog::Ok)->click();

    QCOMPARE(m_view->messages(), QStringList{FirstBoxEmpty});
    QCOMPARE(m_view->notes.view.platform.messageBox().shown()[0].icon, MessageIcon::Information);
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(text(dialog, 0)->hasFocus());
    QVERIFY(!m_view->flags().QueryActive);
    // A table source is the whole book; a query result is not one. Together with the count of 20
    // this shows that the record set was left alone.
    QVERIFY(m_view->records().isTableSource());
    QCOMPARE(m_view->records().recordCount(), 20);
    QCOMPARE(m_view->notes.view.txtFind.text(), QStringLiteral("before"));
}

void QueryDialogTest::run_showsTheCountOverTheLastPageThenTheFirst()
{
    // No section has the id 0, so the value 16 checked below also proves that the callback ran.
    qint64 currentWhileCounting = 0;
    m_view->notes.view.platform.messageBox().onShow = [&](const auto&) {
        currentWhileCounting = m_view->records().id();
    };
    runQuery({QStringLiteral("grace")});

    const auto& shown = m_view->notes.view.platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Query Results:\r\n\r\nThere were 12 "
                                           "paragraph/sections found.\r\n\r\nTo see a nice list "
                                           "of their headers choose the VIEW menu then the "
                                           "HEADERS INDEX option."));
    QCOMPARE(shown[0].icon, MessageIcon::Information);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    // While the message is up the record set stands on the last section found, 16; after the run
    // it is on the first, 5.
    QCOMPARE(currentWhileCounting, 16);

    QVERIFY(m_view->flags().QueryActive);
    QCOMPARE(m_view->records().recordCount(), 12);
    QCOMPARE(m_view->records().id(), 5);
    QCOMPARE(m_view->notes.view.txtMain.text(), QStringLiteral("Section 5 of grace\r\n\r\n"));
    // Query mode shows the first section's page alone.
    QCOMPARE(m_view->notes.view.caption(),
             QStringLiteral("Velmarin - Section: The Gate of Morning  p.5"));
    QCOMPARE(m_view->notes.view.txtFind.text(), QStringLiteral("grace"));
    // Counted from 0, "Section 5 of " takes up positions 0 to 12, so the "grace" that was looked
    // for is selected from 13.
    QCOMPARE(m_view->notes.view.txtMain.selStart(), 13);
    QVERIFY(!m_view->notes.view.platform.desktop().isBusy());
    QTRY_VERIFY(!m_view->openWindow<QueryDialog>());
    // The texts are held by the query mode object, not by the dialog, and can be read after the
    // dialog is gone.
    QCOMPARE(m_view->mode.queryTexts()[0], QStringLiteral("grace"));
}

void QueryDialogTest::run_withHeaderOption_opensTheIndexInsteadOfTheCount()
{
    // Section 20 is not in the result, so ending on section 5 has to come from the run and not
    // from where the book stood.
    m_view->records().moveLast();
    runQuery({QStringLiteral("grace")}, true);

    // The index takes the place of the count message: with the header option a successful run
    // shows no message at all.
    QVERIFY(m_view->messages().isEmpty());
    auto* index = m_view->openWindow<search::HeadersIndex>();
    QVERIFY(index);
    QCOMPARE(index->windowTitle(), QStringLiteral("Headers from your 'Query' (12 displayed)"));
    auto* list = index->findChild<QListWidget*>(QStringLiteral("lstAll"));
    QCOMPARE(list->count(), 12);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral(" Page: 5  Section 5 of grace")));
    QCOMPARE(m_view->records().id(), 5);
    QTRY_VERIFY(!m_view->openWindow<QueryDialog>());
    delete index;
}

void QueryDialogTest::run_emptyResult_bringsTheBookBackAndLeavesQueryMode_data()
{
    // Both rows expect the same outcome: with nothing found, the header option makes no
    // difference.
    QTest::addColumn<bool>("headers");
    QTest::newRow("count message") << false;
    QTest::newRow("header option") << true;
}

void QueryDialogTest::run_emptyResult_bringsTheBookBackAndLeavesQueryMode()
{
    QFETCH(bool, headers);
    // Two sections a page, so that the caption shows which mode it is in.
    m_view->notes.view.display.ParagraphsPerPage = 2;
    // Moved away from the start, so that section 1 at the end shows a real return to the beginning
    // of the book.
    m_view->records().moveLast();
    runQuery({QStringLiteral("zephyr")}, headers);

    QCOMPARE(m_view->messages(),
             QStringList{QStringLiteral("There were no paragraphs with the text you chose. Try "
                                        "other text, or less text.")});
    QVERIFY(!m_view->flags().QueryActive);
    QVERIFY(m_view->records().isTableSource());
    QCOMPARE(m_view->records().recordCount(), 20);
    QCOMPARE(m_view->records().id(), 1);
    QCOMPARE(m_view->notes.view.caption(),
             QStringLiteral("Velmarin - Section: The Gate of Morning  pp.3-4"));
    // The text stays in the find box although nothing matched it.
    QCOMPARE(m_view->notes.view.txtFind.text(), QStringLiteral("zephyr"));
    QTRY_VERIFY(!m_view->openWindow<QueryDialog>());
    // Nothing was found, so there is no index of it either.
    QVERIFY(!m_view->openWindow<search::HeadersIndex>());
}

void QueryDialogTest::run_error_isReportedAndTheBookComesBack()
{
    // A read-only book cannot store the note being typed, so the record set
    // cannot be reopened on the query.
    m_view = std::make_unique<SearchView>();
    QVERIFY(m_view->open(m_path, platform::BookDatabase::OpenMode::ReadOnly));
    // On section 2 a restored position can be told from a plain return to the start, which would
    // give 1. An empty result does go to 1; an error keeps the reader's place.
    m_view->records().moveNext();
    // The note counts as edited and has to be stored before the record set can leave the section.
    // That store is what fails in a read-only book.
    m_view->notes.txtNote.setEditedText(QStringLiteral("a thought"));
    runQuery({QStringLiteral("grace"), QStringLiteral("mercy")});

    const auto& shown = m_view->notes.view.platform.messageBox().shown();
    QCOMPARE(shown.last().text,
             QueryError + QStringLiteral("\n\n") + search::QueryMode::OpenFailure);
    QCOMPARE(shown.last().icon, MessageIcon::None);
    QCOMPARE(shown.last().buttons, platform::MessageButtons::Ok);
    QVERIFY(!m_view->flags().QueryActive);
    QVERIFY(m_view->records().isTableSource());
    QCOMPARE(m_view->records().recordCount(), 20);
    QCOMPARE(m_view->records().id(), 2);
    QCOMPARE(m_view->notes.txtNote.text(), QStringLiteral("a thought"));
    QVERIFY(!m_view->notes.view.platform.desktop().isBusy());
    // After an error the dialog stays open with its texts, ready for another try, whereas an empty
    // result closes it.
    QueryDialog* dialog = m_view->openWindow<QueryDialog>();
    QVERIFY(dialog);
    QCOMPARE(text(dialog, 1)->text(), QStringLiteral("mercy"));
    // The page scroll bar is not refused: the whole book is there.
    m_view->notes.view.navigator.changePage(5);
    QVERIFY(!m_view->messages().contains(UnQueryFirst));
    delete dialog;
}

void QueryDialogTest::run_errorInQueryMode_keepsTheResultItHolds()
{
    runQuery({QStringLiteral("grace")});
    QVERIFY(m_view->flags().QueryActive);
    // The section on the page is gone from the file: its note cannot be
    // stored, and nothing can move away from it.
    m_view->notes.txtNote.setEditedText(QStringLiteral("kept"));
    testsupport::execSql(m_path, QStringLiteral("DELETE FROM tblMain WHERE ID = 5"));
    // On the full book this text would match sections 1 and 10 to 19, eleven in all. The count of
    // 12 below therefore belongs to the earlier result, which is still in place.
    runQuery({QStringLiteral("Section 1")});

    QVERIFY(m_view->messages().last().startsWith(QueryError));
    QVERIFY(m_view->flags().QueryActive);
    QVERIFY(!m_view->records().isTableSource());
    QCOMPARE(m_view->records().recordCount(), 12);
    QCOMPARE(m_view->records().id(), 5);
    delete m_view->openWindow<QueryDialog>();
}

void QueryDialogTest::run_whileAQueryIsActive_selectsFromTheWholeBook()
{
    runQuery({QStringLiteral("grace")});
    // Sections 2 and 20 hold it, and neither is in the result shown.
    runQuery({QStringLiteral("Section 2")});
    QVERIFY(m_view->flags().QueryActive);
    QCOMPARE(m_view->records().recordCount(), 2);
    QCOMPARE(m_view->records().id(), 2);
}

void QueryDialogTest::clearForm_setsOrAndReloadSetsAnd()
{
    QueryDialog* dialog = m_view->showQuery();
    for (int k = 0; k < 7; ++k)
        text(dialog, k)->setText(QStringLiteral("t%1").arg(k));
    button(dialog, QueryDialog::ClearForm)->click();
    for (int k = 0; k < 7; ++k)
        QCOMPARE(text(dialog, k)->text(), QString());
    // Clearing sets the connectives to OR, while a newly loaded dialog has them at AND, so the two
    // states differ on purpose in these checks.
    QCOMPARE(connectives(dialog), AllOr);

    text(dialog, 2)->setText(QStringLiteral("kept"));
    button(dialog, QueryDialog::Cancel)->click();
    // The old dialog must be gone first, since showQuery brings an existing one forward instead of
    // loading a new one.
    QTRY_VERIFY(!m_view->openWindow<QueryDialog>());
    dialog = m_view->showQuery();
    // Connectives are not carried over from one dialog to the next; texts are, including the one
    // typed after the clearing and then left by Cancel.
    QCOMPARE(connectives(dialog), AllAnd);
    QCOMPARE(text(dialog, 2)->text(), QStringLiteral("kept"));
    QCOMPARE(text(dialog, 0)->text(), QString());
}

void QueryDialogTest::texts_surviveClosingByCancelAndEsc()
{
    m_view->window().show();
    // A QPointer turns null when its object is destroyed, so it can show that the dialog was
    // deleted and not merely hidden.
    QPointer<QueryDialog> dialog = m_view->showQuery();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    text(dialog, 0)->setText(QStringLiteral("by cancel"));
    button(dialog, QueryDialog::Cancel)->click();
    // Cancel hides the dialog at once; its destruction follows from the event loop and is waited
    // for further down.
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(m_view->window().isActiveWindow());
    QCOMPARE(m_view->mode.queryTexts()[0], QStringLiteral("by cancel"));
    QVERIFY(m_view->records().isTableSource());
    QTRY_VERIFY(!dialog);

    dialog = m_view->showQuery();
    QCOMPARE(text(dialog, 0)->text(), QStringLiteral("by cancel"));
    text(dialog, 6)->setText(QStringLiteral("by esc"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_view->mode.queryTexts()[6], QStringLiteral("by esc"));
    QVERIFY(m_view->messages().isEmpty());
}

void QueryDialogTest::focus_selectsTheWholeText()
{
    QueryDialog* dialog = m_view->showQuery();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    text(dialog, 3)->setText(QStringLiteral("lamp within"));
    // With the selection removed first, a selection found later must come from the click that
    // gives the box the focus.
    text(dialog, 3)->deselect();
    QTest::mouseClick(text(dialog, 3), Qt::LeftButton, {}, QPoint(4, 4));
    // A mouse press in a line edit also places the caret, which drops a selection. The whole text
    // has to be selected once that is over, hence the wait instead of an immediate comparison.
    QTRY_COMPARE(text(dialog, 3)->selectedText(), QStringLiteral("lamp within"));
    delete dialog;
}

void QueryDialogTest::deactivation_returnsToTheFrontAsTheReaderLeftIt()
{
    m_view->window().show();
    QueryDialog* dialog = m_view->showQuery();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    text(dialog, 0)->setText(QStringLiteral("grace"));
    text(dialog, 1)->setText(QStringLiteral("light"));
    // OR and the ticked header option are not what a newly loaded dialog shows. They make a dialog
    // that came back distinguishable from one built again.
    connective(dialog, 0)->setCurrentIndex(1);
    headerOption(dialog)->setChecked(true);

    m_view->window().activateWindow();
    // Nothing here activates the dialog again: it has to come back to the front by itself after
    // losing the activation.
    QTRY_VERIFY(dialog->isActiveWindow());
    QCOMPARE(m_view->openWindow<QueryDialog>(), dialog);
    QCOMPARE(connective(dialog, 0)->currentText(), QStringLiteral("OR"));
    QVERIFY(headerOption(dialog)->isChecked());
    QCOMPARE(text(dialog, 1)->text(), QStringLiteral("light"));
    QCOMPARE(m_view->notes.view.platform.desktop().beeps(), 0);
    delete dialog;
}

void QueryDialogTest::deactivation_duringTheRunsOwnMessages_bringsNothingBack()
{
    m_view->window().show();
    QueryDialog* dialog = m_view->showQuery();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    text(dialog, 0)->setText(QStringLiteral("grace"));
    // While the count is up, the main window is activated, as a message
    // box of its own would be: the dialog must stay where the run put it.
    bool dialogCameBack = false;
    m_view->notes.view.platform.messageBox().onShow = [&](const auto&) {
        m_view->window().activateWindow();
        // Runs the event loop while the message is still up, so that the activation arrives and
        // the dialog has 50 ms in which it could push itself forward.
        QTest::qWait(50);
        dialogCameBack = dialog->isActiveWindow();
    };
    // The run ends with the dialog being deleted, so its end is followed through a QPointer and
    // not through the plain pointer.
    QPointer<QueryDialog> watched = dialog;
    button(dialog, QueryDialog::Ok)->click();
    QVERIFY(!dialogCameBack);
    QTRY_VERIFY(!watched);
}

void QueryDialogTest::deactivation_byTheHeadersIndex_leavesTheIndexInFront()
{
    m_view->window().show();
    QueryDialog* dialog = m_view->showQuery();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The reader clicks "&Headers" in the main window while the dialog is
    // open: the index, which keeps itself in front too, stays in front.
    m_view->window().activateWindow();
    search::HeadersIndex* index = search::showHeadersIndex(m_view->context());
    QVERIFY(QTest::qWaitForWindowActive(index));
    // Checks that something does not happen, so there is no condition to wait for; the dialog
    // simply gets 100 ms in which it could take the front back.
    QTest::qWait(100);
    QVERIFY(index->isActiveWindow());
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_view->notes.view.platform.desktop().beeps(), 0);
    delete index;
    delete dialog;
}

void QueryDialogTest::unQuery_fromALaterPage_opensTheBookAtItsStart()
{
    m_view->notes.view.display.ParagraphsPerPage = 2;
    runQuery({QStringLiteral("grace")});
    // In query mode a step moves by one section even with two paragraphs per page: 5, then 6, then
    // 7.
    m_view->notes.view.datMain.moveNext();
    m_view->notes.view.datMain.moveNext();
    QCOMPARE(m_view->records().id(), 7);
    m_view->mode.UnQuery();
    QVERIFY(!m_view->flags().QueryActive);
    QVERIFY(m_view->records().isTableSource());
    QCOMPARE(m_view->records().recordCount(), 20);
    // UnQuery does not look for the section the reader was on, 7, within the whole book; it opens
    // at the first.
    QCOMPARE(m_view->records().id(), 1);
    QCOMPARE(m_view->notes.view.caption(),
             QStringLiteral("Velmarin - Section: The Gate of Morning  pp.3-4"));

    // Outside query mode it goes back to the start too.
    m_view->records().moveLast();
    m_view->mode.UnQuery();
    QCOMPARE(m_view->records().id(), 1);
}

void QueryDialogTest::openIndex_refilledByTheQueryAndByUnQuery_data()
{
    // Each row gives the caption and the first and last section that the open index must show
    // after the query. The ids between them have to be consecutive, as expectLines derives the
    // line count from the two ends.
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("firstId");
    QTest::addColumn<qint64>("lastId");

    QTest::newRow("with the header option")
        << "grace" << true << "Headers from your 'Query' (12 displayed)" << qint64(5) << qint64(16);
    QTest::newRow("with the count message")
        << "grace" << false << "Headers from your 'Query' (12 displayed)" << qint64(5)
        << qint64(16);
    // Nothing matched: the whole book is back from its first section.
    QTest::newRow("matching nothing")
        << "zephyr" << true << "All headers from current page onward (20 displayed)" << qint64(1)
        << qint64(20);
}

void QueryDialogTest::openIndex_refilledByTheQueryAndByUnQuery()
{
    QFETCH(QString, query);
    QFETCH(bool, headers);
    QFETCH(QString, caption);
    QFETCH(qint64, firstId);
    QFETCH(qint64, lastId);

    // Opened on page 7, the index lists the book from there on.
    m_view->records().setBookmark(9);
    QPointer<search::HeadersIndex> index = search::showHeadersIndex(m_view->context());
    QCOMPARE(index->windowTitle(),
             QStringLiteral("All headers from current page onward (12 displayed)"));
    auto* list = index->findChild<QListWidget*>(QStringLiteral("lstAll"));
    // Compares the count, both ends of the id list and the first line's text: 5 and 16 make 16 - 5
    // + 1 = 12 lines. Ids start at 1 and the list of rows at 0, hence first - 1.
    const auto expectLines = [&](qint64 first, qint64 last) {
        QCOMPARE(list->count(), int(last - first + 1));
        QCOMPARE(int(index->HeaderIDs().size()), list->count());
        QCOMPARE(index->HeaderIDs().front(), first);
        QCOMPARE(index->HeaderIDs().back(), last);
        const testsupport::Row row = bookRows()[first - 1];
        QCOMPARE(list->item(0)->text(), search::headerLine(row.page, row.body));
        QCOMPARE(list->currentRow(), 0);
    };

    runQuery({query}, headers);
    // The index that was already open is filled again; no second one is created.
    QCOMPARE(m_view->openWindow<search::HeadersIndex>(), index.data());
    QCOMPARE(index->windowTitle(), caption);
    expectLines(firstId, lastId);
    // The query itself may have shown a message, depending on the row. Taking the number here lets
    // the last check cover just UnQuery and Go.
    const qsizetype told = m_view->messages().size();

    m_view->mode.UnQuery();
    QCOMPARE(index->windowTitle(),
             QStringLiteral("All headers from current page onward (20 displayed)"));
    expectLines(1, 20);

    // A listed line is a section the page can go to.
    list->setCurrentRow(19);
    index->Go();
    QCOMPARE(m_view->records().id(), 20);
    QCOMPARE(m_view->messages().size(), told);
}

void QueryDialogTest::unQuery_withANoteThatCannotBeStored_keepsQueryMode()
{
    runQuery({QStringLiteral("grace")});
    m_view->notes.txtNote.setEditedText(QStringLiteral("kept"));
    // Section 5 is current after the query, and with its row gone the edited note has nowhere to
    // be stored. UnQuery must then leave everything as it is, since moving on would lose the typed
    // note.
    testsupport::execSql(m_path, QStringLiteral("DELETE FROM tblMain WHERE ID = 5"));
    m_view->mode.UnQuery();
    QVERIFY(m_view->flags().QueryActive);
    QVERIFY(!m_view->records().isTableSource());
    // Still twelve although section 5 is gone from the file: the result was not fetched again.
    QCOMPARE(m_view->records().recordCount(), 12);
    QCOMPARE(m_view->notes.txtNote.text(), QStringLiteral("kept"));
}

// Builds a full QApplication, which the widgets in these tests need.
QTEST_MAIN(QueryDialogTest)
#include "querydialog_test.moc"
