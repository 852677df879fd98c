// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/aboutwindow.h"
#include "feast/feastselectwindow.h"
#include "feast/feastwizard.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "app/splashwindow.h"
#include "app/startup.h"

#include "platform/book/recordset.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"
#include "platform/files/noterecoveryfile.h"
#include "reading/datacontrol.h"
#include "reading/gotodialog.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using platform::MessageIcon;

namespace {

// Twelve sections, two per page from page 3, in two parts.
QList<testsupport::Row> bookRows()
{
    // Integer division pairs the sections: 7 and 8 both give 3 + 3 = 6, so page 6 begins with
    // section 7, and the last page is 8. Many tests below rely on these numbers, so a change here
    // moves their expected IDs.
    QList<testsupport::Row> rows;
    for (int id = 1; id <= 12; ++id)
        rows.append(
            {id,
             QStringLiteral("Section %1 text").arg(id),
             3 + (id - 1) / 2,
             id <= 6 ? QStringLiteral("The Gate of Morning") : QStringLiteral("The Open Hand"),
             {}});
    return rows;
}

} // namespace

// Drives the whole main window, from start-up to closing, against a test platform that records
// messages and settings and supplies prepared answers to dialogs. Qt Test calls init() and
// cleanup() around each test and each data row, so every run gets a new book, platform and
// session. Most tests load a window, trigger a menu item or control by its object name, and then
// look at the record, the layout or what the platform recorded.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void noBook_endsWithTheCriticalMessageAndSavesNothing();
    void brokenBook_isReportedByNameAndSavesNothing_data();
    void brokenBook_isReportedByNameAndSavesNothing();
    void load_setsNoteHeightMenusSizeAndFirstPage();
    void load_rangeChangeBeforeTheBookIsOpen_movesNothing();
    void menuBar_matchesTheTable_data();
    void menuBar_matchesTheTable();
    void bookmarkEntries_existHidden();
    void scrollBar_goesToTheTypedPageAndShowsTheTip();
    void noteWindow_switchesThePaneAndItsMark();
    void shrinking_springsBackToTheMinimum();
    void splitter_dragAndReleaseClamps();
    void splitter_rightButtonOnlyMovesTheFocus();
    void sectionsPerPageMenu_recomposesAndMarks();
    void fontSizeMenu_setsTheSizeInBothBoxesAndMarksIt_data();
    void fontSizeMenu_setsTheSizeInBothBoxesAndMarksIt();
    void markedDisplayItem_chosenAgain_composesAgain_data();
    void markedDisplayItem_chosenAgain_composesAgain();
    void optionsMenu_appliesTheDialogAndMarksTheSections();
    void bookmarkMenu_addsJumpsAndEdits();
    void storedBookmarks_showInTheMenuAtStart();
    void gotoPageMenu_opensTheDialog();
    void about_showsTitleAndClosesOnDeactivation();
    void closing_savesEverySettingOnce();
    void closing_storesTheNoteStillBeingTyped();
    void closing_withANoteThatCannotBeStored_asksFirst();
    void splash_isShownUntilTheMainWindowHasLoaded();
    void splash_givesWayToAWindowShownMeanwhile();
    void readOnlyBook_opensAndTellsTheReaderOnce();
    void damagedBook_opensWithWhatCanBeReadAndTellsTheReader();
    void hugeNote_isLaidOutOnlyWhenShownAndStoredWhole();
    void findYourNote_showsTheNotePaneFirst();
    void findTool_isWiredToTheFrame();
    void feastWizard_opensOnTheBookAndItsNameOutlivesClosing();

private:
    std::unique_ptr<MainWindow> loadedWindow();

    // One directory serves all the tests, so files other than the book can outlast the test that
    // made them.
    QTemporaryDir m_dir;
    QString m_bookPath;
    std::unique_ptr<platform::TestPlatform> m_platform;
    // Declared after the platform because the session refers to it; members are destroyed in
    // reverse order, so the session goes first.
    std::unique_ptr<Session> m_session;
};

void MainWindowTest::init()
{
    QVERIFY(m_dir.isValid());
    m_platform = std::make_unique<platform::TestPlatform>();
    m_platform->setLocations({m_dir.filePath("user"), m_dir.filePath("program"), m_dir.path()});
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // The drive-letter path is mapped to a real path by the locations set above, so setLocations()
    // has to come before this. The mapped folder is then created, ready for the book.
    m_bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(m_bookPath).absolutePath()));
    // Written anew each time, since tests delete, damage or edit the book.
    testsupport::writeBook(m_bookPath, bookRows());
    m_session = std::make_unique<Session>(*m_platform);
}

void MainWindowTest::cleanup()
{
    // The session holds a reference to the platform and must be gone before it.
    m_session.reset();
    m_platform.reset();
    // Leaves the temporary directory, because some systems refuse to remove a directory that is
    // still a process's current one.
    QDir::setCurrent(QDir::tempPath());
}

// The caller owns the window and keeps it in a local variable, so it is destroyed before cleanup()
// resets the session it uses. The result is null when the book does not open, which is why callers
// check it before anything else.
std::unique_ptr<MainWindow> MainWindowTest::loadedWindow()
{
    return loadMainWindow(*m_session);
}

void MainWindowTest::noBook_endsWithTheCriticalMessageAndSavesNothing()
{
    QVERIFY(QFile::remove(m_bookPath));
    // Runs the real start-up instead of loadedWindow(), because the exit code and the message both
    // belong to it.
    QCOMPARE(runVelmarin(*m_platform), 1);
    const auto& shown = m_platform->messageBox().shown();
    // QCOMPARE leaves the test when it fails, so the count has to be checked before shown[0] is
    // read.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].icon, MessageIcon::Critical);
    QCOMPARE(shown[0].text, QStringLiteral("Unable to find: morvak.mdb\r\n\r\nPlease make sure it "
                                           "is in the same directory as this program."));
    // A start that fails must leave the reader's stored settings as they were.
    QVERIFY(m_platform->settings().writes().isEmpty());
}

void MainWindowTest::brokenBook_isReportedByNameAndSavesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a text file") << "text";
    QTest::newRow("no tblMain") << "no table";
    QTest::newRow("a field missing") << "no roman";
    QTest::newRow("no sections") << "empty";
}

void MainWindowTest::brokenBook_isReportedByNameAndSavesNothing()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("text")) {
        QFile file(m_bookPath);
        // Truncate empties the database first, so that nothing of it follows the line of plain
        // text.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("this is a text file, not a book\n");
    } else if (kind == QLatin1String("no table")) {
        testsupport::execSql(m_bookPath, QStringLiteral("ALTER TABLE tblMain RENAME TO other"));
    } else if (kind == QLatin1String("no roman")) {
        testsupport::execSql(m_bookPath, QStringLiteral("ALTER TABLE tblMain DROP COLUMN roman"));
    } else {
        // The remaining kind, "empty", keeps the table and all its columns but no rows, so the
        // book opens as a database and still counts as broken.
        testsupport::execSql(m_bookPath, QStringLiteral("DELETE FROM tblMain"));
    }

    QCOMPARE(runVelmarin(*m_platform), 1);
    const auto& shown = m_platform->messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, MessageIcon::Critical);
    // Here the message must carry the full path, whereas the one for a missing book gives only the
    // file name.
    QVERIFY2(shown[0].text.contains(m_bookPath), qPrintable(shown[0].text));
    QVERIFY(m_platform->settings().writes().isEmpty());
}

void MainWindowTest::load_setsNoteHeightMenusSizeAndFirstPage()
{
    // Presets have to be in the store before loadedWindow(), which reads the settings. The stored
    // height 1200 is expected to lose to 700 below, while the stored 5 sections per page is
    // expected to hold.
    m_platform->settings().preset("morvak", "Settings", "NoteHeight", "1200");
    m_platform->settings().preset("morvak", "Settings", "ParagraphsPerPage", "5");
    auto window = loadedWindow();
    QVERIFY(window);

    QCOMPARE(m_session->settings.display.NoteHeight, 700);
    QCOMPARE(window->layoutTwips().txtNote.height, 700);
    QVERIFY(window->menu().item(MainMenu::Array::Para, 5)->isChecked());
    QVERIFY(!window->menu().item(MainMenu::Array::Para, 3)->isChecked());
    QVERIFY(window->menu().item(MainMenu::Array::View, 2)->isChecked());
    // No size is marked, and the size checked further down is 12, which none of the five items
    // sets; theirs are 10, 14, 17, 24 and 30.
    for (int i = 0; i <= 4; ++i)
        QVERIFY(!window->menu().item(MainMenu::Array::Font, i)->isChecked());

    // Each section on the page contributes one blank line, so five sections give a count of 5.
    // Section 5 lies on page 3 + 4 / 2 = 5, which is where the title gets "pp.3-5".
    QCOMPARE(window->txtMain().text().count(QStringLiteral("\r\n\r\n")), 5);
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Velmarin - Section: The Gate of Morning  pp.3-5"));
    QCOMPARE(window->txtNote().text(), QString());

    // Cut to whole twips, this is 28224 x 15390 before the conversion to pixels.
    const QSize expected = platform::twipsToPixels(QSize(int(0.98 * 28800), int(0.95 * 16200)));
    // The whole window, frame included.
    QCOMPARE(window->frameGeometry(), QRect(QPoint(0, 0), expected));

    // A first run: white text on blue in Times New Roman 12, in both boxes.
    for (QWidget* box : {static_cast<QWidget*>(&window->txtMain()),
                         static_cast<QWidget*>(&window->txtNote())}) {
        QCOMPARE(box->palette().color(QPalette::Text), QColor(255, 255, 255));
        QCOMPARE(box->palette().color(QPalette::Base), QColor(0, 0, 255));
        QCOMPARE(box->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(box->font().pointSize(), 12);
    }

    auto* list = window->findChild<QComboBox*>(QStringLiteral("cmbGoto"));
    QCOMPARE(list->count(), 15);
    QCOMPARE(list->currentIndex(), 0);
    // Composing the page reads on through section 5, yet the current record has to be the first
    // one again afterwards.
    QCOMPARE(window->datMain().Recordset()->id(), 1);
}

void MainWindowTest::load_rangeChangeBeforeTheBookIsOpen_movesNothing()
{
    // Repeats the steps of loadMainWindow() but stops before openBook(), to catch the window while
    // it has no records.
    LoadSettings(m_platform->settings(), m_session->settings);
    MainWindow window(*m_session);
    QVERIFY(window.Form_Load());
    auto* bar = window.findChild<QScrollBar*>(QStringLiteral("hsbMain"));
    // A new scroll bar starts at value 0, so raising its minimum to 3 pushes the value up and
    // signals a change. The handler receives that change with no book open and must neither move
    // nor complain.
    QCOMPARE(bar->minimum(), 3);
    QCOMPARE(bar->maximum(), 269);
    QCOMPARE(bar->value(), 3);
    QVERIFY(m_platform->messageBox().shown().isEmpty());
    // The title is still the one from before any page was composed, which shows that no page was.
    QCOMPARE(window.windowTitle(), QStringLiteral("Ostrani Haverlyn Product"));
}

void MainWindowTest::menuBar_matchesTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    // An empty caption means a separator, and leaving out the key means that the item has no
    // shortcut.
    const auto row = [](const char* name, const char* caption, QKeySequence key = {}) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(caption) << key;
    };
    row("mnuFile(0)", "&Print", QKeySequence("Ctrl+P"));
    row("mnuFile(1)", "");
    row("mnuFile(2)", "&Export to Text File", QKeySequence("Ctrl+T"));
    row("mnuFile(3)", "");
    row("mnuFile(4)", "E&xit", QKeySequence("Ctrl+X"));
    row("mnuEdit(0)", "&Copy", QKeySequence("Ctrl+C"));
    row("mnuView(0)", "&This text in new window...", QKeySequence("Ctrl+N"));
    row("mnuView(1)", "&Headers Index...", QKeySequence("Ctrl+H"));
    row("mnuView(2)", "&Note Window");
    row("mnuView(3)", "");
    row("mnuView(4)", "&Sections per page");
    row("mnuView(5)", "&Font Size");
    for (int n = 1; n <= 9; ++n) {
        // The name is kept in a variable because newRow() takes a plain character pointer, which
        // has to stay valid during the call.
        const QByteArray name = "mnuPara(" + QByteArray::number(n) + ")";
        QTest::newRow(name.constData()) << QString::fromLatin1(name) << QString::number(n)
                                        << QKeySequence(QStringLiteral("Shift+F%1").arg(n));
    }
    // Kept out of the loop because its key is Shift+F11, not the Shift+F10 that the pattern would
    // give.
    row("mnuPara(10)", "10", QKeySequence("Shift+F11"));
    row("mnuFont(0)", "&Small");
    row("mnuFont(1)", "&Medium");
    row("mnuFont(2)", "&Large");
    row("mnuFont(3)", "&Extra Large");
    row("mnuFont(4)", "&Really too large");
    // The Tools items count from 1; bookmarkEntries_existHidden checks that there is no
    // mnuTools(0).
    row("mnuTools(1)", "&Options...", QKeySequence("Ctrl+O"));
    row("mnuTools(2)", "");
    row("mnuTools(3)", "&Find Your Note...", QKeySequence("Ctrl+Y"));
    row("mnuTools(4)", "&Goto Page...", QKeySequence("F5"));
    row("mnuTools(5)", "");
    row("mnuTools(6)", "&Feast Preparation Wizard...");
    row("mnuBookMark(0)", "&Add Bookmark", QKeySequence("Ctrl+A"));
    row("mnuBookMark(1)", "&Edit/Remove BookMarks");
    row("mnuBookMark(2)", "");
    row("mnuHelp(0)", "&About...");
}

void MainWindowTest::menuBar_matchesTheTable()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    // Neither settings nor book are loaded, so the constructor alone has to build the complete
    // menu bar.
    MainWindow window(*m_session);
    auto* action = window.findChild<QAction*>(name);
    QVERIFY2(action, qPrintable(name));
    // A separator is recognised by its flag, and its text is not compared. The shortcut is
    // compared for every row, so an unexpected key on an item without one fails too.
    QCOMPARE(action->isSeparator(), caption.isEmpty());
    if (!caption.isEmpty())
        QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
}

void MainWindowTest::bookmarkEntries_existHidden()
{
    MainWindow window(*m_session);
    // Items 3 to 11 come after Add, Edit/Remove and the separator. They exist from the start,
    // hidden and without text, and the bookmark tests below fill them.
    for (int m = 3; m <= 11; ++m) {
        auto* entry = window.findChild<QAction*>(QStringLiteral("mnuBookMark(%1)").arg(m));
        QVERIFY(entry);
        QVERIFY(!entry->isVisible());
        QVERIFY(entry->text().isEmpty());
    }
    QVERIFY(!window.findChild<QAction*>(QStringLiteral("mnuTools(0)")));
}

void MainWindowTest::scrollBar_goesToTheTypedPageAndShowsTheTip()
{
    auto window = loadedWindow();
    QVERIFY(window);
    auto* bar = window->findChild<QScrollBar*>(QStringLiteral("hsbMain"));
    auto* tip = window->findChild<QPushButton*>(QStringLiteral("cmdLocate"));

    // Holding the slider down imitates a drag. During it only the tip follows the position, and
    // the record stays on section 1 until the slider is let go.
    bar->setSliderDown(true);
    bar->setSliderPosition(6);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->text(), QStringLiteral("Page  6"));
    QCOMPARE(window->datMain().Recordset()->id(), 1);
    bar->setSliderDown(false);
    QVERIFY(!tip->isVisible());
    // Page 6 begins with section 7.
    QCOMPARE(window->datMain().Recordset()->id(), 7);

    // The arrow keys move the bar when it has the focus.
    bar->setFocus();
    // Taking the focus must not move the bar by itself. One step to the right then gives page 7,
    // whose first section is 9, since 3 + 8 / 2 = 7.
    QCOMPARE(bar->value(), 6);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->value(), 7);
    QCOMPARE(window->datMain().Recordset()->id(), 9);
}

void MainWindowTest::noteWindow_switchesThePaneAndItsMark()
{
    auto window = loadedWindow();
    QVERIFY(window);
    QAction* item = window->menu().item(MainMenu::Array::View, 2);
    item->trigger();
    QVERIFY(!m_session->settings.display.ViewNote);
    QVERIFY(!item->isChecked());
    // The pane is switched off by moving the bar and the note box far to the left, so their
    // heights survive for the next time they are shown.
    QCOMPARE(window->layoutTwips().txtNote.left, -20000);
    QCOMPARE(window->layoutTwips().cmdBar.left, -20000);
    // 225 is the top margin 150 plus the bottom gap 75; the text takes over the room of the bar
    // and the note.
    QCOMPARE(window->layoutTwips().txtMain.height, window->layoutTwips().famHidden.height - 225);

    item->trigger();
    QVERIFY(m_session->settings.display.ViewNote);
    QVERIFY(item->isChecked());
    QCOMPARE(window->layoutTwips().txtNote.left, 50);
    QCOMPARE(window->layoutTwips().txtNote.height, 700);
}

void MainWindowTest::shrinking_springsBackToTheMinimum()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // resize() sets the size without the frame, while the minimum is checked on the whole window
    // with its frame.
    window->resize(10, 10);
    const QSize minimum = platform::twipsToPixels(QSize(1000, 1000));
    QCOMPARE(window->frameGeometry().size(), minimum);
    // Too small for the note height: the text box keeps its last height
    // and everything else is still placed.
    QVERIFY(window->layoutTwips().txtMain.height >= 0);
    QCOMPARE(window->layoutTwips().txtNote.height, 700);
}

void MainWindowTest::splitter_dragAndReleaseClamps()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // Both values are read before the drag, because the expected numbers below are worked out from
    // the starting layout.
    const int pane = window->layoutTwips().famHidden.height;
    const int barTop = window->layoutTwips().cmdBar.top;

    // The second argument is measured from the bar's own top, so -1000 lifts the bar by 1000
    // twips. During the drag the note height is simply the pane less 150 less the bar's new top.
    window->cmdBar_MouseMove(Qt::LeftButton, -1000);
    QCOMPARE(window->layoutTwips().cmdBar.top, barTop - 1000);
    QCOMPARE(int(m_session->settings.display.NoteHeight), pane - 150 - (barTop - 1000));
    // Releasing lays the form out again, with the bar at pane - 75 - note - 195. With the note at
    // pane - 150 - top, that comes to top - 120, so the bar jumps up a little. The height itself
    // is within its bounds here and is not changed.
    window->cmdBar_MouseUp(Qt::LeftButton);
    const int noteHeight = m_session->settings.display.NoteHeight;
    QCOMPARE(window->layoutTwips().txtNote.height, noteHeight);
    // The bar ends 120 twips above where it was released.
    QCOMPARE(window->layoutTwips().cmdBar.top, barTop - 1000 - 120);

    // Dragged far below the pane: back to 500.
    window->cmdBar_MouseMove(Qt::LeftButton, 20000);
    window->cmdBar_MouseUp(Qt::LeftButton);
    QCOMPARE(int(m_session->settings.display.NoteHeight), 500);

    // Dragged above the pane's top: at most the pane height less 500.
    window->cmdBar_MouseMove(Qt::LeftButton, -20000);
    window->cmdBar_MouseUp(Qt::LeftButton);
    QCOMPARE(int(m_session->settings.display.NoteHeight), pane - 500);
}

void MainWindowTest::splitter_rightButtonOnlyMovesTheFocus()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // A widget has the keyboard focus only in an active window, so the focus check at the end
    // needs this wait.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const MainFormLayout before = window->layoutTwips();
    // Neither the move nor the release may alter the layout or the stored height when the right
    // button is used; the focus still goes to the note box.
    window->cmdBar_MouseMove(Qt::RightButton, -1000);
    window->cmdBar_MouseUp(Qt::RightButton);
    QCOMPARE(window->layoutTwips(), before);
    QCOMPARE(int(m_session->settings.display.NoteHeight), 700);
    QTRY_VERIFY(window->txtNote().hasFocus());
}

void MainWindowTest::sectionsPerPageMenu_recomposesAndMarks()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // Ten is the highest choice, and the count of blank lines shows that ten sections were really
    // composed. The loop then makes sure that the old mark on 3 is gone.
    window->menu().item(MainMenu::Array::Para, 10)->trigger();
    QCOMPARE(window->txtMain().text().count(QStringLiteral("\r\n\r\n")), 10);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(window->menu().item(MainMenu::Array::Para, n)->isChecked(), n == 10);

    window->menu().item(MainMenu::Array::Font, 4)->trigger();
    QCOMPARE(window->txtMain().font().pointSize(), 30);
    QCOMPARE(window->txtNote().font().pointSize(), 30);
    QVERIFY(window->menu().item(MainMenu::Array::Font, 4)->isChecked());
}

void MainWindowTest::fontSizeMenu_setsTheSizeInBothBoxesAndMarksIt_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("size");
    QTest::newRow("&Small") << 0 << 10;
    QTest::newRow("&Medium") << 1 << 14;
    QTest::newRow("&Large") << 2 << 17;
    QTest::newRow("&Extra Large") << 3 << 24;
    QTest::newRow("&Really too large") << 4 << 30;
}

void MainWindowTest::fontSizeMenu_setsTheSizeInBothBoxesAndMarksIt()
{
    QFETCH(int, item);
    QFETCH(int, size);
    auto window = loadedWindow();
    QVERIFY(window);
    // Start from another marked size, so that the old mark must go.
    window->menu().item(MainMenu::Array::Font, item == 0 ? 1 : 0)->trigger();
    // Overwrites the page, so that finding section 1 again below proves that the choice of size
    // composed it anew and did not only change the font.
    window->txtMain().setText(QStringLiteral("not the page"));

    window->menu().item(MainMenu::Array::Font, item)->trigger();
    QCOMPARE(int(m_session->settings.display.FontSize), size);
    QCOMPARE(window->txtMain().font().pointSize(), size);
    QCOMPARE(window->txtNote().font().pointSize(), size);
    QVERIFY(window->txtMain().text().startsWith(QStringLiteral("Section 1 text")));
    for (int i = 0; i <= 4; ++i)
        QCOMPARE(window->menu().item(MainMenu::Array::Font, i)->isChecked(), i == item);
    // The other settings are untouched.
    QCOMPARE(window->txtMain().font().family(), QStringLiteral("Times New Roman"));
    // No preset was given, so 3 is the value the settings start with.
    QCOMPARE(int(m_session->settings.display.ParagraphsPerPage), 3);
}

void MainWindowTest::markedDisplayItem_chosenAgain_composesAgain_data()
{
    QTest::addColumn<int>("array");
    QTest::addColumn<int>("item");
    // The menu array passes through the table as an int and is cast back to MainMenu::Array in the
    // test.
    QTest::newRow("Sections per page 4") << int(MainMenu::Array::Para) << 4;
    QTest::newRow("Font Size &Large") << int(MainMenu::Array::Font) << 2;
}

void MainWindowTest::markedDisplayItem_chosenAgain_composesAgain()
{
    QFETCH(int, array);
    QFETCH(int, item);
    auto window = loadedWindow();
    QVERIFY(window);
    QAction* action = window->menu().item(MainMenu::Array(array), item);
    action->trigger();
    QVERIFY(action->isChecked());
    // Keeps the page as it was composed for this choice, before the box is overwritten.
    const QString page = window->txtMain().text();
    window->txtMain().setText(QStringLiteral("not the page"));

    // Triggering a checked item would normally uncheck it. Here the mark has to stay, and the page
    // has to be composed again even though the setting has not changed.
    action->trigger();
    QVERIFY(action->isChecked());
    QCOMPARE(window->txtMain().text(), page);
}

void MainWindowTest::optionsMenu_appliesTheDialogAndMarksTheSections()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // Marks the size 30 first, so that the last check can tell whether the dialog's size 12
    // disturbs the mark.
    window->menu().item(MainMenu::Array::Font, 4)->trigger();
    window->menu().item(MainMenu::Array::Tools, 1)->trigger();
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("frmoptions"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboParagraphsPerPage"));
    QCOMPARE(list->currentText(), QStringLiteral("3"));
    // The list begins at 1, so index 6 is 7 sections per page.
    list->setCurrentIndex(6);
    // The answers have to be waiting before the buttons are clicked, because each click asks the
    // platform at once.
    m_platform->dialogs().answerFont(
        platform::FontChoice{QStringLiteral("Liberation Sans"), 12, false, false});
    m_platform->dialogs().answerColor(0x000000);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdChangeFont"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("cmdColor"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("cmdOptions(0)"))->click();

    QCOMPARE(window->txtMain().text().count(QStringLiteral("\r\n\r\n")), 7);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(window->menu().item(MainMenu::Array::Para, n)->isChecked(), n == 7);
    for (QWidget* box : {static_cast<QWidget*>(&window->txtMain()),
                         static_cast<QWidget*>(&window->txtNote())}) {
        QCOMPARE(box->font().pointSize(), 12);
        QCOMPARE(box->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 0, 0));
    }
    // A size chosen in the dialog leaves the Font Size mark as it was.
    QVERIFY(window->menu().item(MainMenu::Array::Font, 4)->isChecked());
    // The dialog is not gone as soon as its button is clicked, so the check waits for it while
    // events are processed.
    QTRY_VERIFY(!window->findChild<QDialog*>(QStringLiteral("frmoptions")));
}

void MainWindowTest::bookmarkMenu_addsJumpsAndEdits()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // Section 4 lies on page 3 + 3 / 2 = 4, which is the page the dialog's title must name.
    window->datMain().Recordset()->findFirst(platform::Criterion::idEquals(4));
    window->menu().item(MainMenu::Array::BookMark, 0)->trigger();
    auto* add = window->findChild<QDialog*>(QStringLiteral("frmAddBookMark"));
    QVERIFY(add);
    QCOMPARE(add->windowTitle(),
             QStringLiteral("Add BookMark to Section: The Gate of Morning, page 4"));
    add->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark"))->setText(QStringLiteral("dawn"));
    add->findChild<QPushButton*>(QStringLiteral("cmdAddBookMark(0)"))->click();

    // The first bookmark slot, number 0, belongs to menu item 3. Its text is the section's
    // heading, a blank and the typed words.
    QAction* entry = window->menu().item(MainMenu::Array::BookMark, 3);
    QVERIFY(entry->isVisible());
    QCOMPARE(entry->text(), QStringLiteral("The Gate of Morning dawn"));
    // Moves away first; otherwise the record would be at section 4 whether or not the entry
    // jumped.
    window->datMain().moveLast();
    entry->trigger();
    QCOMPARE(window->datMain().Recordset()->id(), 4);

    window->menu().item(MainMenu::Array::BookMark, 1)->trigger();
    auto* edit = window->findChild<QDialog*>(QStringLiteral("frmBookMark"));
    QVERIFY(edit);
    QCOMPARE(edit->findChild<QLineEdit*>(QStringLiteral("txtBookmark(0)"))->text(),
             QStringLiteral("dawn"));
    edit->findChild<QPushButton*>(QStringLiteral("cmdClear(0)"))->click();
    // In this dialog button 1 takes the changes over, whereas the dialog for adding uses button 0.
    // Clearing the text alone is not yet checked for any effect on the menu.
    edit->findChild<QPushButton*>(QStringLiteral("cmdBookmark(1)"))->click();
    QVERIFY(!entry->isVisible());

    // Kept in the settings at exit, an emptied slot with ID -1.
    window->close();
    QCOMPARE(m_platform->settings().stored("morvak", "Settings", "BookMarkID0"),
             QStringLiteral("-1"));
}

void MainWindowTest::storedBookmarks_showInTheMenuAtStart()
{
    platform::TestSettingsStore& store = m_platform->settings();
    // The four keys of slot 0 describe one bookmark and agree with the test book, where section 9
    // lies on page 7. They are put in before loading, since the menu is filled from them at start.
    store.preset("morvak", "Settings", "BookMarkText0", "kept");
    store.preset("morvak", "Settings", "BookMarkSection0", "The Open Hand");
    store.preset("morvak", "Settings", "BookMarkPage0", "7");
    store.preset("morvak", "Settings", "BookMarkID0", "9");
    auto window = loadedWindow();
    QVERIFY(window);
    QAction* entry = window->menu().item(MainMenu::Array::BookMark, 3);
    QVERIFY(entry->isVisible());
    QCOMPARE(entry->text(), QStringLiteral("The Open Hand kept"));
    // Only one slot was stored, so the remaining entries must stay hidden.
    for (int m = 4; m <= 11; ++m)
        QVERIFY(!window->menu().item(MainMenu::Array::BookMark, m)->isVisible());
    entry->trigger();
    QCOMPARE(window->datMain().Recordset()->id(), 9);
}

void MainWindowTest::gotoPageMenu_opensTheDialog()
{
    auto window = loadedWindow();
    QVERIFY(window);
    window->menu().item(MainMenu::Array::Tools, 4)->trigger();
    auto* dialog = window->findChild<reading::GotoDialog*>(QStringLiteral("frmGoto"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    dialog->findChild<QComboBox*>(QStringLiteral("cmbPage"))->setEditText(QStringLiteral("5"));
    dialog->findChild<QPushButton*>(QStringLiteral("cmdGoto(0)"))->click();
    // Page 5 begins with section 5, because 3 + 4 / 2 = 5; the equal numbers are a coincidence.
    QCOMPARE(window->datMain().Recordset()->id(), 5);
}

void MainWindowTest::about_showsTitleAndClosesOnDeactivation()
{
    auto window = loadedWindow();
    QVERIFY(window);
    window->menu().item(MainMenu::Array::Help, 0)->trigger();
    // The QPointer turns null when the window is deleted, so the checks below ask for its
    // destruction and not merely for its being hidden.
    QPointer<AboutWindow> about = window->findChild<AboutWindow*>(QStringLiteral("frmAbout"));
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Velmarin: Study Tool"));
    QCOMPARE(about->findChild<QPushButton*>(QStringLiteral("cmdClose"))->text(),
             QStringLiteral("&Close"));
    // The window must first be active, since only then does activating the main window deactivate
    // it.
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));

    window->activateWindow();
    QTRY_VERIFY(!about);

    // Esc closes it too.
    window->menu().item(MainMenu::Array::Help, 0)->trigger();
    // The first window no longer exists, so the new one has to be looked up again.
    about = window->findChild<AboutWindow*>(QStringLiteral("frmAbout"));
    QVERIFY(about);
    QTest::keyClick(about, Qt::Key_Escape);
    QTRY_VERIFY(!about);
}

void MainWindowTest::closing_savesEverySettingOnce()
{
    auto window = loadedWindow();
    QVERIFY(window);
    window->menu().item(MainMenu::Array::File, 4)->trigger();
    const QStringList keys = m_platform->settings().writtenKeys();
    // Ten single settings and 4 * 10 for the bookmarks, whose four keys per slot are the text,
    // section, page and ID seen in storedBookmarks_showInTheMenuAtStart.
    QCOMPARE(keys.size(), 10 + 4 * 10);
    QCOMPARE(keys.first(), QStringLiteral("ForeColor"));
    QCOMPARE(m_platform->settings().stored("morvak", "Settings", "NoteHeight"),
             QStringLiteral("700"));
    // Exit has already closed the window, but the object lives on in the unique_ptr. Closing it a
    // second time must not write the settings again.
    window->close();
    QCOMPARE(m_platform->settings().writtenKeys().size(), keys.size());
}

void MainWindowTest::closing_storesTheNoteStillBeingTyped()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // The note is entered and never left, so closing is the only step that can store it. It
    // belongs to section 1, the current record after loading.
    window->txtNote().setEditedText(QStringLiteral("Read again\r\nat dawn"));
    window->close();
    QCOMPARE(testsupport::storedNote(m_bookPath, 1),
             QVariant(QStringLiteral("Read again\r\nat dawn")));
    QVERIFY(!m_platform->settings().writes().isEmpty());
}

void MainWindowTest::closing_withANoteThatCannotBeStored_asksFirst()
{
    auto window = loadedWindow();
    QVERIFY(window);
    window->txtNote().setEditedText(QStringLiteral("a note with nowhere to go"));
    // The section is gone from the file, so the note cannot be stored.
    testsupport::execSql(m_bookPath, QStringLiteral("DELETE FROM tblMain WHERE ID = 1"));

    // The answer is prepared before close(), which asks its question before it returns.
    m_platform->messageBox().answerNextQuestion(platform::MessageAnswer::No);
    window->close();
    // After No everything stays open: the window, the typed note and the unwritten settings.
    QVERIFY(window->isVisible());
    QVERIFY(m_platform->settings().writes().isEmpty());
    QCOMPARE(window->txtNote().text(), QStringLiteral("a note with nowhere to go"));
    const auto& shown = m_platform->messageBox().shown();
    // The failure to store is reported first, and the question whether to close anyway follows.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].icon, MessageIcon::Critical);
    QCOMPARE(shown[1].icon, MessageIcon::Question);
    // What the question says happens to the note is what happens: the
    // recovery file holds it, at once, for the next start to offer.
    const platform::NoteRecoveryFile recovery(
        platform::NoteRecoveryFile::defaultPath(m_platform->locations().userDataRoot));
    QCOMPARE(shown[1].text,
             QStringLiteral("The note you typed could not be stored in the book.\r\n\r\n"
                            "Close Velmarin anyway? The note is kept in:\r\n%1\r\nand the next "
                            "start of Velmarin offers it again.")
                 .arg(QDir::toNativeSeparators(recovery.path())));
    platform::UnsavedNote kept;
    // The recovery file is there although the answer was No, so the note is already kept while the
    // window is still open.
    QCOMPARE(recovery.read(&kept), platform::NoteRecoveryFile::State::Read);
    QCOMPARE(kept.text, QStringLiteral("a note with nowhere to go"));
    QCOMPARE(kept.sectionId, qint64(1));

    // This time the reader agrees, so the window closes and the settings are written, and the
    // recovery file has to remain for the next start.
    m_platform->messageBox().answerNextQuestion(platform::MessageAnswer::Yes);
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(!m_platform->settings().writes().isEmpty());
    QCOMPARE(recovery.read(&kept), platform::NoteRecoveryFile::State::Read);
    recovery.remove(); // the next test's start would offer it
}

// The splash is above every window the window manager places; a message
// shown while the program starts must not be hidden behind it.
void MainWindowTest::splash_givesWayToAWindowShownMeanwhile()
{
    SplashWindow splash(m_platform->desktop());
    splash.show();
    QVERIFY(splash.isVisible());
    // A plain window without a parent serves as the message. The splash has to be hidden by the
    // time show() returns, since no events are processed before the check.
    QWidget message;
    message.show();
    QVERIFY(!splash.isVisible());
}

void MainWindowTest::splash_isShownUntilTheMainWindowHasLoaded()
{
    // Without the book the start ends by itself, so runVelmarin() returns instead of waiting for a
    // reader.
    QVERIFY(QFile::remove(m_bookPath));
    bool splashShown = false;
    // The hook looks at the windows whenever the start lets events through. The result is gathered
    // with |=, because one sighting is enough even if the splash is gone at a later call.
    m_platform->desktop().onProcessEvents = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            splashShown |= w->objectName() == QLatin1String("frmSplash") && w->isVisible();
    };
    QCOMPARE(runVelmarin(*m_platform), 1);
    QVERIFY(splashShown);
    // After the run no splash may be left among the top-level windows, not even a hidden one.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("frmSplash"));
}

void MainWindowTest::readOnlyBook_opensAndTellsTheReaderOnce()
{
    QVERIFY(QFile::setPermissions(m_bookPath, QFile::ReadOwner | QFile::ReadGroup));
    // Opened as an account the file's mode stops (root writes any file).
    testsupport::giveToUnprivilegedUser(m_dir.path());
    // The body answers with a bool because QVERIFY leaves its function with an empty return, which
    // a lambda returning a value does not allow. The check around the whole call turns false into
    // a failure.
    QVERIFY(testsupport::asUnprivilegedUser([this] {
        auto window = loadedWindow();
        if (!window || !window->txtNote().isReadOnly())
            return false;
        // A reference to the platform's list, so the size read after moveNext() includes a message
        // shown by that move.
        const auto& shown = m_platform->messageBox().shown();
        const bool toldOnce =
            shown.size() == 1 && shown[0].text.contains(QStringLiteral("cannot be kept"));
        window->datMain().moveNext();
        return toldOnce && shown.size() == 1;
    }));
}

void MainWindowTest::damagedBook_opensWithWhatCanBeReadAndTellsTheReader()
{
    // Replaces the usual twelve sections with a longer book, whose last section is 300.
    testsupport::writeBookDamagedInTheMiddle(m_bookPath);

    auto window = loadedWindow();
    QVERIFY(window);
    QCOMPARE(window->txtMain().toPlainText().left(10), QStringLiteral("Section 1 "));
    // The message may come only after loading has returned, so the check keeps processing events
    // until it does.
    QTRY_COMPARE(m_platform->messageBox().shown().size(), 1);
    const auto shown = m_platform->messageBox().shown()[0];
    QVERIFY2(shown.icon == platform::MessageIcon::Exclamation, qPrintable(shown.text));
    QVERIFY2(shown.text.startsWith(m_bookPath + "\r\n\r\nThe book file is damaged. Velmarin "
                                                "could read "),
             qPrintable(shown.text));
    QVERIFY2(shown.text.contains(" the sections between p."), qPrintable(shown.text));
    // The last section is still reached, past the damage; told once.
    window->datMain().moveLast();
    QVERIFY(window->txtMain().toPlainText().startsWith(QStringLiteral("Section 300 ")));
    // Gives a second message time to appear before the count is checked again.
    QTest::qWait(300);
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
}

// A note of 1 MB without a blank on the third section: composing the first
// page walks past it without putting it in the note box; shown, it breaks
// anywhere and is stored whole.
void MainWindowTest::hugeNote_isLaidOutOnlyWhenShownAndStoredWhole()
{
    // Seven letters times 150000 make 1,050,000 characters without a place to break between words.
    const QString huge = QStringLiteral("morning").repeated(150000);
    QList<testsupport::Row> rows = bookRows();
    rows[2].note = huge;
    testsupport::writeBook(m_bookPath, rows);
    // Rows count from 0, so rows[2] is section 3; three sections per page make sure that it is on
    // the first page.
    m_platform->settings().preset("morvak", "Settings", "ParagraphsPerPage", "3");

    // Declared before the window, so it outlives every signal that the lambda below could receive
    // from the note box.
    qsizetype longestShown = 0;
    auto window = loadedWindow();
    QVERIFY(window);
    platform::TextBox& note = window->txtNote();
    connect(&note, &QPlainTextEdit::textChanged, this,
            [&] { longestShown = std::max(longestShown, note.text().size()); });
    // The signal is connected only after loading, so the page is composed a second time to watch
    // what reaches the note box.
    window->ApplyDisplaySettings(); // composes the first page again
    QVERIFY(window->txtMain().text().contains(QStringLiteral("Section 3 text")));
    QCOMPARE(longestShown, qsizetype(0)); // section 1 has no note
    QVERIFY(note.text().isEmpty());

    // Two moves lead from section 1 to section 3, where the note is finally shown.
    window->datMain().moveNext();
    window->datMain().moveNext();
    QCOMPARE(note.text(), huge);
    QCOMPARE(note.wordWrapMode(), QTextOption::WrapAnywhere);
    // Moving on to the next record has to store the edited note in full, without cutting it at any
    // length.
    note.setEditedText(huge + QStringLiteral(" evening"));
    window->datMain().moveNext();
    QCOMPARE(testsupport::storedNote(m_bookPath, 3).toString(), huge + QStringLiteral(" evening"));
}

void MainWindowTest::findYourNote_showsTheNotePaneFirst()
{
    // Starts with the pane switched off, so that it can be seen to come on when the search is
    // opened.
    m_platform->settings().preset("morvak", "Settings", "ViewNote", "False");
    auto window = loadedWindow();
    QVERIFY(window);
    QCOMPARE(window->layoutTwips().txtNote.left, -20000);
    window->menu().item(MainMenu::Array::Tools, 3)->trigger();
    QVERIFY(m_session->settings.display.ViewNote);
    QVERIFY(window->menu().item(MainMenu::Array::View, 2)->isChecked());
    QCOMPARE(window->layoutTwips().txtNote.left, 50);
    // The search window is looked for among the top-level windows and deleted by hand, so that it
    // does not stay open during the tests that follow.
    QWidget* search = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmNoteSearch") && w->isVisible())
            search = w;
    QVERIFY(search);
    delete search;
}

void MainWindowTest::findTool_isWiredToTheFrame()
{
    auto window = loadedWindow();
    QVERIFY(window);
    auto* txtFind = window->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    auto* wholeWord = window->findChild<QRadioButton*>(QStringLiteral("optFind(0)"));
    QVERIFY(txtFind && wholeWord);
    QVERIFY(window->findChild<QRadioButton*>(QStringLiteral("optFind(1)"))->isChecked());
    QCOMPARE(txtFind->accessibleName(), QStringLiteral("Text to look for"));

    // Only "Section 1 text" and "Section 11 text" contain this. The search starts at section 1 and
    // must arrive at 11 with the words selected.
    txtFind->setText(QStringLiteral("1 text"));
    window->findChild<QPushButton*>(QStringLiteral("cmdFind(3)"))->click();
    QCOMPARE(window->datMain().Recordset()->id(), 11);
    QCOMPARE(window->txtMain().selText(), QStringLiteral("1 text"));

    // For whole words the search text gets a blank on each side. No section has a blank before its
    // first word, so nothing is found and the record stays at 11.
    wholeWord->click();
    txtFind->setText(QStringLiteral("section"));
    window->findChild<QPushButton*>(QStringLiteral("cmdFind(2)"))->click();
    QCOMPARE(txtFind->text(), QStringLiteral(" section "));
    QCOMPARE(window->datMain().Recordset()->id(), 11);
    // The list holds the messages of both searches, in the order in which they were shown.
    QCOMPARE(m_platform->messageBox().texts(),
             QStringList({QStringLiteral("No more text found with your attributes."),
                          QStringLiteral("There were no more paragraphs found containing your "
                                         "search text.")}));
}

void MainWindowTest::feastWizard_opensOnTheBookAndItsNameOutlivesClosing()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // Section 5 is neither the first nor the last, so any movement caused by the wizard would
    // show.
    QVERIFY(window->datMain().Recordset()->setBookmark(5));
    const QString caption = window->windowTitle();
    window->menu().item(MainMenu::Array::Tools, 6)->trigger();
    auto* wizard = window->findChild<feast::FeastWizard*>(QStringLiteral("frmFeast"));
    QVERIFY(wizard);
    QVERIFY(wizard->isVisible());
    // The wizard has a data control of its own, which covers all twelve sections.
    QCOMPARE(wizard->datFeast().recordCount(), 12);

    wizard->findChild<platform::TextBox*>(QStringLiteral("txtCommunityName"))
        ->setEditedText(QStringLiteral("The Assembly of Tarn"));
    wizard->findChild<QPushButton*>(QStringLiteral("cmdNext(0)"))->click();
    // Reads the store at each call, because the name is checked once after the first page and
    // again after closing.
    const auto stored = [this] {
        return m_platform->settings().stored("morvak", "Settings", "CommunityName");
    };
    QCOMPARE(stored(), QStringLiteral("The Assembly of Tarn"));

    // The theme query leaves the page on screen where it was.
    wizard->findChild<QPushButton*>(QStringLiteral("cmdNext(1)"))->click();
    wizard->findChild<QPushButton*>(QStringLiteral("cmdNext(2)"))->click();
    // Every section of the test book contains "text", so the theme query finds something to offer
    // in the selection window.
    wizard->findChild<QLineEdit*>(QStringLiteral("txtConcept"))->setText(QStringLiteral("text"));
    wizard->findChild<QPushButton*>(QStringLiteral("cmdNext(3)"))->click();
    QVERIFY(wizard->selectWindow());
    QCOMPARE(window->datMain().Recordset()->id(), 5);
    QCOMPARE(window->windowTitle(), caption);

    window->menu().item(MainMenu::Array::File, 4)->trigger();
    // Saving the settings at exit must not put an older name back over the one the wizard stored.
    QCOMPARE(stored(), QStringLiteral("The Assembly of Tarn"));
}

// Creates a QApplication, which the widgets need; the layout test does without one.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
