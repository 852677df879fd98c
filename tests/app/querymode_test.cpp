// SPDX-License-Identifier: GPL-3.0-or-later
// Query mode through the main window: the query run from its dialog, and
// each tool as the reader meets it while a query result is shown.

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/desktop/doubles/testplatform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"
#include "reading/datacontrol.h"
#include "reading/pagenavigator.h"
#include "reading/sectionlist.h"
#include "search/findtool.h"
#include "search/headersindex.h"
#include "search/querydialog.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using platform::MessageIcon;

namespace {

// Compared as the whole list of messages, so a test that uses it also fails when a second message
// comes up.
const QString UnQueryFirst = QStringLiteral(
    "Please press the UnQuery button to return all the paragraphs back before using this tool.");
const QString NoMoreParagraphs =
    QStringLiteral("There were no more paragraphs found containing your search text.");

// Twelve sections, two to a page from page 3, in two parts; sections 3, 4,
// 9 and 10 (pages 4 and 7) hold "grace". Sections 1 and 9 have notes.
QList<testsupport::Row> bookRows()
{
    QList<testsupport::Row> rows;
    // The integer division pairs the sections: 1 and 2 give page 3, 9 gives 3 + 8 / 2 = 7, and 12
    // gives 3 + 11 / 2 = 8. The tests' expected pages and record moves all rest on this layout.
    for (int id = 1; id <= 12; ++id) {
        const bool grace = id == 3 || id == 4 || id == 9 || id == 10;
        rows.append(
            {id,
             QStringLiteral("Section %1 text%2").arg(id).arg(grace ? " of grace" : ""),
             3 + (id - 1) / 2,
             id <= 6 ? QStringLiteral("The Gate of Morning") : QStringLiteral("The Open Hand"),
             id == 1 || id == 9 ? QVariant(QStringLiteral("the lamp")) : QVariant()});
    }
    // An empty QVariant stands for a section without a note.
    return rows;
}

// Finds a window among all the visible top-level widgets of the application, whichever window owns
// it. The result is null when no visible one has the name, or when the first that has it is not a
// Window, so callers check it before use.
template <typename Window>
Window* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<Window*>(w);
    return nullptr;
}

} // namespace

// Qt Test runs all the private slots on one object, calling init() before and cleanup() after each
// test function and each data row. Every test thus starts with a newly written book and a new
// platform, session and window, outside query mode.
class QueryModeTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void queryButton_runsTheQueryAndUnQueryEndsIt();
    void sectionList_refusesUntilUnQuery();
    void caption_showsTheFirstSectionsPageOnly();
    void headersIndex_listsTheResult_data();
    void headersIndex_listsTheResult();
    void scrollBar_refuses();
    void scrollBarArrowHeldDown_refusesOnce();
    void find_findsOnlySectionsOfTheResult();
    void noteSearch_searchesOnlyTheResult();
    void gotoPage_findsOnlySectionsOfTheResult();
    void bookmarkedSectionOutsideTheResult_isNotFound();
    void dataControlArrows_moveWithinTheResult();
    void notes_areStoredAsUsual();

private:
    // The "&Query" button, "grace" in the first box, "&OK"; the count
    // message is answered.
    void runQuery(bool headers = false);
    // Asked of the window at each call, so it may be used only while m_window is set, between
    // init() and cleanup().
    platform::RecordSet& records() { return *m_window->datMain().Recordset(); }
    // After runQuery() this holds only what was shown since the query, as the message box is
    // replaced there.
    QStringList messages() { return m_platform->messageBox().texts(); }

    // Shared by all the tests of a run, so the book is written to the same path each time.
    QTemporaryDir m_dir;
    QString m_bookPath;
    // Each of these three is made from the one before it. Declared in this order, they are also
    // destroyed from the window back to the platform if cleanup() has not reset them.
    std::unique_ptr<platform::TestPlatform> m_platform;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_window;
};

void QueryModeTest::init()
{
    QVERIFY(m_dir.isValid());
    m_platform = std::make_unique<platform::TestPlatform>();
    // The locations have to be set before the book's path is mapped through them in the next step.
    m_platform->setLocations({m_dir.filePath("user"), m_dir.filePath("program"), m_dir.path()});
    m_bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(m_bookPath).absolutePath()));
    testsupport::writeBook(m_bookPath, bookRows());
    m_session = std::make_unique<Session>(*m_platform);
    // Preset before the window is loaded. The tests that compare the whole of txtMain expect the
    // text of a single section there.
    m_platform->settings().preset("morvak", "Settings", "ParagraphsPerPage", "1");
    m_window = loadMainWindow(*m_session);
    QVERIFY(m_window);
}

void QueryModeTest::cleanup()
{
    // The reverse of the order in init(): the session was built on the platform and the window on
    // the session, so neither may outlive what it uses.
    m_window.reset();
    m_session.reset();
    m_platform.reset();
}

void QueryModeTest::runQuery(bool headers)
{
    m_window->findChild<QPushButton*>(QStringLiteral("cmdQuery(0)"))->click();
    // The click returns with the dialog still open, so the test can fill it in from here.
    auto* dialog = m_window->findChild<search::QueryDialog*>(QStringLiteral("frmQuery"));
    // By default a failed QVERIFY returns from this helper only: the failure is recorded, but the
    // calling test goes on.
    QVERIFY(dialog && dialog->isVisible());
    dialog->findChild<QLineEdit*>(QStringLiteral("txtQuery(0)"))->setText(QStringLiteral("grace"));
    dialog->findChild<QCheckBox*>(QStringLiteral("chkHeader"))->setChecked(headers);
    // The dialog's button has the same object name as the one in the main window, so it is looked
    // up from the dialog.
    dialog->findChild<QPushButton*>(QStringLiteral("cmdQuery(0)"))->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_session->flags.QueryActive);
    // A fresh message box drops the count message, so that tests can compare the list from its
    // start.
    m_platform->messageBox() = {};
}

void QueryModeTest::queryButton_runsTheQueryAndUnQueryEndsIt()
{
    // Starting from section 12 shows that the query itself moves to the first section found, 3.
    records().moveLast();
    // The steps of runQuery() are written out here because that helper discards the count message
    // this test checks.
    m_window->findChild<QPushButton*>(QStringLiteral("cmdQuery(0)"))->click();
    auto* dialog = m_window->findChild<search::QueryDialog*>(QStringLiteral("frmQuery"));
    dialog->findChild<QLineEdit*>(QStringLiteral("txtQuery(0)"))->setText(QStringLiteral("grace"));
    dialog->findChild<QPushButton*>(QStringLiteral("cmdQuery(0)"))->click();
    QVERIFY(messages().first().contains(QStringLiteral("There were 4 paragraph/sections found.")));
    QCOMPARE(records().id(), 3);
    QCOMPARE(m_window->findChild<QLineEdit*>(QStringLiteral("txtFind"))->text(),
             QStringLiteral("grace"));

    m_window->findChild<QPushButton*>(QStringLiteral("cmdQuery(1)"))->click();
    QVERIFY(!m_session->flags.QueryActive);
    QCOMPARE(records().recordCount(), 12);
    // Ending the query goes to the first section of the book and does not stay on section 3.
    QCOMPARE(records().id(), 1);
}

void QueryModeTest::sectionList_refusesUntilUnQuery()
{
    runQuery();
    auto* list = m_window->findChild<QComboBox*>(QStringLiteral("cmbGoto"));
    // Emitting the signal stands for the reader's choice. Index 1 is the second part, "The Open
    // Hand", which begins with section 7.
    emit list->activated(1);
    QCOMPARE(messages(), QStringList{reading::SectionList::QueryRefusal});
    QCOMPARE(m_platform->messageBox().shown()[0].icon, MessageIcon::Exclamation);
    QCOMPARE(records().id(), 3);

    m_window->findChild<QPushButton*>(QStringLiteral("cmdQuery(1)"))->click();
    emit list->activated(1);
    QCOMPARE(records().id(), 7);
    // Still the one refusal from before: the second choice moved without a message.
    QCOMPARE(messages().size(), 1);
}

void QueryModeTest::caption_showsTheFirstSectionsPageOnly()
{
    // Three sections from the first, on pages 3, 3 and 4, give the range "pp.3-4".
    m_window->mnuPara_Click(3);
    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("Velmarin - Section: The Gate of Morning  pp.3-4"));
    runQuery();
    // Sections 3, 4 and 9: pages 4 to 7, shown as the first section's page.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Velmarin - Section: The Gate of Morning  p.4"));
}

void QueryModeTest::headersIndex_listsTheResult_data()
{
    // Each row holds the object name of the control that opens the index, which the test uses to
    // find it.
    QTest::addColumn<QString>("opener");
    QTest::newRow("the Headers button") << "cmdGoTo";
    QTest::newRow("View > Headers Index...") << "mnuView(1)";
    QTest::newRow("the query's header option") << "chkHeader";
}

void QueryModeTest::headersIndex_listsTheResult()
{
    QFETCH(QString, opener);
    // With the header option ticked the query opens the index itself, so neither branch below runs
    // for that row.
    runQuery(opener == QLatin1String("chkHeader"));
    // Moves on to section 4, so the list checked below must start at the first section of the
    // result and not at the current one.
    m_window->datMain().moveNext();
    if (opener == QLatin1String("cmdGoTo"))
        m_window->findChild<QPushButton*>(opener)->click();
    else if (opener == QLatin1String("mnuView(1)"))
        m_window->findChild<QAction*>(opener)->trigger();

    // The QPointer becomes null when the index is deleted, which the last check waits for.
    QPointer<search::HeadersIndex> index =
        m_window->findChild<search::HeadersIndex*>(QStringLiteral("frmHeaders"));
    QVERIFY(index && index->isVisible());
    QCOMPARE(index->windowTitle(), QStringLiteral("Headers from your 'Query' (4 displayed)"));
    QCOMPARE(index->HeaderIDs(), (std::vector<qint64>{3, 4, 9, 10}));
    auto* list = index->findChild<QListWidget*>(QStringLiteral("lstAll"));
    // Rows count from 0, so row 2 is the third of 3, 4, 9 and 10.
    QCOMPARE(list->item(2)->text(), QStringLiteral(" Page: 7  Section 9 text of grace..."));
    list->setCurrentRow(2);
    index->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(records().id(), 9);
    QCOMPARE(m_window->txtMain().text(), QStringLiteral("Section 9 text of grace\r\n\r\n"));
    // Tries again while events are processed, as the window need not be gone as soon as the click
    // returns.
    QTRY_VERIFY(!index);
}

void QueryModeTest::scrollBar_refuses()
{
    runQuery();
    m_window->findChild<QScrollBar*>(QStringLiteral("hsbMain"))->setValue(7);
    QCOMPARE(messages(), QStringList{UnQueryFirst});
    QCOMPARE(m_platform->messageBox().shown()[0].icon, MessageIcon::Information);
    QCOMPARE(records().id(), 3);
}

void QueryModeTest::scrollBarArrowHeldDown_refusesOnce()
{
    runQuery();
    auto* bar = m_window->findChild<QScrollBar*>(QStringLiteral("hsbMain"));
    // The message box takes the mouse, so the arrow never sees its release:
    // the press alone must give one message, not one per auto-repeat.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    // Events keep running during the wait, which gives the arrow's auto-repeat time to fire if it
    // is still active.
    QTest::qWait(800);
    QCOMPARE(messages(), QStringList{UnQueryFirst});
    QCOMPARE(records().id(), 3);
}

void QueryModeTest::find_findsOnlySectionsOfTheResult()
{
    runQuery();
    auto* find = m_window->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    // Sections 1, 10, 11 and 12 hold it; only 10 is in the result.
    find->setText(QStringLiteral("Section 1"));
    m_window->findChild<QPushButton*>(QStringLiteral("cmdFind(2)"))->click();
    QCOMPARE(records().id(), 10);
    // Searching on from section 10 finds nothing, as 11 and 12 are outside the result; the record
    // stays where it is.
    m_window->findChild<QPushButton*>(QStringLiteral("cmdFind(1)"))->click();
    QCOMPARE(records().id(), 10);
    QCOMPARE(messages().last(), NoMoreParagraphs);
}

void QueryModeTest::noteSearch_searchesOnlyTheResult()
{
    runQuery();
    m_window->menu().item(MainMenu::Array::Tools, 3)->trigger();
    auto* search = topLevel<QDialog>("frmNoteSearch");
    QVERIFY(search);
    search->findChild<QLineEdit*>(QStringLiteral("txtNoteSearch"))->setText(QStringLiteral("lamp"));
    search->findChild<QPushButton*>(QStringLiteral("cmdNoteSearch(0)"))->click();
    // Section 1 has the note too, but is not in the result.
    QCOMPARE(records().id(), 9);
    QVERIFY(messages().isEmpty());
    // Deleted here so that no later lookup by name can meet this window.
    delete search;
}

void QueryModeTest::gotoPage_findsOnlySectionsOfTheResult()
{
    runQuery();
    const auto goTo = [this](const QString& page) {
        m_window->menu().item(MainMenu::Array::Tools, 4)->trigger();
        auto* dialog = m_window->findChild<QDialog*>(QStringLiteral("frmGoto"));
        dialog->findChild<QComboBox*>(QStringLiteral("cmbPage"))->setEditText(page);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdGoto(0)"))->click();
        // Without this the next call could find the old dialog under the same name.
        delete dialog;
    };
    // Page 5 begins with section 5, outside the result: the next page of
    // the result within ten is page 7.
    goTo(QStringLiteral("5"));
    QCOMPARE(records().id(), 9);
    // Page 8 and the ten after it hold no section of the result.
    goTo(QStringLiteral("8"));
    // Sections 9 and 10 are on page 7, before the page asked for, so the record stays on 9 and no
    // message appears.
    QCOMPARE(records().id(), 9);
    QVERIFY(messages().isEmpty());
}

void QueryModeTest::bookmarkedSectionOutsideTheResult_isNotFound()
{
    runQuery();
    // A bookmark goes to its section by ID.
    QVERIFY(!records().findFirst(platform::Criterion::idEquals(1)));
    // A search that fails leaves the current record as it was.
    QCOMPARE(records().id(), 3);
    QVERIFY(records().findFirst(platform::Criterion::idEquals(9)));
    // Moving the record set is enough to change the text shown; the test makes no other call to
    // the window.
    QCOMPARE(m_window->txtMain().text(), QStringLiteral("Section 9 text of grace\r\n\r\n"));
}

void QueryModeTest::dataControlArrows_moveWithinTheResult()
{
    runQuery();
    auto* next = m_window->findChild<QToolButton*>(QStringLiteral("cmdNextRecord"));
    next->click();
    QCOMPARE(records().id(), 4);
    next->click();
    // The step from 4 goes straight to 9, passing over sections 5 to 8.
    QCOMPARE(records().id(), 9);
    m_window->findChild<QToolButton*>(QStringLiteral("cmdLastRecord"))->click();
    // On the last section of the result the next arrow changes nothing: it stays on 10, though the
    // book goes on to 12.
    next->click();
    QCOMPARE(records().id(), 10);
    m_window->findChild<QToolButton*>(QStringLiteral("cmdPreviousRecord"))->click();
    QCOMPARE(records().id(), 9);
}

void QueryModeTest::notes_areStoredAsUsual()
{
    runQuery();
    m_window->txtNote().setEditedText(QStringLiteral("seen in the query"));
    // Leaving the section is what stores the edited note.
    m_window->findChild<QToolButton*>(QStringLiteral("cmdNextRecord"))->click();
    // Read from the book file, so this checks what was stored and not what the window still holds.
    QCOMPARE(testsupport::storedNote(m_bookPath, 3), QVariant(QStringLiteral("seen in the query")));
    m_window->findChild<QToolButton*>(QStringLiteral("cmdPreviousRecord"))->click();
    QCOMPARE(m_window->txtNote().text(), QStringLiteral("seen in the query"));
}

// Supplies main() with the QApplication that the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(QueryModeTest)
#include "querymode_test.moc"
