// SPDX-License-Identifier: GPL-3.0-or-later
// The output commands as the reader reaches them: through the main window's
// menus and keys, over a small fixture book, with the platform doubles (and
// the real printer where a PDF is made).

#include "output/outputcommands.h"
#include "output/temporarywindow.h"

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/book/recordset.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/qtservices.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"
#include "reading/datacontrol.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::MessageAnswer;
using platform::MessageIcon;
using platform::PrintChoice;

namespace {

// 38 characters long, and tests count on its positions: select(7, 5) on the page gives "first",
// and a selection from 30 of length 20 runs past its end.
const QString FirstLine = QStringLiteral("In the first hour the gate stood open.");

// The doubles, with the real printer in their midst when a test asks.
class OutputPlatform final : public platform::Platform {
public:
    platform::TestMessageBox& messageBox() override { return doubles.messageBox(); }
    platform::TestDialogs& dialogs() override { return doubles.dialogs(); }
    // Returns the base type, unlike its neighbours, because the choice is between two sibling
    // classes; the cast gives both branches one type. Tests that look at print jobs go through
    // doubles.printer() instead.
    platform::Printer& printer() override
    {
        return realPrinter ? static_cast<platform::Printer&>(qtPrinter) : doubles.printer();
    }
    platform::TestDesktop& desktop() override { return doubles.desktop(); }
    platform::TestSettingsStore& settings() override { return doubles.settings(); }
    const platform::Locations& locations() const override { return doubles.locations(); }

    platform::TestPlatform doubles;
    platform::QtPrinter qtPrinter;
    // Read at each printer() call, so a test may set it at any time before it prints.
    bool realPrinter = false;
};

// Eight sections, the first page (three sections) on pages 3 and 4.
QList<testsupport::Row> bookRows(const QString& firstBody, const QVariant& firstPage)
{
    // `firstPage` may be a null QVariant, for a section without a page number. The rows from 4 on
    // carry on the numbering after page 4: section 4 is on page 5, section 8 on page 9.
    QList<testsupport::Row> rows{
        {1, firstBody, firstPage, QStringLiteral("The Gate of Morning"), {}},
        {2, QStringLiteral("The second section of the page."), 3, {}, {}},
        {3, QStringLiteral("The third section."), 4, {}, {}},
    };
    for (int id = 4; id <= 8; ++id)
        rows.append({id, QStringLiteral("Section %1 text.").arg(id), 1 + id, {}, {}});
    return rows;
}

QString defaultBody()
{
    return FirstLine + QStringLiteral("\r\nThe watchers sang at the wall.");
}

// A file that cannot be opened reads as empty, so tests that care whether a file is there ask
// QFile::exists().
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave the function with a plain return when they fail.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList sheetLines(const platform::PrintedSheet& sheet)
{
    QStringList lines;
    for (const platform::PrintedLine& line : sheet.lines)
        lines << line.text;
    return lines;
}

// Reduces a text to its words so that texts wrapped differently can be compared: "a\r\nb  c" gives
// a, b, c. An empty text gives an empty list.
QStringList words(const QString& text)
{
    return text.simplified().split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// init() and cleanup() run around every data row, so a row has its own platform doubles with
// nothing recorded or queued from before. The temporary folder is shared by them all, and files
// left in it stay. The doubles hold the answers to dialogs and questions, which must be queued
// before the menu item is triggered.
class OutputMenusTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void export_writesTheGoldenFile_data();
    void export_writesTheGoldenFile();
    void export_asksWithTheDialogAndLeavesTheWindowAlone();

    void print_givesThePageAndCitationWithTheChosenCopies_data();
    void print_givesThePageAndCitationWithTheChosenCopies();
    void print_cancelled_printsAndShowsNothing();
    void print_failure_isShownWithTheReason_data();
    void print_failure_isShownWithTheReason();
    void print_longPage_goesOnOnASecondSheet();
    void print_intoPdf_holdsTheFirstLineAndTheCitation();

    void copy_selection_data();
    void copy_selection();
    void ctrlC_inABox_data();
    void ctrlC_inABox();
    void ctrlX_cutsInABoxAndExitsElsewhere_data();
    void ctrlX_cutsInABoxAndExitsElsewhere();
    void exit_closesStoringTheNoteAndSettings();

    void temporaryWindow_opensCentredWithThePageInTheDisplayFont();
    void temporaryWindow_buttonsEnterAndEsc();
    void temporaryWindow_editsStayInIt_andASecondOpenReplacesIt();
    void temporaryWindow_emptyPage_selectAllThenCopyIsRefused();

private:
    std::unique_ptr<MainWindow> loadedWindow(const QString& firstBody = defaultBody(),
                                             const QVariant& firstPage = 3);
    QAction* item(MainWindow& window, MainMenu::Array array, int index);
    QString golden(const QString& name) const;

    QTemporaryDir m_dir;
    QString m_bookPath;
    // The session is built on a reference to the platform, so the platform must outlive it: it is
    // declared first, and cleanup() resets it last. Windows are locals of the test functions and
    // are gone before either.
    std::unique_ptr<OutputPlatform> m_platform;
    std::unique_ptr<Session> m_session;
};

void OutputMenusTest::init()
{
    QVERIFY(m_dir.isValid());
    m_platform = std::make_unique<OutputPlatform>();
    m_platform->doubles.setLocations(
        {m_dir.filePath("user"), m_dir.filePath("program"), m_dir.path()});
    // The book is known to the program by a Windows path; map() gives the place in the temporary
    // folder that stands for it. Its folder has to be made before writeBook() can put the file
    // there.
    m_bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(m_bookPath).absolutePath()));
    m_session = std::make_unique<Session>(*m_platform);
}

void OutputMenusTest::cleanup()
{
    m_session.reset();
    m_platform.reset();
}

std::unique_ptr<MainWindow> OutputMenusTest::loadedWindow(const QString& firstBody,
                                                          const QVariant& firstPage)
{
    // The book is written anew on every call, so a note stored by an earlier test is not there.
    // Callers check the result for null before using it.
    testsupport::writeBook(m_bookPath, bookRows(firstBody, firstPage));
    return loadMainWindow(*m_session);
}

// The indices used in this class: in File, 0 prints, 2 exports and 4 exits; in Edit, 0 copies; in
// View, 0 opens the temporary window.
QAction* OutputMenusTest::item(MainWindow& window, MainMenu::Array array, int index)
{
    return window.menu().item(array, index);
}

QString OutputMenusTest::golden(const QString& name) const
{
    // GOLDEN_DIR comes from the build and has to be a string literal, since it is joined to "/" by
    // the compiler.
    return QStringLiteral(GOLDEN_DIR "/") + name;
}

void OutputMenusTest::export_writesTheGoldenFile_data()
{
    QTest::addColumn<QString>("body");        // of the page's first section
    QTest::addColumn<QString>("note");        // typed into the note box
    QTest::addColumn<QString>("fileName");    // answered in the dialog; "" cancels
    // Null and empty differ here: the test writes a file beforehand only if this is not null.
    QTest::addColumn<QByteArray>("existing"); // the file before; null for none
    QTest::addColumn<int>("answer");          // to the overwrite question; -1 none asked
    QTest::addColumn<QString>("expected");    // golden file, "old" or "" for no file
    QTest::addColumn<QString>("message");     // the start of a message shown, if any

    const QString body = defaultBody();
    const int yes = int(MessageAnswer::Yes);
    const int no = int(MessageAnswer::No);
    QTest::newRow("with a note") << body << "Read this again\r\nat dawn."
                                 << "page.txt" << QByteArray() << -1 << "with-note.txt"
                                 << "";
    QTest::newRow("without a note") << body << ""
                                    << "page.txt" << QByteArray() << -1 << "without-note.txt"
                                    << "";
    // A note of one character is treated as no note, so the golden file is the same as without
    // one. The next row, with two characters, is the shortest note that is exported.
    QTest::newRow("a one-character note") << body << "x"
                                          << "page.txt" << QByteArray() << -1 << "without-note.txt"
                                          << "";
    QTest::newRow("a two-character note")
        << body << "xy"
        << "page.txt" << QByteArray() << -1 << "two-character-note.txt"
        << "";
    // The name is used just as it was given. The test's last check makes sure that no page.txt
    // appears beside it.
    QTest::newRow("a name without an extension")
        << body << ""
        << "page" << QByteArray() << -1 << "without-note.txt"
        << "";
    QTest::newRow("overwrite answered Yes")
        << body << ""
        << "page.txt" << QByteArray("old\r\n") << yes << "without-note.txt"
        << "";
    QTest::newRow("overwrite answered No") << body << ""
                                           << "page.txt" << QByteArray("old\r\n") << no << "old"
                                           << "";
    QTest::newRow("the dialog cancelled") << body << ""
                                          << "" << QByteArray() << -1 << ""
                                          << "";
    // The path leads through plain-file, which the test creates as a file, so the save must fail
    // for any account. %1 is filled with the full path when the message is compared.
    QTest::newRow("a folder that is a file") << body << ""
                                             << "plain-file/page.txt" << QByteArray() << -1 << ""
                                             << "The file %1 could not be saved.\r\n\r\n";
    QTest::newRow("a read-only folder") << body << ""
                                        << "read-only/page.txt" << QByteArray() << -1 << ""
                                        << "The file %1 could not be saved.\r\n\r\n";
    QTest::newRow("accented letters in Windows-1252")
        << QString::fromUtf8("Caf\u00e9 \u00e0 la cr\u00e8me \u2014 \u00c6r\u00f8, na\u00efve.")
        << QString::fromUtf8("D\u00e9j\u00e0 lu.") << "page.txt" << QByteArray() << -1
        << "accented-cp1252.txt"
        << "";
    // The word does not fit the Windows-1252 code page, so the whole file is expected as UTF-8
    // with a byte order mark, the accented letter in it as well.
    QTest::newRow("a letter outside Windows-1252")
        << QString::fromUtf8("The word \u03bb\u03cc\u03b3\u03bf\u03c2 and caf\u00e9.") << ""
        << "page.txt" << QByteArray() << -1 << "greek-utf8-bom.txt"
        << "";
}

void OutputMenusTest::export_writesTheGoldenFile()
{
    QFETCH(QString, body);
    QFETCH(QString, note);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, existing);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    QFETCH(QString, message);

    const QString folder = m_dir.filePath(QStringLiteral("export"));
    // The folder outlives the row, and a page.txt left by the row before would bring up the
    // overwrite question where none is expected.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    writeBytes(folder + QStringLiteral("/plain-file"), "not a folder");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/read-only")));

    // An empty name becomes a null path, which stands for the cancelled dialog from here on.
    const QString path = fileName.isEmpty() ? QString() : folder + u'/' + fileName;
    if (!existing.isNull())
        writeBytes(path, existing);
    // Returns a bool instead of using QVERIFY, which could only leave the lambda, and because one
    // row runs it inside asUnprivilegedUser(). The window is destroyed at the end of the lambda,
    // before the results are checked.
    const auto exportPage = [&] {
        auto window = loadedWindow(body);
        if (!window)
            return false;
        window->txtNote().setEditedText(note);
        m_platform->dialogs().answerSaveFile(path.isEmpty() ? std::nullopt
                                                            : std::optional<QString>(path));
        // With -1 no answer is queued; the count of shown messages further down then proves that
        // no question came up.
        if (answer >= 0)
            m_platform->messageBox().answerNextQuestion(MessageAnswer(answer));
        item(*window, MainMenu::Array::File, 2)->trigger();
        return true;
    };

    if (fileName.startsWith(QLatin1String("read-only"))) {
        // Made as an account the folder's mode stops (root writes into any
        // folder); what it was told stays with it.
        testsupport::giveToUnprivilegedUser(m_dir.path());
        // Read and execute let the owner list and enter the folder, but not create page.txt in it.
        QFile::setPermissions(folder + QStringLiteral("/read-only"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(testsupport::asUnprivilegedUser([&] {
            if (!exportPage())
                return false;
            const auto& shown = m_platform->messageBox().shown();
            return shown.size() == 1 && shown[0].title == QStringLiteral("Velmarin") &&
                   shown[0].text.startsWith(message.arg(path));
        }));
        QVERIFY(!QFile::exists(path));
        // The checks below read this side's message box, which did not see what happened in the
        // other account, so they do not apply to this row.
        return;
    }
    QVERIFY(exportPage());

    const auto& shown = m_platform->messageBox().shown();
    // A question that was answered is itself recorded as shown, so one message is expected here
    // even though the export went well or was declined.
    if (answer >= 0) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(shown[0].icon, MessageIcon::Question);
    } else if (!message.isEmpty()) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
        // Only the start is compared, since the message goes on after the blank line with more
        // than the row states.
        QVERIFY2(shown[0].text.startsWith(message.arg(path)), qPrintable(shown[0].text));
    } else {
        QCOMPARE(shown.size(), 0);
    }

    if (expected.isEmpty()) {
        // A cancelled dialog leaves no path to look for, so the first half covers that row and the
        // second the failed save.
        QVERIFY(path.isEmpty() || !QFile::exists(path));
    } else if (expected == QLatin1String("old")) {
        QCOMPARE(fileBytes(path), existing);
    } else {
        const QByteArray actual = fileBytes(path);
        const QByteArray wanted = fileBytes(golden(expected));
        if (actual != wanted) {
            // The bytes produced are kept outside m_dir, which is deleted at the end, so that they
            // can be compared with the golden file by hand. A failing "with a note" row leaves
            // actual-with-note.txt in the system's temporary folder.
            const QString kept = QDir::temp().filePath(QStringLiteral("actual-") + expected);
            writeBytes(kept, actual);
            QFAIL(qPrintable(QStringLiteral("%1 differs from %2 (kept as %3)")
                                 .arg(path, golden(expected), kept)));
        }
    }
    if (fileName == QLatin1String("page"))
        QVERIFY(!QFile::exists(path + QStringLiteral(".txt")));
}

void OutputMenusTest::export_asksWithTheDialogAndLeavesTheWindowAlone()
{
    auto window = loadedWindow();
    QVERIFY(window);
    const QString caption = window->windowTitle();
    const QString page = window->txtMain().text();
    const QString path = m_dir.filePath(QStringLiteral("twice.txt"));
    // One answer is queued for each of the two exports that follow.
    m_platform->dialogs().answerSaveFile(path);
    m_platform->dialogs().answerSaveFile(path);

    item(*window, MainMenu::Array::File, 2)->trigger();
    const QByteArray first = fileBytes(path);
    item(*window, MainMenu::Array::File, 2)->trigger();

    const platform::SaveFileRequest request = m_platform->dialogs().saveFileRequests().at(0);
    QCOMPARE(request.title, QStringLiteral("Save current page as text"));
    QCOMPARE(request.filter, QStringLiteral("Text File (*.txt)"));
    QCOMPARE(request.initialFolder, QDir::homePath());
    // An export starts with the window's caption and a blank line. The caption is read before the
    // export, so this also ties the file to the page shown at that time.
    QVERIFY(fileBytes(path).startsWith(caption.toLatin1() + "\r\n\r\n"));
    QCOMPARE(fileBytes(path), first);
    // Exporting must not move the reader or change what is displayed, even when done twice.
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->txtMain().text(), page);
}

void OutputMenusTest::print_givesThePageAndCitationWithTheChosenCopies_data()
{
    QTest::addColumn<QVariant>("page"); // of the page's first section
    QTest::addColumn<QString>("citation");
    QTest::newRow("page 3") << QVariant(3) << "Velmarin p.3";
    // A null page number is no error: the citation is printed with nothing after "p.". This
    // differs from having no current section at all, which print_failure_isShownWithTheReason()
    // expects to fail.
    QTest::newRow("a section without a page") << QVariant() << "Velmarin p.";
}

void OutputMenusTest::print_givesThePageAndCitationWithTheChosenCopies()
{
    QFETCH(QVariant, page);
    QFETCH(QString, citation);
    auto window = loadedWindow(defaultBody(), page);
    QVERIFY(window);
    m_platform->dialogs().answerPrinter(PrintChoice{QStringLiteral("desk"), 2, {}});
    // The second dialog is cancelled. It is there to show which number of copies is offered after
    // 2 were chosen, and it must add no job.
    m_platform->dialogs().answerPrinter(std::nullopt);

    item(*window, MainMenu::Array::File, 0)->trigger();
    item(*window, MainMenu::Array::File, 0)->trigger();

    // The dialog offers one copy at first, then the copies last chosen.
    QCOMPARE(m_platform->dialogs().printerRequests(), (QList<int>{1, 2}));
    const auto& jobs = m_platform->doubles.printer().jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].choice.copies, 2);
    QCOMPARE(jobs[0].choice.printerName, QStringLiteral("desk"));
    QCOMPARE(jobs[0].text.sheets.size(), 1);
    const QStringList lines = sheetLines(jobs[0].text.sheets[0]);
    QCOMPARE(lines.first(), FirstLine);
    // The sheet ends with an empty line and then the citation, so the last two lines are checked
    // together.
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"", citation}));
    // No font was stored in the settings, so this is the font used by default.
    QCOMPARE(jobs[0].text.font.family(), QStringLiteral("Arial"));
    QVERIFY(m_platform->messageBox().shown().isEmpty());
}

void OutputMenusTest::print_cancelled_printsAndShowsNothing()
{
    auto window = loadedWindow();
    QVERIFY(window);
    m_platform->dialogs().answerPrinter(std::nullopt);
    item(*window, MainMenu::Array::File, 0)->trigger();
    QCOMPARE(m_platform->dialogs().printerRequests().size(), 1);
    // The dialog was asked once, but no job reached the printer, and cancelling is not reported as
    // an error.
    QVERIFY(m_platform->doubles.printer().jobs().isEmpty());
    QVERIFY(m_platform->messageBox().shown().isEmpty());
}

void OutputMenusTest::print_failure_isShownWithTheReason_data()
{
    QTest::addColumn<bool>("noCurrentRecord");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a printer error") << false << "The printer is out of paper.";
    QTest::newRow("no current record")
        << true << "No section is current, so the page has no page number for its citation.";
}

void OutputMenusTest::print_failure_isShownWithTheReason()
{
    QFETCH(bool, noCurrentRecord);
    QFETCH(QString, reason);

    auto window = loadedWindow();
    QVERIFY(window);
    if (noCurrentRecord) {
        // Stepping on from the last record leaves the record set at its end, with no current
        // section. The page text is still in the window, but the page number for the citation
        // cannot be had. The printer double is not told to fail here, so the message has to come
        // from before the printing.
        platform::RecordSet* records = window->datMain().Recordset();
        records->moveLast();
        records->moveNext();
        QVERIFY(records->eof());
    } else {
        // The double reports this text as its error, and the same text has to turn up at the end
        // of the message.
        m_platform->doubles.printer().failWith(reason);
    }
    m_platform->dialogs().answerPrinter(PrintChoice{});

    item(*window, MainMenu::Array::File, 0)->trigger();

    const auto& shown = m_platform->messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].text, QStringLiteral("The page could not be printed.\r\n\r\n") + reason);
    QCOMPARE(shown[0].buttons, platform::MessageButtons::Ok);
    // A failed attempt must not be recorded as a job, whether it failed at the printer or before
    // it.
    QVERIFY(m_platform->doubles.printer().jobs().isEmpty());
}

void OutputMenusTest::print_longPage_goesOnOnASecondSheet()
{
    // 700 numbered words are too much for one sheet but fit on two. Because each is different, a
    // word lost, repeated or out of place at the change of sheet would show in the comparison.
    QStringList many;
    for (int i = 1; i <= 700; ++i)
        many << QStringLiteral("w%1").arg(i);
    auto window = loadedWindow(many.join(u' '));
    QVERIFY(window);
    m_platform->dialogs().answerPrinter(PrintChoice{});

    item(*window, MainMenu::Array::File, 0)->trigger();

    const auto& jobs = m_platform->doubles.printer().jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].text.sheets.size(), 2);
    QStringList printed;
    for (const platform::PrintedSheet& sheet : jobs[0].text.sheets)
        printed << sheetLines(sheet).join(u' ');
    // Compared word by word because the printer breaks lines where the window does not. The
    // citation must come once, after all of the page's text, and not on each sheet.
    QCOMPARE(words(printed.join(u' ')),
             words(window->txtMain().text() + QStringLiteral(" Velmarin p.3")));
}

void OutputMenusTest::print_intoPdf_holdsTheFirstLineAndTheCitation()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext is missing: tools/setup.sh installs poppler-utils");
    // From here printer() hands out the Qt printer, so a real PDF is made. The dialogs are still
    // the doubles, and the PDF's path is given in the third field of the choice.
    m_platform->realPrinter = true;
    auto window = loadedWindow();
    QVERIFY(window);
    const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
    m_platform->dialogs().answerPrinter(PrintChoice{{}, 1, pdf});

    item(*window, MainMenu::Array::File, 0)->trigger();

    QVERIFY(m_platform->messageBox().shown().isEmpty());
    QProcess process;
    // The "-" makes pdftotext write the text to its standard output instead of a file.
    process.start(pdftotext, {pdf, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(text.startsWith(FirstLine + u'\n'), qPrintable(text));
    // The line breaks on both sides make sure that the citation stands on a line of its own.
    QVERIFY2(text.contains(QLatin1String("\nVelmarin p.3\n")), qPrintable(text));
}

void OutputMenusTest::copy_selection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("copied");

    QTest::newRow("nothing selected") << 0 << 0 << false;
    // One character is refused just like none; the row after it, which selects "th" from "In the",
    // is the shortest selection that is copied.
    QTest::newRow("one character") << 3 << 1 << false;
    QTest::newRow("two characters") << 3 << 2 << true;
    // Starts inside the 38 characters of the first line and ends at 50, so the line break between
    // the two lines has to be copied along.
    QTest::newRow("across a line break") << 30 << 20 << true;
}

void OutputMenusTest::copy_selection()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, copied);

    auto window = loadedWindow();
    QVERIFY(window);
    platform::TestDesktop& desktop = m_platform->desktop();
    // Known text on the clipboard shows whether a refused copy left it alone. Setting it is not
    // counted as a clear: after a copy the count is exactly 1.
    desktop.setClipboardText(QStringLiteral("before"));
    window->txtMain().select(start, length);

    item(*window, MainMenu::Array::Edit, 0)->trigger();

    const auto& shown = m_platform->messageBox().shown();
    if (copied) {
        QVERIFY(shown.isEmpty());
        QCOMPARE(desktop.clipboardClears(), 1);
        QCOMPARE(desktop.clipboardText(), window->txtMain().text().mid(start, length));
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Please highlight some text first"));
        QCOMPARE(shown[0].icon, MessageIcon::Information);
        QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
        QCOMPARE(desktop.clipboardText(), QStringLiteral("before"));
    }
}

void OutputMenusTest::ctrlC_inABox_data()
{
    QTest::addColumn<QString>("box"); // the control with the focus
    QTest::addColumn<bool>("boxSelection");
    // The menu's Copy takes the page box's selection and writes to the platform double; a box
    // copying for itself writes to Qt's clipboard. The test tells the two apart by which clipboard
    // has changed.
    QTest::addColumn<bool>("menuCopies"); // or the box copies its own selection

    QTest::newRow("page box") << "txtMain" << false << true;
    QTest::newRow("note box with a selection") << "txtNote" << true << false;
    QTest::newRow("note box without a selection") << "txtNote" << false << true;
    QTest::newRow("find box with a selection") << "txtFind" << true << false;
    QTest::newRow("find box without a selection") << "txtFind" << false << true;
}

void OutputMenusTest::ctrlC_inABox()
{
    QFETCH(QString, box);
    QFETCH(bool, boxSelection);
    QFETCH(bool, menuCopies);

    auto window = loadedWindow();
    QVERIFY(window);
    // Without an active window setFocus() would not give the box the keyboard focus, and the
    // menu's shortcuts would not fire.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->txtNote().setEditedText(QStringLiteral("My own note"));
    auto* find = window->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    find->setText(QStringLiteral("gate words"));
    // The page has a selection in every row, so that the menu's Copy always has something to take
    // and is never refused.
    window->txtMain().select(7, 5); // "first"
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QWidget* focus = window->findChild<QWidget*>(box);
    focus->setFocus();
    if (boxSelection) {
        if (box == QLatin1String("txtNote"))
            window->txtNote().select(3, 3); // "own"
        else
            find->setSelection(0, 4); // "gate"
    } else if (box == QLatin1String("txtFind")) {
        // Done after setFocus(), since a line edit may select its whole text on gaining the focus,
        // and this row needs none selected.
        find->deselect();
    }
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);

    if (menuCopies) {
        // The key reached the menu: the page's selection is on the double's clipboard and Qt's
        // clipboard is untouched, although another box had the focus.
        QCOMPARE(m_platform->desktop().clipboardText(), QStringLiteral("first"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    } else {
        // The box with a selection kept the key for itself; the menu's Copy, which clears before
        // it writes, did not run.
        QCOMPARE(m_platform->desktop().clipboardClears(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 box == QLatin1String("txtNote") ? QStringLiteral("own") : QStringLiteral("gate"));
    }
    QVERIFY(m_platform->messageBox().shown().isEmpty());
}

void OutputMenusTest::ctrlX_cutsInABoxAndExitsElsewhere_data()
{
    QTest::addColumn<QString>("box"); // the control with the focus
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("after"); // the box's text after Ctrl+X; "" when it exits

    // The first six characters, "My own", are cut from "My own note", so the space before "note"
    // stays. The find box loses the four of "gate" in the same way.
    QTest::newRow("note box") << "txtNote" << false << " note";
    // Nothing can be cut here, yet the key must not fall through to the menu and close the
    // program.
    QTest::newRow("read-only note box") << "txtNote" << true << "My own note";
    QTest::newRow("find box") << "txtFind" << false << " word";
    QTest::newRow("page box") << "txtMain" << true << "";
}

void OutputMenusTest::ctrlX_cutsInABoxAndExitsElsewhere()
{
    QFETCH(QString, box);
    QFETCH(bool, readOnly);
    QFETCH(QString, after);

    auto window = loadedWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->txtNote().setEditedText(QStringLiteral("My own note"));
    // The flag is applied to the note box only; for the page box the column merely states what
    // holds there. It is set after the text has been filled in.
    window->txtNote().setReadOnly(readOnly && box == QLatin1String("txtNote"));
    auto* find = window->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    find->setText(QStringLiteral("gate word"));

    QWidget* focus = window->findChild<QWidget*>(box);
    focus->setFocus();
    if (box == QLatin1String("txtFind"))
        find->setSelection(0, 4);
    else
        qobject_cast<platform::TextBox*>(focus)->select(0, 6);
    QTest::keyClick(focus, Qt::Key_X, Qt::ControlModifier);

    if (after.isEmpty()) {
        // In the page box Ctrl+X is the menu's Exit. The window object is still owned by the test,
        // so it can be asked whether it is visible.
        QVERIFY(!window->isVisible());
        return;
    }
    QVERIFY(window->isVisible());
    // Leaving the program writes the settings, as the exit test shows, so no writes means that no
    // exit was begun.
    QVERIFY(m_platform->settings().writes().isEmpty());
    QCOMPARE(box == QLatin1String("txtFind") ? find->text() : window->txtNote().text(), after);
}

void OutputMenusTest::exit_closesStoringTheNoteAndSettings()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // The note is only typed, not stored, before the exit; closing has to put it into row 1 of the
    // book.
    window->txtNote().setEditedText(QStringLiteral("kept on exit"));
    item(*window, MainMenu::Array::File, 4)->trigger();
    QVERIFY(!window->isVisible());
    QCOMPARE(testsupport::storedNote(m_bookPath, 1), QVariant(QStringLiteral("kept on exit")));
    QVERIFY(!m_platform->settings().writes().isEmpty());
}

void OutputMenusTest::temporaryWindow_opensCentredWithThePageInTheDisplayFont()
{
    // The settings are in place before the window is loaded, so that it starts with this font. The
    // value "-1" stands for true here, as the checks for bold and italic below show.
    m_platform->settings().WriteSetting("morvak", "Settings", "FontName", "Liberation Serif");
    m_platform->settings().WriteSetting("morvak", "Settings", "FontSize", "17");
    m_platform->settings().WriteSetting("morvak", "Settings", "FontBold", "-1");
    m_platform->settings().WriteSetting("morvak", "Settings", "FontItalic", "-1");
    m_platform->settings().WriteSetting("morvak", "Settings", "ForeColor", "255");
    auto window = loadedWindow();
    QVERIFY(window);

    item(*window, MainMenu::Array::View, 0)->trigger();

    auto* temp = window->findChild<output::TemporaryWindow*>(QStringLiteral("frmTempWindow"));
    QVERIFY(temp);
    QVERIFY(temp->isVisible());
    // The reader can go on using the main window while this one is open.
    QVERIFY(!temp->isModal());
    QCOMPARE(temp->windowTitle(), QStringLiteral("Temporary Window"));
    QVERIFY(!(temp->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(temp->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(temp->minimumSize(), temp->maximumSize());
    QCOMPARE(platform::pixelsToTwips(temp->size()), QSize(7905, 5100));
    // Centred on the test desktop's screen of 28800 x 16200 twips, give or
    // take the window frame.
    const QPoint centre = platform::pixelsToTwips(temp->frameGeometry()).center();
    QVERIFY2(qAbs(centre.x() - 14400) < 100 && qAbs(centre.y() - 8100) < 200,
             qPrintable(QStringLiteral("%1, %2").arg(centre.x()).arg(centre.y())));

    platform::TextBox& text = temp->txtTempWindow();
    QCOMPARE(text.text(), window->txtMain().text());
    QCOMPARE(text.font().family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(text.font().pointSize(), 17);
    QVERIFY(text.font().bold());
    QVERIFY(text.font().italic());
    // Colours are not taken over.
    QCOMPARE(text.palette().color(QPalette::Text), temp->palette().color(QPalette::Text));
    QVERIFY(!text.isReadOnly());
    QCOMPARE(text.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const QStringList buttons = {"&Copy", "Select &All", "Cl&ose"};
    // The button indices do not follow the list: (i + 2) % 3 turns 1 into 0 for Copy, 2 into 1 for
    // Select All, and 0 into 2 for Close. Only index 1, Copy, is the default button that Enter
    // presses.
    for (int i : {1, 2, 0}) {
        auto* button = temp->findChild<QPushButton*>(QStringLiteral("cmdTemp(%1)").arg(i));
        QVERIFY(button);
        QCOMPARE(button->text(), buttons[(i + 2) % 3]);
        QCOMPARE(button->isDefault(), i == 1);
    }
}

void OutputMenusTest::temporaryWindow_buttonsEnterAndEsc()
{
    auto window = loadedWindow();
    QVERIFY(window);
    item(*window, MainMenu::Array::View, 0)->trigger();
    // A QPointer turns null when the window is deleted, which is how the test sees that Esc and
    // Close did more than hide it.
    QPointer<output::TemporaryWindow> temp =
        window->findChild<output::TemporaryWindow*>(QStringLiteral("frmTempWindow"));
    QVERIFY(QTest::qWaitForWindowActive(temp));
    // This reference is good only until the window is closed by Esc; the part after that must not
    // use it.
    platform::TextBox& text = temp->txtTempWindow();
    // Captures `temp` by reference, so after the window is opened again it finds the buttons of
    // the new one.
    const auto button = [&](int index) {
        return temp->findChild<QPushButton*>(QStringLiteral("cmdTemp(%1)").arg(index));
    };

    // Enter in the text box presses Copy, which refuses a caret.
    text.setFocus();
    // A caret with no selection, and not at the start, so that a line break wrongly typed by Enter
    // would show up inside the text.
    text.select(2, 0);
    QTest::keyClick(&text, Qt::Key_Return);
    QCOMPARE(m_platform->messageBox().texts(),
             QStringList{QStringLiteral("Please highlight some test first")});
    QCOMPARE(m_platform->messageBox().shown()[0].icon, MessageIcon::Information);
    QCOMPARE(text.text(), window->txtMain().text());

    // Ctrl+Enter makes the line break instead.
    QTest::keyClick(&text, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(text.text(), window->txtMain().text().insert(2, QStringLiteral("\r\n")));

    QTest::mouseClick(button(2), Qt::LeftButton);
    // The click moved the focus to the button; Select All has to give it back, or the Enter that
    // follows would not go through the text box.
    QVERIFY(text.hasFocus());
    QCOMPARE(text.selText(), text.text());
    QTest::keyClick(&text, Qt::Key_Enter);
    QCOMPARE(m_platform->desktop().clipboardText(), text.text());
    // One clear in all: the refused copy before it did not touch the clipboard.
    QCOMPARE(m_platform->desktop().clipboardClears(), 1);

    text.select(0, 2);
    QTest::mouseClick(button(1), Qt::LeftButton);
    QCOMPARE(m_platform->desktop().clipboardText(), text.text().left(2));

    QTest::keyClick(&text, Qt::Key_Escape);
    // Retried because the deletion may happen only when the event loop runs again.
    QTRY_VERIFY(!temp);
    QVERIFY(window->isVisible());

    item(*window, MainMenu::Array::View, 0)->trigger();
    temp = window->findChild<output::TemporaryWindow*>(QStringLiteral("frmTempWindow"));
    QTest::mouseClick(button(0), Qt::LeftButton);
    QTRY_VERIFY(!temp);
    // Still the one message from the first Enter, so neither the later copies nor the two ways of
    // closing showed another.
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
}

void OutputMenusTest::temporaryWindow_editsStayInIt_andASecondOpenReplacesIt()
{
    auto window = loadedWindow();
    QVERIFY(window);
    const QString note = window->txtNote().text();
    item(*window, MainMenu::Array::View, 0)->trigger();
    // Watches the first window, so that it can be seen to go when a second is opened.
    QPointer<output::TemporaryWindow> first =
        window->findChild<output::TemporaryWindow*>(QStringLiteral("frmTempWindow"));
    first->txtTempWindow().setEditedText(QStringLiteral("edited in the window"));
    QCOMPARE(window->txtMain().text().left(FirstLine.size()), FirstLine);
    QCOMPARE(window->txtNote().text(), note);

    // Another page, then the window again: a fresh one on the new page.
    window->datMain().moveNext();
    const QString secondPage = window->txtMain().text();
    QVERIFY(!secondPage.startsWith(FirstLine));
    // A window that is already open keeps its edited text when the reader turns to another page;
    // only opening it anew takes the new page.
    QCOMPARE(first->txtTempWindow().text(), QStringLiteral("edited in the window"));
    // The temporary window was opened last and may be the active one. Ctrl+N is the main window's
    // shortcut, so that window is made active before the key is sent.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(!first);
    const auto windows = window->findChildren<output::TemporaryWindow*>();
    // Exactly one is left, so the second opening replaced the first window and did not add to it.
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows[0]->txtTempWindow().text(), secondPage);

    window->close();
    // Closing stores a changed note. Row 1 still has none, so text edited in the temporary window
    // was not taken for the reader's note.
    QCOMPARE(testsupport::storedNote(m_bookPath, 1), QVariant());
}

void OutputMenusTest::temporaryWindow_emptyPage_selectAllThenCopyIsRefused()
{
    auto window = loadedWindow();
    QVERIFY(window);
    // Empties the page box directly, without a change to the book, as every section in the fixture
    // has text.
    window->txtMain().setText(QString());
    item(*window, MainMenu::Array::View, 0)->trigger();
    auto* temp = window->findChild<output::TemporaryWindow*>(QStringLiteral("frmTempWindow"));
    QCOMPARE(temp->txtTempWindow().text(), QString());

    // The handler is called directly, so this test needs neither an active window nor the focus.
    // Selecting all of an empty text selects nothing, and Copy must then refuse as it does for a
    // caret, without clearing the clipboard.
    temp->cmdTemp_Click(2);
    QCOMPARE(temp->txtTempWindow().selLength(), 0);
    temp->cmdTemp_Click(1);
    QCOMPARE(m_platform->messageBox().texts(),
             QStringList{QStringLiteral("Please highlight some test first")});
    QCOMPARE(m_platform->desktop().clipboardClears(), 0);
}

// A full QApplication is needed here, since the windows are created in this process.
QTEST_MAIN(OutputMenusTest)
#include "outputmenus_test.moc"
