// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Export All Notes..." and File > "Import Notes..." as the reader
// reaches them, over a small book, with the platform doubles.

#include "annotations/carriednotescommands/importreportwindow.h"
#include "annotations/carriednotescommands/notescommands.h"
#include "annotations/carriednotes/notesfile.h"
#include "annotations/carriednotes/notesources.h"

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/textbox.h"
#include "reading/datacontrol.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

using testsupport::Row;

namespace {

// Four sections, with notes on the first and third when asked for. Import tests take bodies from
// rows() as well, so that an old book can hold exactly the text of this one. A default argument is
// a null QVariant and means no note.
QList<Row> rows(const QVariant& firstNote = {}, const QVariant& thirdNote = {})
{
    return {
        {1, QStringLiteral("The first section of the book, its opening words."), 3,
         QStringLiteral("Part One"), firstNote},
        {2, QStringLiteral("The second section."), 3, {}, {}},
        {3, QStringLiteral("The third section."), 4, {}, thirdNote},
        {4, QStringLiteral("The fourth section."), 5, {}, {}},
    };
}

} // namespace

// The tests share one pattern: hand the dialog double its answer, trigger the menu item, then read
// what the doubles recorded and what is on disk. The order matters, because the command runs to
// its end inside trigger() and asks for the file name on the way.
class NotesMenusTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileMenu_holdsTheNotesItemsBeforeTheSeparatorAboveExit();
    void export_writesEveryNote_includingTheOneBeingTyped_andTellsHowMany();
    void export_cancelled_writesAndShowsNothing();
    void export_ontoAKeptFileOrANode_refusedWithoutAsking_data();
    void export_ontoAKeptFileOrANode_refusedWithoutAsking();
    void export_failing_saysTheOldFileIsKeptWhole();
    void import_placesTheNotes_showsThemAtOnce_andReports();
    void import_malformedFile_isReported_withTheBookUnchanged();
    void import_cancelled_doesNothing();

private:
    std::unique_ptr<MainWindow> loadedWindow(const QList<Row>& book);
    void trigger(MainWindow& window, int index);
    // Names a file at the top of the temporary folder. The automatic backups lie deeper, under
    // user/morvak/backups, and so do not mix with the files the tests choose.
    QString path(const QString& name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_bookPath;
    std::unique_ptr<platform::TestPlatform> m_platform;
    std::unique_ptr<Session> m_session;
};

void NotesMenusTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_platform = std::make_unique<platform::TestPlatform>();
    m_platform->setLocations({m_folder->filePath("user"), m_folder->filePath("program"), m_folder->path()});
    m_bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(m_bookPath).absolutePath()));
    // Made before there is a book file; loadedWindow() writes the book and then loads the window
    // over this same session.
    m_session = std::make_unique<Session>(*m_platform);
}

void NotesMenusTest::cleanup()
{
    m_session.reset();
    m_platform.reset();
}

std::unique_ptr<MainWindow> NotesMenusTest::loadedWindow(const QList<Row>& book)
{
    testsupport::writeBook(m_bookPath, book);
    return loadMainWindow(*m_session);
}

// The index counts in the menu array, not in the visible menu: 5 is "Export All Notes..." and 6 is
// "Import Notes...", though they stand fourth and fifth.
void NotesMenusTest::trigger(MainWindow& window, int index)
{
    window.menu().item(MainMenu::Array::File, index)->trigger();
}

void NotesMenusTest::fileMenu_holdsTheNotesItemsBeforeTheSeparatorAboveExit()
{
    // The menus are there as soon as the window is constructed, so this test needs no book.
    MainWindow window(*m_session);
    auto* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("mnuFileMenu"));
    QStringList captions;
    for (const QAction* action : file->actions()) {
        // Separators are recorded as "-", so the comparison below fixes their places along with
        // the captions. The & marks are part of it too: the underlined letters P, E, N, I, F and x
        // are all different.
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->text().contains(QLatin1String("Notes")))
            QVERIFY(action->shortcut().isEmpty());
    }
    QCOMPARE(captions, (QStringList{"&Print", "-", "&Export to Text File", "Export All &Notes...",
                                    "&Import Notes...", "Notes &Folder...", "-", "E&xit"}));
}

void NotesMenusTest::export_writesEveryNote_includingTheOneBeingTyped_andTellsHowMany()
{
    auto window = loadedWindow(rows({}, QStringLiteral("third")));
    QVERIFY(window);
    window->txtNote().setFocus();
    // No page is turned after this, so the export has to pick up the text from the box. The emoji
    // takes two UTF-16 units and the line break is \r\n; both must come through the file
    // unchanged.
    window->txtNote().setPlainText(QStringLiteral("typed \U0001F600\r\nnow"));
    m_platform->dialogs().answerSaveFile(path("mine.json"));
    trigger(*window, 5);

    const platform::SaveFileRequest request = m_platform->dialogs().saveFileRequests().at(0);
    QCOMPARE(request.title, annotations::NotesCommands::ExportTitle);
    QCOMPARE(request.initialFolder, QDir::homePath());
    QCOMPARE(request.filter, QStringLiteral("Velmarin notes (*.json);;Text (*.txt)"));
    // The date comes from the desktop double, the same source the command is expected to use, so
    // the test does not break when it runs across midnight. ISO form gives year, month and day
    // joined by hyphens.
    QCOMPARE(request.proposedName,
             QStringLiteral("velmarin-notes-%1.json").arg(m_platform->desktop().today().toString(Qt::ISODate)));
    annotations::NotesFile notes;
    QString error;
    QVERIFY2(annotations::parseNotesFile(testsupport::fileBytes(path("mine.json")), &notes, &error),
             qPrintable(error));
    // Two of the four sections: the note just typed on section 1 and the stored one on section 3.
    // Sections without a note are left out of the file, yet the book's identity below still counts
    // 4.
    QCOMPARE(notes.notes.size(), std::size_t(2));
    QCOMPARE(notes.notes[0].note, QStringLiteral("typed \U0001F600\r\nnow"));
    QCOMPARE(notes.notes[0].part.toString(), QStringLiteral("Part One"));
    QCOMPARE(notes.notes[1].note, QStringLiteral("third"));
    QCOMPARE(notes.book->sections, 4);
    // The window knows the book by the hashes its read took: the same as
    // the book read afresh from its file gives.
    annotations::NotesFile afresh;
    // Reads the notes from the book file itself, without the window. That the number of notes
    // agrees also shows the typed note was stored in the book, not just exported.
    QVERIFY2(annotations::readBookNotes(window->datMain().Recordset()->database()->fileName(),
                                        &afresh, &error),
             qPrintable(error));
    QCOMPARE(notes.book, afresh.book);
    QCOMPARE(notes.notes.size(), afresh.notes.size());
    // Safe to index both lists because their sizes were compared just above; QCOMPARE would have
    // left the test on a difference.
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
        QCOMPARE(notes.notes[i].bodySha256, afresh.notes[i].bodySha256);
        QCOMPARE(notes.notes[i].opening, afresh.notes[i].opening);
    }
    QVERIFY(testsupport::isOwnersAlone(path("mine.json")));
    // The reader is told how many notes went where.
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    const auto told = m_platform->messageBox().shown().at(0);
    QCOMPARE(told.title, QStringLiteral("Velmarin"));
    QCOMPARE(told.icon, platform::MessageIcon::Information);
    // Both values go into one arg() call, so a % sign in the first path cannot be taken for the
    // place of the second.
    QCOMPARE(told.text, QStringLiteral("Wrote 2 notes of %1 to %2.")
                            .arg(window->datMain().Recordset()->database()->fileName(), path("mine.json")));
}

void NotesMenusTest::export_cancelled_writesAndShowsNothing()
{
    auto window = loadedWindow(rows(QStringLiteral("a note")));
    QVERIFY(window);
    // No value stands for a dialog the reader cancelled.
    m_platform->dialogs().answerSaveFile(std::nullopt);
    trigger(*window, 5);
    // The dialog did open once, so the silence checked next comes from the cancelling and not from
    // a menu item that did nothing.
    QCOMPARE(m_platform->dialogs().saveFileRequests().size(), 1);
    QVERIFY(m_platform->messageBox().shown().isEmpty());
    // entryList() does not go into subfolders, so an automatic backup under user/ would not be
    // counted here.
    QVERIFY(QDir(m_folder->path()).entryList({"*.json"}).isEmpty());
}

// QTest finds this table by the _data ending and runs the test once for each row. The target is a
// keyword and not a path, because the table is filled before init() has made the folder and set
// m_bookPath.
void NotesMenusTest::export_ontoAKeptFileOrANode_refusedWithoutAsking_data()
{
    QTest::addColumn<QString>("target"); // "book", "journal", "pipe"
    QTest::addColumn<QString>("reason");
    QTest::newRow("the open book") << "book" << "This file is the book (";
    QTest::newRow("the open book's journal") << "journal" << "This file is the one SQLite keeps beside the book (";
    QTest::newRow("a named pipe") << "pipe" << "This is a named pipe, not a file.";
}

// The reader names a file the program keeps, or a node: no question whether
// to overwrite it, only the refusal with its reason; the book is as it was.
void NotesMenusTest::export_ontoAKeptFileOrANode_refusedWithoutAsking()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    auto window = loadedWindow(rows(QStringLiteral("a note")));
    QVERIFY(window);
    // Taken after the window has loaded, so that anything loading may have written is not blamed
    // on the export.
    const QByteArray book = testsupport::fileBytes(m_bookPath);
    QString chosen = m_bookPath;
    if (target == "journal")
        chosen += "-journal";
    // SQLite names its rollback journal after the database with "-journal" added; the pipe, by
    // contrast, has to be created for real, and 0600 lets just its owner read and write it.
    if (target == "pipe") {
        chosen = path("pipe");
        QVERIFY(::mkfifo(QFile::encodeName(chosen).constData(), 0600) == 0);
    }
    m_platform->dialogs().answerSaveFile(chosen);
    trigger(*window, 5);

    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    const QString text = m_platform->messageBox().shown()[0].text;
    // The message starts with the file that was chosen and gives the reason in a paragraph of its
    // own, which the next check looks for.
    QVERIFY2(text.startsWith(QStringLiteral("The file %1 could not be saved.\r\n\r\n").arg(chosen)),
             qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(testsupport::fileBytes(m_bookPath), book);
    // The refusal must come before any file is created under the journal's name: SQLite could take
    // such a file for an unfinished change to the book.
    QVERIFY(!QFileInfo::exists(m_bookPath + "-journal"));
    // Applies to the pipe alone: for the other targets the left side is already true. Saving by
    // way of a new file renamed into place would have turned the pipe into a regular file.
    QVERIFY(target != "pipe" || !QFileInfo(chosen).isFile());
}

// A write that fails says why, and that a file that was there is whole.
void NotesMenusTest::export_failing_saysTheOldFileIsKeptWhole()
{
    auto window = loadedWindow(rows(QStringLiteral("a note")));
    QVERIFY(window);
    // None of these folders exists, so the write fails at its very start. The check then looks at
    // the end of the message, as the reason in the middle depends on the system.
    m_platform->dialogs().answerSaveFile(path("no/such/folder/notes.json"));
    trigger(*window, 5);
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    const QString text = m_platform->messageBox().shown()[0].text;
    QVERIFY2(text.endsWith(QStringLiteral("\r\n\r\nA file that was there before is kept whole, as it was.")),
             qPrintable(text));
}

void NotesMenusTest::import_placesTheNotes_showsThemAtOnce_andReports()
{
    // The notes of another edition: the first section's note finds it, the
    // third's holds another note here, the fourth's text changed a little,
    // and a fifth section is not here.
    testsupport::writeBook(path("old.mdb"),
                           {{11, rows()[0].body, 3, {}, QStringLiteral("from the old book")},
                            {13, rows()[2].body, 4, {}, QStringLiteral("old third")},
                            {14, QStringLiteral("The Fourth Section."), 5, QStringLiteral("Part Two"),
                             QStringLiteral("moved a little")},
                            {15, QStringLiteral("A section this edition lacks."), 6, {},
                             QStringLiteral("lost?")}});
    // The old ids 11 to 15 do not occur here, so the notes must find their sections by text.
    // Section 11 has the body of 1 and is placed; 13 has the body of 3, where "mine" stands, a
    // conflict; 14 differs from 4 in capitals alone, placed with a changed text; 15 matches
    // nothing. Each count in the report is therefore 1.
    auto window = loadedWindow(rows({}, QStringLiteral("mine")));
    QVERIFY(window);
    m_platform->dialogs().answerOpenFile(path("old.mdb"));
    trigger(*window, 6);

    const platform::OpenFileRequest request = m_platform->dialogs().openFileRequests().at(0);
    QCOMPARE(request.title, QStringLiteral("Import Notes"));
    QCOMPARE(request.initialFolder, QDir::homePath());
    QVERIFY(request.filter.contains(QLatin1String("*.json")) && request.filter.contains(QLatin1String("*.mdb")));
    // The reader is on section 1 all the while, so the box has been refreshed without a page turn.
    QCOMPARE(window->txtNote().toPlainText(), QStringLiteral("from the old book"));
    // In a conflict the book's own note stays and the imported one goes to the report.
    QCOMPARE(testsupport::storedNote(m_bookPath, 3).toString(), QStringLiteral("mine"));
    QVERIFY(m_platform->messageBox().shown().isEmpty());

    auto* report = window->findChild<annotations::ImportReportWindow*>();
    QVERIFY(report);
    QVERIFY(report->isVisible());
    // Not modal, so trigger() returns with the report still open and the book can be read beside
    // it.
    QVERIFY(!report->isModal());
    QCOMPARE(report->windowTitle(), QStringLiteral("Import Notes"));
    QCOMPARE(report->findChild<QLabel*>("lblPlaced")->text(), QStringLiteral("Placed: 1"));
    // Looks at the last character alone, which leaves the wording of the caption open but works
    // just for counts below 10.
    QCOMPARE(report->findChild<QLabel*>("lblConflicts")->text().right(1), QStringLiteral("1"));
    QCOMPARE(report->findChild<QLabel*>("lblNotPlaced")->text(), QStringLiteral("Not placed: 1"));
    QCOMPARE(report->findChild<QLabel*>("lblTextChanged")->text(), QStringLiteral("Placed where the text changed: 1"));
    auto* changed = report->findChild<QTreeWidget*>("lstTextChanged");
    QCOMPARE(changed->topLevelItemCount(), 1);
    // Column 2 holds the note, 3 the text it was written for and 4 the text it now stands at, so
    // that the reader can compare the two.
    QCOMPARE(changed->topLevelItem(0)->text(2), QStringLiteral("moved a little"));
    QCOMPARE(changed->topLevelItem(0)->text(3), QStringLiteral("The Fourth Section."));
    QCOMPARE(changed->topLevelItem(0)->text(4), QStringLiteral("The fourth section."));
    QCOMPARE(changed->accessibleName(), QStringLiteral("Notes placed where the text changed (check each):"));
    QCOMPARE(testsupport::storedNote(m_bookPath, 4).toString(), QStringLiteral("moved a little"));
    auto* list = report->findChild<QTreeWidget*>("lstNotPlaced");
    // Two rows although one note is counted as not placed: the conflict is listed here as well. It
    // comes first, so row 1 is the section this edition lacks.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("A section this edition lacks."));
    // The reason is read whole, not cut at the column's edge.
    const QString reason = list->topLevelItem(1)->text(2);
    QCOMPARE(reason, QStringLiteral("no section of the book matches"));
    // Measured with the list's own font, since the width a text needs changes with it.
    QVERIFY(list->header()->sectionSize(2) >= list->fontMetrics().horizontalAdvance(reason));
    // The counts come first when the reader tabs through, so that a screen
    // reader reads each.
    QWidget* first = report->findChild<QLabel*>("lblPlaced");
    QVERIFY(first->focusPolicy() & Qt::TabFocus);
    QStringList order;
    QWidget* control = first;
    // Follows the focus chain from the first count over five widgets; any other control slipping
    // in between would appear in the list and fail the comparison.
    for (int i = 0; i < 5; ++i, control = control->nextInFocusChain())
        order.append(control->objectName());
    QCOMPARE(order, (QStringList{"lblPlaced", "lblTextChanged", "lblAlreadyThere", "lblConflicts", "lblNotPlaced"}));
    const QString kept = report->findChild<QLineEdit*>("txtNotPlacedFile")->text();
    // The notes that found no place are also kept in a file beside the backups; the name goes on
    // after the fixed beginning, so just that much is compared.
    QVERIFY(kept.startsWith(m_folder->filePath("user/morvak/backups/not-placed-")));
    // As the reader can tab to these controls, each needs a name for screen readers. Inner parts
    // of scroll areas are skipped, since the area they belong to is checked itself.
    for (QWidget* control : report->findChildren<QWidget*>()) {
        if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(report) &&
            qobject_cast<QAbstractScrollArea*>(control->parentWidget()) == nullptr)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
}

void NotesMenusTest::import_malformedFile_isReported_withTheBookUnchanged()
{
    auto window = loadedWindow(rows());
    QVERIFY(window);
    // Well-formed JSON with its format and version in place; the fault is that the id is the text
    // "1" where a number belongs. The message has to name the entry, "notes"[0], and the file, so
    // that the reader can find it.
    testsupport::writeBytes(path("bad.json"), R"({"format": "velmarin-notes", "version": 1, "notes": [{"id": "1"}]})");
    const QByteArray before = testsupport::fileBytes(m_bookPath);
    m_platform->dialogs().answerOpenFile(path("bad.json"));
    trigger(*window, 6);
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    const QString text = m_platform->messageBox().shown().at(0).text;
    QVERIFY2(text.contains(QLatin1String("\"notes\"[0]")) && text.contains(QLatin1String("bad.json")), qPrintable(text));
    // Byte for byte the same: a file with a malformed entry must be turned down before anything is
    // written to the book.
    QCOMPARE(testsupport::fileBytes(m_bookPath), before);
    QVERIFY(!window->findChild<annotations::ImportReportWindow*>());
}

void NotesMenusTest::import_cancelled_doesNothing()
{
    auto window = loadedWindow(rows());
    QVERIFY(window);
    m_platform->dialogs().answerOpenFile(std::nullopt);
    trigger(*window, 6);
    // One request proves that the item reached its dialog, so the missing message and report come
    // from the cancelling.
    QCOMPARE(m_platform->dialogs().openFileRequests().size(), 1);
    QVERIFY(m_platform->messageBox().shown().isEmpty());
    QVERIFY(!window->findChild<annotations::ImportReportWindow*>());
}

QTEST_MAIN(NotesMenusTest)
#include "notesmenus_test.moc"
