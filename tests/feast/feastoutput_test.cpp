// SPDX-License-Identifier: GPL-3.0-or-later
#include "feastview.h"

#include "platform/desktop/platform.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

using feast::FeastWizard;
using platform::MessageAnswer;
using platform::MessageIcon;

namespace {

// Two sections on "hope": the first with a title and a line break, the
// second without a title and with `secondStart` as its first word; and one
// without the theme.
QList<testsupport::Row> outputRows(const QString& secondStart)
{
    return {
        {1,
         QStringLiteral("Blessed is the spot of hope.\r\nAnd the house."),
         12,
         QStringLiteral(" The Open Hand "),
         {}},
        {2, secondStart + QStringLiteral(" of the heart, hope."), 30, {}, {}},
        {3, QStringLiteral("Nothing to find."), 31, QStringLiteral("Part"), {}},
    };
}

// An unreadable file gives a marker instead of an empty array, so a missing file can't pass for
// one that was written empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Opening with WriteOnly truncates an older file, and the destructor flushes and closes it on
    // return, so the bytes are on disk before the wizard looks at the path.
    QFile file(path);
    // A failing check here returns from this helper alone. The calling test is marked as failed
    // but runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Output of a program; the poppler tools are in tools/setup.sh.
QString runTool(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    // The text returned for a missing tool holds none of the strings a test looks for, so the test
    // fails and QVERIFY2 prints the cause.
    if (program.isEmpty())
        return QStringLiteral("<%1 is not installed>").arg(tool);
    QProcess process;
    process.start(program, arguments);
    // Waits at most 60000 ms, one minute. Standard output is read once the program has ended.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The doubles for everything but the printer, which is the real one.
class RealPrinterPlatform final : public platform::Platform {
public:
    platform::MessageBox& messageBox() override { return doubles.messageBox(); }
    platform::TestDialogs& dialogs() override { return doubles.dialogs(); }
    platform::Printer& printer() override { return real->printer(); }
    platform::Desktop& desktop() override { return doubles.desktop(); }
    platform::SettingsStore& settings() override { return doubles.settings(); }
    const platform::Locations& locations() const override { return doubles.locations(); }

    // Public because a test reaches through it for calls on the doubles themselves, such as
    // setToday() and texts().
    platform::TestPlatform doubles;
    std::unique_ptr<platform::Platform> real = platform::createQtPlatform();
};

} // namespace

// Tests start from the view that init() builds, reach step 5 through atOutput(), queue the answers
// for the dialog and the message box, and then click cmdOutput(1) to save or cmdOutput(0) to
// print. The answers have to be queued before the click, because the dialog asks for them while
// the click is handled. What was shown, saved or printed is then read back from the doubles and
// the temporary folder.
class FeastOutputTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Runs after each test and each data row. Destroying the view also removes its temporary
    // folder with the book and the files saved there.
    void cleanup() { m_view.reset(); }

    void save_writesTheDocument_data();
    void save_writesTheDocument();
    void save_cancelOrNo_writesNothingAndStaysAtStep5_data();
    void save_cancelOrNo_writesNothingAndStaysAtStep5();
    void save_yesReplacesTheFile();
    void save_unwritableFolder_isReportedWithoutDone();
    void print_eachReadingOnItsOwnSheetWithTheCopies();
    void print_longReading_goesOnOnFurtherSheets();
    void print_cancelPrintsNothing_failureIsReported();
    void print_intoPdf_holdsEachCitation();

private:
    // The wizard for "Tarn" on Splendor at step 5, both "hope" readings
    // chosen.
    FeastWizard* atOutput(feast::FeastContext context);
    FeastWizard* atOutput() { return atOutput(m_view->context()); }
    // These paths share the folder with the book that open() writes, which matters where a test
    // counts the files.
    QString path(const QString& name) const { return m_view->dir.filePath(name); }

    std::unique_ptr<FeastView> m_view;
};

void FeastOutputTest::init()
{
    m_view = std::make_unique<FeastView>();
    m_view->CommunityName = QStringLiteral("Tarn");
    // A fixed date keeps the run independent of the real calendar. The heading checks expect
    // Splendor (March 21), the feast the wizard stands on at this date when no other is picked.
    m_view->platform.desktop().setToday(QDate(2027, 3, 10));
    // "É" exists in Windows-1252, so tests that keep this book can compare with the cp1252 golden
    // file.
    QVERIFY(m_view->open(outputRows(QStringLiteral("Élan"))));
}

// Walks the whole wizard: runTheme() goes to step 4, types the theme and clicks Next, which opens
// the selection window; two lines are ticked and "&Ok" leads to step 5. Returns null if it ends
// anywhere else, so callers check the result before using it.
FeastWizard* FeastOutputTest::atOutput(feast::FeastContext context)
{
    FeastWizard* wizard = feast::showFeastWizard(context);
    runTheme(wizard, QStringLiteral("hope"));
    // Without a window selectionList() gives null, which tickLines() would dereference.
    if (!wizard->selectWindow())
        return nullptr;
    tickLines(selectionList(wizard), {0, 1});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    return wizard->StepNumber() == 5 ? wizard : nullptr;
}

void FeastOutputTest::save_writesTheDocument_data()
{
    QTest::addColumn<QString>("secondStart");
    QTest::addColumn<QString>("golden");
    QTest::newRow("Windows-1252") << "Élan"
                                  << "two_readings_cp1252.txt";
    // A letter Windows-1252 lacks: the whole file is UTF-8.
    QTest::newRow("UTF-8") << "Ōm"
                           << "two_readings_utf8.txt";
}

void FeastOutputTest::save_writesTheDocument()
{
    QFETCH(QString, secondStart);
    QFETCH(QString, golden);
    // Replaces the book from init() at the same path. This comes before atOutput(), so that the
    // query already runs on the text with this row's first word.
    QVERIFY(m_view->open(outputRows(secondStart)));
    // A QPointer turns null when the wizard is destroyed, which the last check of this test waits
    // for.
    QPointer<FeastWizard> wizard = atOutput();
    QVERIFY(wizard);

    // No extension is added to the name given.
    const QString chosen = path(QStringLiteral("feast"));
    m_view->platform.dialogs().answerSaveFile(chosen);
    clickButton(wizard, QStringLiteral("cmdOutput(1)"));

    const auto& requests = m_view->platform.dialogs().saveFileRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].title, QStringLiteral("Save Feast Writings"));
    QCOMPARE(requests[0].filter, QStringLiteral("Text File (*.txt)"));
    // Comparing raw bytes covers the encoding and the line ends as well as the words.
    QCOMPARE(fileBytes(chosen), fileBytes(QStringLiteral(FEAST_GOLDEN_DIR "/") + golden));
    QVERIFY(!QFile::exists(chosen + QStringLiteral(".txt")));

    const auto& shown = m_view->platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].icon, MessageIcon::Information);
    QCOMPARE(shown[0].text,
             QStringLiteral("Done. Now exit this program and go to your copy of Microsoft Word, or "
                            "Lotus Word Pro, or WordPerfect etc. and load the file: \r\n\r\n") +
                 chosen + QStringLiteral(" to edit it."));
    // A saved document ends the wizard.
    QTRY_VERIFY(!wizard);
}

void FeastOutputTest::save_cancelOrNo_writesNothingAndStaysAtStep5_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("dialog cancelled") << true;
    QTest::newRow("no to overwriting") << false;
}

// The two rows stop at different points: a cancelled dialog gives no path, so no question follows,
// while the other row names an existing file and declines to replace it. Both must leave the
// folder, the step and the readings as they were.
void FeastOutputTest::save_cancelOrNo_writesNothingAndStaysAtStep5()
{
    QFETCH(bool, cancel);
    FeastWizard* wizard = atOutput();
    QVERIFY(wizard);
    const QStringList readings = wizard->FeastWritings();
    const QString existing = path(QStringLiteral("old.txt"));
    // Written in both rows, so that the count of two files below holds for either.
    writeBytes(existing, "the reader's own file");
    if (cancel) {
        m_view->platform.dialogs().answerSaveFile(std::nullopt);
    } else {
        m_view->platform.dialogs().answerSaveFile(existing);
        m_view->platform.messageBox().answerNextQuestion(MessageAnswer::No);
    }
    clickButton(wizard, QStringLiteral("cmdOutput(1)"));

    QCOMPARE(m_view->messages(),
             cancel ? QStringList() : QStringList{QStringLiteral("File Exists. Overwrite it?")});
    QCOMPARE(fileBytes(existing), QByteArray("the reader's own file"));
    QCOMPARE(QDir(m_view->dir.path()).entryList(QDir::Files).size(), 2); // the book and that file
    QVERIFY(wizard->isVisible());
    QCOMPARE(wizard->StepNumber(), 5);
    QCOMPARE(wizard->FeastWritings(), readings);
}

void FeastOutputTest::save_yesReplacesTheFile()
{
    FeastWizard* wizard = atOutput();
    QVERIFY(wizard);
    const QString existing = path(QStringLiteral("old.txt"));
    // 5000 bytes are far more than two short readings need, so a save that overwrote the start
    // without truncating would leave a tail of "x" and fail the comparison.
    writeBytes(existing, QByteArray(5000, 'x'));
    m_view->platform.dialogs().answerSaveFile(existing);
    m_view->platform.messageBox().answerNextQuestion(MessageAnswer::Yes);
    clickButton(wizard, QStringLiteral("cmdOutput(1)"));
    QCOMPARE(fileBytes(existing),
             fileBytes(QStringLiteral(FEAST_GOLDEN_DIR "/two_readings_cp1252.txt")));
    // The overwrite question comes first, then the closing message at index 1.
    QCOMPARE(m_view->messages().size(), 2);
    QVERIFY(m_view->messages()[1].startsWith(QStringLiteral("Done.")));
}

void FeastOutputTest::save_unwritableFolder_isReportedWithoutDone()
{
    FeastWizard* wizard = atOutput();
    QVERIFY(wizard);
    // A folder that is a file: no one can write under it, not even root.
    writeBytes(path(QStringLiteral("notafolder")), "x");
    const QString chosen = path(QStringLiteral("notafolder/feast.txt"));
    m_view->platform.dialogs().answerSaveFile(chosen);
    clickButton(wizard, QStringLiteral("cmdOutput(1)"));

    const auto& shown = m_view->platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    // The wording of the error is left open, but it has to name the path that failed.
    QVERIFY2(shown[0].text.contains(chosen), qPrintable(shown[0].text));
    QVERIFY(!shown[0].text.contains(QStringLiteral("Done.")));
    QVERIFY(!QFile::exists(chosen));
    // Unlike a successful save, a failed one keeps the wizard open with its readings, so another
    // place can be chosen.
    QVERIFY(wizard->isVisible());
    QCOMPARE(wizard->StepNumber(), 5);
}

void FeastOutputTest::print_eachReadingOnItsOwnSheetWithTheCopies()
{
    FeastWizard* wizard = atOutput();
    QVERIFY(wizard);
    // The third member is the path of a PDF; empty here, as the job goes to a named printer.
    m_view->platform.dialogs().answerPrinter(
        platform::PrintChoice{QStringLiteral("office"), 2, {}});
    clickButton(wizard, QStringLiteral("cmdOutput(0)"));

    const auto& jobs = m_view->platform.printer().jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].choice.printerName, QStringLiteral("office"));
    QCOMPARE(jobs[0].choice.copies, 2);
    const auto& sheets = jobs[0].text.sheets;
    // Two sheets times two copies make 4. The copies travel as a number in the choice; the sheets
    // themselves are not repeated in the job.
    QCOMPARE(sheets.size() * jobs[0].choice.copies, 4);
    for (int i = 0; i < 2; ++i) {
        const auto& lines = sheets[i].lines;
        QCOMPARE(lines.first().text, QStringLiteral("Tarn  -  The Feast of Splendor (March 21)"));
        QCOMPARE(lines.last().text,
                 i == 0 ? QStringLiteral("Velmarin p.12") : QStringLiteral("Velmarin p.30"));
    }
    // The wizard stays, so that the readings can be saved as well; the
    // dialog offers the copies chosen last.
    QCOMPARE(wizard->StepNumber(), 5);
    QVERIFY(wizard->isVisible());
    QVERIFY(m_view->messages().isEmpty());
    // The second click is there for the number the dialog opens with: 1 the first time, then 2, as
    // chosen before.
    clickButton(wizard, QStringLiteral("cmdOutput(0)"));
    QCOMPARE(m_view->platform.dialogs().printerRequests(), (QList<int>{1, 2}));
}

void FeastOutputTest::print_longReading_goesOnOnFurtherSheets()
{
    QString longText;
    for (int line = 1; line <= 120; ++line)
        longText += QStringLiteral("Line %1 of a long reading on hope.\r\n").arg(line);
    QVERIFY(
        m_view->open({{1, longText + QStringLiteral("The end."), 40, QStringLiteral("Long"), {}},
                      {2, QStringLiteral("Short hope."), 41, QStringLiteral("Short"), {}}}));
    FeastWizard* wizard = atOutput();
    QVERIFY(wizard);
    m_view->platform.dialogs().answerPrinter(platform::PrintChoice{{}, 1, {}});
    clickButton(wizard, QStringLiteral("cmdOutput(0)"));

    const auto& sheets = m_view->platform.printer().jobs().at(0).text.sheets;
    // The long reading takes at least two sheets and the short one its own. The exact number is
    // left open.
    QVERIFY(sheets.size() >= 3);
    QStringList printed;
    for (const auto& sheet : sheets)
        for (const auto& line : sheet.lines)
            printed.append(line.text);
    QVERIFY(printed.contains(QStringLiteral("Line 120 of a long reading on hope.")));
    // The short reading fills the last sheet, so the one before it is where the long reading ends,
    // and its citation must stand there.
    QCOMPARE(sheets[sheets.size() - 2].lines.last().text, QStringLiteral("Velmarin p.40"));
    QCOMPARE(sheets.last().lines.first().text,
             QStringLiteral("Tarn  -  The Feast of Splendor (March 21)"));
}

void FeastOutputTest::print_cancelPrintsNothing_failureIsReported()
{
    FeastWizard* wizard = atOutput();
    QVERIFY(wizard);
    m_view->platform.dialogs().answerPrinter(std::nullopt);
    clickButton(wizard, QStringLiteral("cmdOutput(0)"));
    QVERIFY(m_view->platform.printer().jobs().isEmpty());
    QVERIFY(m_view->messages().isEmpty());

    // The wizard is still at step 5 after the cancelled dialog, so the same one serves for the
    // failing printer.
    m_view->platform.printer().failWith(QStringLiteral("Out of paper."));
    m_view->platform.dialogs().answerPrinter(platform::PrintChoice{});
    clickButton(wizard, QStringLiteral("cmdOutput(0)"));
    const auto& shown = m_view->platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    // The printer's own error text is passed on after a blank line.
    QCOMPARE(shown[0].text,
             QStringLiteral("The readings could not be printed.\r\n\r\nOut of paper."));
    QCOMPARE(wizard->StepNumber(), 5);
}

void FeastOutputTest::print_intoPdf_holdsEachCitation()
{
    RealPrinterPlatform mixed;
    // This platform has its own desktop double, so the date set in init() does not reach it.
    mixed.doubles.desktop().setToday(QDate(2027, 3, 10));
    FeastWizard* wizard =
        atOutput({mixed, m_view->CommunityName, m_view->feasts, m_view->book, m_view->window});
    QVERIFY(wizard);
    const QString pdf = path(QStringLiteral("feast.pdf"));
    // With a PDF path in the choice, the real printer writes a file that can be read back.
    mixed.dialogs().answerPrinter(platform::PrintChoice{{}, 1, pdf});
    clickButton(wizard, QStringLiteral("cmdOutput(0)"));
    QVERIFY(mixed.doubles.messageBox().texts().isEmpty());

    // The "-" sends the text to standard output, where runTool() reads it. pdftotext ends each
    // page with a form feed, so the count of two below stands for two pages.
    const QString printed = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(printed.contains(QLatin1String("Velmarin p.12")), qPrintable(printed));
    QVERIFY2(printed.contains(QLatin1String("Velmarin p.30")), qPrintable(printed));
    QVERIFY2(printed.contains(QLatin1String("Blessed is the spot of hope.")), qPrintable(printed));
    // Each reading on a page of its own.
    QCOMPARE(printed.count(u'\f'), 2);
}

QTEST_MAIN(FeastOutputTest)
#include "feastoutput_test.moc"
