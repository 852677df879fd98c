// File > "Export All Notes..." and File > "Import Notes..." as the reader
// reaches them, over a small book, with the platform doubles.

#include "annotations/carriednotescommands/importreportwindow.h"
#include "annotations/carriednotescommands/notescommands.h"
#include "annotations/carriednotes/notesfile.h"
#include "annotations/carriednotes/notesources.h"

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
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using testsupport::Row;

namespace {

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

class NotesMenusTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileMenu_holdsTheTwoItemsBeforeTheSeparatorAboveExit();
    void export_writesEveryNote_includingTheOneBeingTyped();
    void export_cancelled_writesAndShowsNothing();
    void import_placesTheNotes_showsThemAtOnce_andReports();
    void import_malformedFile_isReported_withTheBookUnchanged();
    void import_cancelled_doesNothing();

private:
    std::unique_ptr<MainWindow> loadedWindow(const QList<Row>& book);
    void trigger(MainWindow& window, int index);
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

void NotesMenusTest::trigger(MainWindow& window, int index)
{
    window.menu().item(MainMenu::Array::File, index)->trigger();
}

void NotesMenusTest::fileMenu_holdsTheTwoItemsBeforeTheSeparatorAboveExit()
{
    MainWindow window(*m_session);
    auto* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("mnuFileMenu"));
    QStringList captions;
    for (const QAction* action : file->actions()) {
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->text().contains(QLatin1String("Notes")))
            QVERIFY(action->shortcut().isEmpty());
    }
    QCOMPARE(captions, (QStringList{"&Print", "-", "&Export to Text File", "Export All &Notes...",
                                    "&Import Notes...", "-", "E&xit"}));
}

void NotesMenusTest::export_writesEveryNote_includingTheOneBeingTyped()
{
    auto window = loadedWindow(rows({}, QStringLiteral("third")));
    QVERIFY(window);
    window->txtNote().setFocus();
    window->txtNote().setPlainText(QStringLiteral("typed \U0001F600\r\nnow"));
    m_platform->dialogs().answerSaveFile(path("mine.json"));
    trigger(*window, 5);

    const platform::SaveFileRequest request = m_platform->dialogs().saveFileRequests().at(0);
    QCOMPARE(request.title, annotations::NotesCommands::ExportTitle);
    QCOMPARE(request.initialFolder, QDir::homePath());
    QCOMPARE(request.filter, QStringLiteral("Velmarin notes (*.json);;Text (*.txt)"));
    QCOMPARE(request.proposedName,
             QStringLiteral("velmarin-notes-%1.json").arg(m_platform->desktop().today().toString(Qt::ISODate)));
    annotations::NotesFile notes;
    QString error;
    QVERIFY2(annotations::parseNotesFile(testsupport::fileBytes(path("mine.json")), &notes, &error),
             qPrintable(error));
    QCOMPARE(notes.notes.size(), std::size_t(2));
    QCOMPARE(notes.notes[0].note, QStringLiteral("typed \U0001F600\r\nnow"));
    QCOMPARE(notes.notes[0].part.toString(), QStringLiteral("Part One"));
    QCOMPARE(notes.notes[1].note, QStringLiteral("third"));
    QCOMPARE(notes.book->sections, 4);
    // The window knows the book by the hashes its read took: the same as
    // the book read afresh from its file gives.
    annotations::NotesFile afresh;
    QVERIFY2(annotations::readBookNotes(window->datMain().Recordset()->database()->fileName(),
                                        &afresh, &error),
             qPrintable(error));
    QCOMPARE(notes.book, afresh.book);
    QCOMPARE(notes.notes.size(), afresh.notes.size());
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
        QCOMPARE(notes.notes[i].bodySha256, afresh.notes[i].bodySha256);
        QCOMPARE(notes.notes[i].opening, afresh.notes[i].opening);
    }
    QVERIFY(testsupport::isOwnersAlone(path("mine.json")));
    QVERIFY(m_platform->messageBox().shown().isEmpty());
}

void NotesMenusTest::export_cancelled_writesAndShowsNothing()
{
    auto window = loadedWindow(rows(QStringLiteral("a note")));
    QVERIFY(window);
    m_platform->dialogs().answerSaveFile(std::nullopt);
    trigger(*window, 5);
    QCOMPARE(m_platform->dialogs().saveFileRequests().size(), 1);
    QVERIFY(m_platform->messageBox().shown().isEmpty());
    QVERIFY(QDir(m_folder->path()).entryList({"*.json"}).isEmpty());
}

void NotesMenusTest::import_placesTheNotes_showsThemAtOnce_andReports()
{
    // The notes of another edition: the first section's note finds it, the
    // third's holds another note here, and a fifth section is not here.
    testsupport::writeBook(path("old.mdb"),
                           {{11, rows()[0].body, 3, {}, QStringLiteral("from the old book")},
                            {13, rows()[2].body, 4, {}, QStringLiteral("old third")},
                            {15, QStringLiteral("A section this edition lacks."), 6, {},
                             QStringLiteral("lost?")}});
    auto window = loadedWindow(rows({}, QStringLiteral("mine")));
    QVERIFY(window);
    m_platform->dialogs().answerOpenFile(path("old.mdb"));
    trigger(*window, 6);

    const platform::OpenFileRequest request = m_platform->dialogs().openFileRequests().at(0);
    QCOMPARE(request.title, QStringLiteral("Import Notes"));
    QCOMPARE(request.initialFolder, QDir::homePath());
    QVERIFY(request.filter.contains(QLatin1String("*.json")) && request.filter.contains(QLatin1String("*.mdb")));
    QCOMPARE(window->txtNote().toPlainText(), QStringLiteral("from the old book"));
    QCOMPARE(testsupport::storedNote(m_bookPath, 3).toString(), QStringLiteral("mine"));
    QVERIFY(m_platform->messageBox().shown().isEmpty());

    auto* report = window->findChild<annotations::ImportReportWindow*>();
    QVERIFY(report);
    QVERIFY(report->isVisible());
    QVERIFY(!report->isModal());
    QCOMPARE(report->windowTitle(), QStringLiteral("Import Notes"));
    QCOMPARE(report->findChild<QLabel*>("lblPlaced")->text(), QStringLiteral("Placed: 1"));
    QCOMPARE(report->findChild<QLabel*>("lblConflicts")->text().right(1), QStringLiteral("1"));
    QCOMPARE(report->findChild<QLabel*>("lblNotPlaced")->text(), QStringLiteral("Not placed: 1"));
    auto* list = report->findChild<QTreeWidget*>("lstNotPlaced");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("A section this edition lacks."));
    const QString kept = report->findChild<QLineEdit*>("txtNotPlacedFile")->text();
    QVERIFY(kept.startsWith(m_folder->filePath("user/morvak/backups/not-placed-")));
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
    testsupport::writeBytes(path("bad.json"), R"({"format": "velmarin-notes", "version": 1, "notes": [{"id": "1"}]})");
    const QByteArray before = testsupport::fileBytes(m_bookPath);
    m_platform->dialogs().answerOpenFile(path("bad.json"));
    trigger(*window, 6);
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    const QString text = m_platform->messageBox().shown().at(0).text;
    QVERIFY2(text.contains(QLatin1String("\"notes\"[0]")) && text.contains(QLatin1String("bad.json")), qPrintable(text));
    QCOMPARE(testsupport::fileBytes(m_bookPath), before);
    QVERIFY(!window->findChild<annotations::ImportReportWindow*>());
}

void NotesMenusTest::import_cancelled_doesNothing()
{
    auto window = loadedWindow(rows());
    QVERIFY(window);
    m_platform->dialogs().answerOpenFile(std::nullopt);
    trigger(*window, 6);
    QCOMPARE(m_platform->dialogs().openFileRequests().size(), 1);
    QVERIFY(m_platform->messageBox().shown().isEmpty());
    QVERIFY(!window->findChild<annotations::ImportReportWindow*>());
}

QTEST_MAIN(NotesMenusTest)
#include "notesmenus_test.moc"
