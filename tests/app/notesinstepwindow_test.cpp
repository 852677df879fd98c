// SPDX-License-Identifier: GPL-3.0-or-later
// Notes kept in step while the book is open: two windows of two machines
// (each its own platform, book and per-user folder) share one notes folder.
// File > "Notes &Folder..." sets and stops it; a note stored in one shows in
// the other on the page the reader is on; the same note typed in both is one
// conflict, settled in "Notes Changed on Two Machines".

#include "annotations/notesinstepwindows/notesfolderwindow.h"
#include "annotations/notesinstepwindows/twomachineswindow.h"

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/book/recordset.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/textbox.h"
#include "reading/datacontrol.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Generous: a change notice, the settle delay and the merge.
constexpr int ArrivalMs = 10000;

// Members are declared in the order they depend on each other: the session is built on *platform
// and the window on *session, so plain destruction, running in reverse, drops the window first.
// Move assignment replaces members in declaration order instead, platform first, so a Machine is
// assigned to only while it is still empty, as cleanup() leaves it.
struct Machine {
    std::unique_ptr<platform::TestPlatform> platform;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;
    QString book;

    // The "-" passed as default tells a setting that was never written from one stored as an empty
    // string, which is what Stop leaves behind.
    QString setting() const
    {
        return platform->settings().ReadSetting(QStringLiteral("morvak"), QStringLiteral("Settings"),
                                                QStringLiteral("NotesFolder"), QStringLiteral("-"));
    }
    // The reader types `text` in the note box, then pages on and back: the
    // move stores it.
    void type(const QString& text) const
    {
        window->txtNote().setFocus();
        // With the old text selected, the typed keys replace the note instead of being added to
        // it.
        window->txtNote().selectAll();
        QTest::keyClicks(&window->txtNote(), text);
        platform::RecordSet* records = window->datMain().Recordset();
        // The reader needs a following page for this to come back to the same one: from section 3
        // of the six it goes to 4 and back to 3, so noteShown() then speaks of the note just
        // typed.
        records->moveNext();
        records->movePrevious();
    }
    QString noteShown() const { return window->txtNote().text(); }
};

} // namespace

// QTest runs init() before and cleanup() after each test slot on one and the same object, so m_one
// and m_two outlive a test unless cleanup() empties them. Both windows live in this one process
// and share one event loop; the QTRY_ macros keep it running, which lets the notes travel while a
// test waits.
class NotesInStepWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void notesFolderWindow_setsRefusesAndStops();
    void noteAndBookmarkInOne_showInTheOther_onTheSamePage();
    void sameNoteTypedInBoth_isOneConflict_settledByKeepingBoth();

private:
    Machine open(const QString& name, bool withFolder);

    std::unique_ptr<QTemporaryDir> m_dir;
    // The shared folder lies beside the roots "one" and "two" in m_dir, inside neither, so it is
    // the one place both machines have in common.
    QString m_folder;
    Machine m_one;
    Machine m_two;
};

void NotesInStepWindowTest::init()
{
    // Assigning a new directory deletes the one of the previous test with its files; by then
    // cleanup() has closed the windows that used them.
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->filePath(QStringLiteral("notes"));
    QVERIFY(QDir().mkpath(m_folder));
}

void NotesInStepWindowTest::cleanup()
{
    // This runs after a failed check too, since QVERIFY merely returns from the test. A machine
    // that was not opened holds null pointers, and reset() does nothing on those. Within a machine
    // the order is window, session, platform, because each was built on a reference to the next.
    for (Machine* machine : {&m_two, &m_one}) {
        machine->window.reset();
        machine->session.reset();
        machine->platform.reset();
    }
}

// Builds a machine from the bottom up: locations, book file, setting, session, window. A window
// that failed to load comes back as null for the caller to check, because QVERIFY returns without
// a value and cannot stand in a function that returns a Machine.
Machine NotesInStepWindowTest::open(const QString& name, bool withFolder)
{
    Machine machine;
    const QString root = m_dir->filePath(name);
    machine.platform = std::make_unique<platform::TestPlatform>();
    // All three locations lie under this machine's own root, so opening "one" and "two" gives
    // separate books and separate user folders.
    machine.platform->setLocations({root + QStringLiteral("/user"), root + QStringLiteral("/program"), root});
    machine.book = machine.platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    // The mapping gives just a path; the folder has to exist before the book is written into it.
    QDir().mkpath(QFileInfo(machine.book).absolutePath());
    // Both machines get the same six rows, so a note on section 3 in one has its counterpart in
    // the other.
    testsupport::writeBook(machine.book, testsupport::simpleRows(6));
    // Written before the session and the window exist, so that they start with the folder already
    // set. Without it setting() reads "-".
    if (withFolder)
        machine.platform->settings().WriteSetting(QStringLiteral("morvak"), QStringLiteral("Settings"),
                                                  QStringLiteral("NotesFolder"), m_folder);
    machine.session = std::make_unique<Session>(*machine.platform);
    machine.window = loadMainWindow(*machine.session);
    return machine;
}

// The three choices build on each other: a refused folder, then a good one, then Stop. The count
// of message boxes reaches 1 at the refusal and must still be 1 at the end, which shows that
// setting and stopping raise no message.
void NotesInStepWindowTest::notesFolderWindow_setsRefusesAndStops()
{
    m_one = open(QStringLiteral("one"), false);
    QVERIFY(m_one.window);
    // The 7 is the item's index in the menu array, not its place in the menu, where it is the
    // sixth action. The caption check catches a shift of these indexes before the wrong item is
    // triggered.
    QAction* item = m_one.window->menu().item(MainMenu::Array::File, 7);
    QCOMPARE(item->text(), QStringLiteral("Notes &Folder..."));
    item->trigger();
    auto* window = m_one.window->findChild<annotations::NotesFolderWindow*>();
    QVERIFY(window && window->isVisible() && !window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("Notes Folder"));
    QCOMPARE(window->minimumSize(), window->maximumSize()); // fixed, for the window manager too
    auto* folder = window->findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    auto* stop = window->findChild<QPushButton*>(QStringLiteral("cmdStop"));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->text(), QStringLiteral("Browse..."));
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    QVERIFY(!stop->isEnabled());
    // Whatever can take the focus needs a name for screen readers. Children of a scroll area are
    // passed over because they are its inner parts, such as the viewport; the area itself is still
    // checked. isVisibleTo() leaves out controls that are hidden within the window.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(window) &&
            qobject_cast<QAbstractScrollArea*>(control->parentWidget()) == nullptr)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    // The book's own folder is refused, saying why; nothing is set.
    m_one.platform->dialogs().answerFolder(QFileInfo(m_one.book).absolutePath());
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
    QCOMPARE(m_one.platform->messageBox().shown().size(), 1);
    QVERIFY(m_one.platform->messageBox().shown()[0].text.contains(QLatin1String("damaged copy")));
    // Still "-", so the refusal did not even store an empty value.
    QCOMPARE(m_one.setting(), QStringLiteral("-"));
    QVERIFY(folder->text().isEmpty());

    m_one.platform->dialogs().answerFolder(m_folder);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
    QCOMPARE(m_one.setting(), m_folder);
    // The setting keeps the path with Qt's forward slashes, while the box shows it with the
    // separators of the platform.
    QCOMPARE(folder->text(), QDir::toNativeSeparators(m_folder));
    QVERIFY(stop->isEnabled());
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("lblState"))->text().contains(QLatin1String("kept in step")));

    QTest::mouseClick(stop, Qt::LeftButton);
    // An empty value, not "-": Stop writes the setting rather than removing it.
    QCOMPARE(m_one.setting(), QString());
    QVERIFY(folder->text().isEmpty());
    QCOMPARE(m_one.platform->messageBox().shown().size(), 1);
}

void NotesInStepWindowTest::noteAndBookmarkInOne_showInTheOther_onTheSamePage()
{
    m_one = open(QStringLiteral("one"), true);
    m_two = open(QStringLiteral("two"), true);
    QVERIFY(m_one.window && m_two.window);
    // Kept for the whole test, to show later that an arriving note leaves this reader's position
    // at 3.
    platform::RecordSet* twoRecords = m_two.window->datMain().Recordset();
    // The second reader is on the page of section 3.
    twoRecords->moveNext();
    twoRecords->moveNext();
    QCOMPARE(twoRecords->id(), 3);
    // The first reader has to be on section 3 as well, since type() stores the note on whatever
    // page is current.
    m_one.window->datMain().Recordset()->moveNext();
    m_one.window->datMain().Recordset()->moveNext();
    m_one.type(QStringLiteral("from the desk"));
    QTRY_COMPARE_WITH_TIMEOUT(m_two.noteShown(), QStringLiteral("from the desk"), ArrivalMs);
    QCOMPARE(twoRecords->id(), 3);
    // Being shown is not enough: the note must also have reached the second machine's own book
    // file.
    QCOMPARE(testsupport::storedNote(m_two.book, 3).toString(), QStringLiteral("from the desk"));
    QVERIFY(m_two.platform->messageBox().shown().isEmpty());

    // A bookmark added in one is in the other's BookMark menu.
    Bookmarks& marks = m_one.session->settings.bookmarks;
    // A bookmark is spread over four parallel arrays, joined by the index, here 0. All four are
    // filled before CreateMenu(), so that no half-filled bookmark is taken up.
    marks.BookMarkText[0] = QStringLiteral("Desk");
    marks.BookMarkSection[0] = QStringLiteral("Part A");
    marks.BookMarkPage[0] = QStringLiteral("4");
    marks.BookMarkID[0] = QStringLiteral("3");
    m_one.window->CreateMenu();
    // The menu entry exists before there is a bookmark for it, so the test waits for it to become
    // visible, not for it to appear. Its caption is section and text joined by a space: "Part A"
    // and "Desk" give "Part A Desk".
    QAction* entry = m_two.window->menu().item(MainMenu::Array::BookMark, MainMenu::FirstBookmarkEntry);
    QTRY_VERIFY_WITH_TIMEOUT(entry->isVisible(), ArrivalMs);
    QCOMPARE(entry->text(), QStringLiteral("Part A Desk"));
    QCOMPARE(m_two.session->settings.bookmarks.BookMarkID[0], QStringLiteral("3"));

    // The other machine, as the first window sees it.
    m_one.window->menu().item(MainMenu::Array::File, 7)->trigger();
    auto* machines = m_one.window->findChild<annotations::NotesFolderWindow*>()->findChild<QTreeWidget*>(
        QStringLiteral("lstMachines"));
    // Two machines use the folder, yet one row is expected: the machine looking at the list is not
    // counted.
    QTRY_COMPARE_WITH_TIMEOUT(machines->topLevelItemCount(), 1, ArrivalMs);
}

void NotesInStepWindowTest::sameNoteTypedInBoth_isOneConflict_settledByKeepingBoth()
{
    m_one = open(QStringLiteral("one"), true);
    m_two = open(QStringLiteral("two"), true);
    QVERIFY(m_one.window && m_two.window);
    // Typed and stored in both before either window hears of the other.
    m_one.type(QStringLiteral("desk"));
    m_two.type(QStringLiteral("laptop"));
    annotations::TwoMachinesWindow* conflicts = nullptr;
    // The lookup sits inside the waited condition because it is tried again until the window
    // exists; while it is null, && stops before the pointer is used. After the loop `conflicts`
    // belongs to m_two, the last machine visited.
    for (const Machine* machine : {&m_one, &m_two}) {
        QTRY_VERIFY_WITH_TIMEOUT((conflicts = machine->window->findChild<annotations::TwoMachinesWindow*>()) &&
                                     conflicts->isVisible() &&
                                     conflicts->findChild<QListWidget*>(QStringLiteral("lstConflicts"))->count() == 1,
                                 ArrivalMs);
    }
    QCOMPARE(conflicts->windowTitle(), QStringLiteral("Notes Changed on Two Machines"));
    QVERIFY(!conflicts->isModal());
    for (QWidget* control : conflicts->findChildren<QWidget*>()) {
        if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(conflicts) &&
            qobject_cast<QAbstractScrollArea*>(control->parentWidget()) == nullptr)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    const QString shown = conflicts->findChild<QPlainTextEdit*>(QStringLiteral("txtShown"))->toPlainText();
    const QString other = conflicts->findChild<QPlainTextEdit*>(QStringLiteral("txtOther"))->toPlainText();
    // Compared as sets, since the test does not fix which of the two texts is shown and which is
    // the other.
    QCOMPARE(QSet<QString>({shown, other}), QSet<QString>({QStringLiteral("desk"), QStringLiteral("laptop")}));
    // Each text says which machine it came from; one of them is this one.
    const QString fromShown = conflicts->findChild<QLabel*>(QStringLiteral("lblShown"))->text();
    const QString fromOther = conflicts->findChild<QLabel*>(QStringLiteral("lblOther"))->text();
    QVERIFY2(fromShown.contains(QLatin1String("(from ")) && fromOther.contains(QLatin1String("(from ")),
             qPrintable(fromShown + u'|' + fromOther));
    QVERIFY((fromShown + fromOther).contains(QLatin1String("this machine")));
    // Before anyone settles the conflict, both machines must already agree on the same text.
    QTRY_COMPARE_WITH_TIMEOUT(m_one.noteShown(), shown, ArrivalMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_two.noteShown(), shown, ArrivalMs);

    // Clicked on the second machine alone; the loop below then proves that the answer reaches the
    // first one too. The expected text puts the shown note before the other, as joined() gets them
    // in that order.
    QTest::mouseClick(conflicts->findChild<QPushButton*>(QStringLiteral("cmdKeepBoth")), Qt::LeftButton);
    const QString both = annotations::TwoMachinesWindow::joined({shown, other});
    for (const Machine* machine : {&m_one, &m_two}) {
        // Section 1, because neither reader had moved before typing.
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::storedNote(machine->book, 1).toString(), both, ArrivalMs);
        QTRY_COMPARE_WITH_TIMEOUT(machine->noteShown(), both, ArrivalMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            machine->window->findChild<annotations::TwoMachinesWindow*>()->findChild<QListWidget*>(
                QStringLiteral("lstConflicts"))->count(),
            0, ArrivalMs);
    }
}

// QTEST_MAIN sets up the application and runs the slots in the order they are declared. The moc
// file is included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(NotesInStepWindowTest)
#include "notesinstepwindow_test.moc"
