// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/printlayout.h"
#include "output/printtext.h"

#include "platform/desktop/doubles/testprinter.h"
#include "platform/desktop/platform.h"

#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using output::layOutForPrint;
using output::PrintLayout;
using platform::PrintChoice;
using platform::PrintedSheet;
using platform::PrintedText;

namespace {

// Checks the sheets, lines and baselines that layOutForPrint makes of a text, and then what
// output::PrintText passes on to a printer. A printer double shows the job or a scripted failure,
// while the Qt platform writes real PDF files that poppler's pdfinfo and pdftotext read back.
// Positions are in twips, 1440 to the inch: the text area begins at 105, 105 and is 11250 wide and
// 8100 high. A text of 60 numbered lines serves throughout as one that needs exactly two sheets.
const QString Crlf = QStringLiteral("\r\n");

// `count` lines "Line 1" .. "Line <count>", CR LF apart.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    return lines.join(Crlf);
}

// One entry for each printed line, with empty lines kept as empty strings, so that spacing lines
// can be compared too.
QStringList lineTexts(const PrintedSheet& sheet)
{
    QStringList texts;
    for (const platform::PrintedLine& line : sheet.lines)
        texts << line.text;
    return texts;
}

// The words of a text in order, whatever the line breaks and spaces.
QStringList words(const QString& text)
{
    // simplified() turns every run of white space into one space, including the form feeds
    // pdftotext puts between pages, so page ends vanish along with line ends.
    return text.simplified().split(u' ', Qt::SkipEmptyParts);
}

// Joins all lines of all sheets before splitting, so wrapping leaves no trace and only lost,
// repeated or reordered words make a difference.
QStringList printedWords(const PrintedText& printed)
{
    QStringList all;
    for (const PrintedSheet& sheet : printed.sheets)
        all << lineTexts(sheet).join(u' ');
    return words(all.join(u' '));
}

// Runs a poppler tool on a file; its standard output.
QString runTool(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    // The notice is returned as if it were the tool's output, so the checks that print this output
    // on failure also say what has to be installed.
    if (program.isEmpty())
        return QStringLiteral("<%1 is not installed: tools/setup.sh installs poppler-utils>")
            .arg(tool);
    QProcess process;
    process.start(program, arguments);
    // Waits for a minute at most; whatever the tool has written by then is returned.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Takes the number after "Pages:", which is six characters long, so "Pages:   2" gives 2. Without
// such a line, as when pdfinfo is not installed, the result is -1, which matches no expected
// count.
int pdfPages(const QString& pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

class PrintTextTest : public QObject {
    Q_OBJECT

private slots:
    void layout_isTheTextAreaInArialBold();
    void layout_lineBreaks_data();
    void layout_lineBreaks();
    void layout_longLine_wrapsAtWordsWithinTheArea();
    void layout_longText_goesOnOnFurtherSheetsLosingNothing();
    void layout_severalTexts_eachStartsASheet();

    void printText_givesTheChoiceAndTheSheetsToThePrinter();
    void printText_printerFails_givesTheReason();

    void printText_intoPdf_holdsSearchableText();
    void printText_intoPdf_longTextGivesTwoPages();
    void printText_intoPdf_copiesRepeatTheSheets_data();
    void printText_intoPdf_copiesRepeatTheSheets();

private:
    // One folder serves all the tests and is removed with the test object, so each PDF test writes
    // under a file name of its own.
    QTemporaryDir m_dir;
};

void PrintTextTest::layout_isTheTextAreaInArialBold()
{
    const PrintedText printed = layOutForPrint({QStringLiteral("Alpha")});
    QCOMPARE(printed.sheetTwips, QSize(11400, 8775));
    QCOMPARE(printed.font.family(), QStringLiteral("Arial"));
    // 11.25 points are 225 twips, at 20 twips to the point.
    QCOMPARE(printed.font.pointSizeF(), 11.25);
    QVERIFY(printed.font.bold());
    QCOMPARE(printed.sheets.size(), 1);
    const platform::PrintedLine first = printed.sheets[0].lines.at(0);
    QCOMPARE(first.text, QStringLiteral("Alpha"));
    QCOMPARE(first.baselineTwips.x(), 105);
    // The first baseline lies one ascent below the area's top: about 10 of
    // the font's 11.25 points, 200 twips.
    QVERIFY2(first.baselineTwips.y() > 105 + 150 && first.baselineTwips.y() < 105 + 260,
             qPrintable(QString::number(first.baselineTwips.y())));
}

void PrintTextTest::layout_lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF starts a line") << "One\r\nTwo" << QStringList{"One", "Two"};
    QTest::newRow("two CR LF pairs leave one empty line")
        << "Page text\r\n\r\nVelmarin p.7" << QStringList{"Page text", "", "Velmarin p.7"};
    QTest::newRow("a lone LF or CR starts a line too") << "A\nB\rC" << QStringList{"A", "B", "C"};
    // Even an empty text gives a sheet with one line on it, not an empty job.
    QTest::newRow("an empty text is one empty line") << "" << QStringList{""};
    // Tabs become spaces up to the next multiple of eight. "Name" ends at column 4 and gets four
    // spaces; "12345678" already ends at column 8, so its tab goes on to column 16 with eight.
    QTest::newRow("a tab goes on to the next column of eight")
        << "Name\tPage\r\n12345678\tx" << QStringList{"Name    Page", "12345678        x"};
    // An "i" is 62.5 twips wide in the print font: 180 of them are the
    // area's 11250 twips exactly.
    QTest::newRow("a line as wide as the area")
        << QString(180, u'i') << QStringList{QString(180, u'i')};
    // 181 letters would take 11312.5 twips. There is no space to break at, so the line is cut
    // between letters and the last one moves down.
    QTest::newRow("one letter wider")
        << QString(181, u'i') << QStringList{QString(180, u'i'), QStringLiteral("i")};
}

void PrintTextTest::layout_lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    const PrintedText printed = layOutForPrint({text});
    QCOMPARE(printed.sheets.size(), 1);
    QCOMPARE(lineTexts(printed.sheets[0]), lines);
    // Lines follow each other down the sheet at one spacing.
    const QList<platform::PrintedLine>& placed = printed.sheets[0].lines;
    // The first two lines set the spacing that the later ones are held to, so the loop starts at
    // the third line and does nothing for shorter texts.
    for (qsizetype i = 2; i < placed.size(); ++i)
        QCOMPARE(placed[i].baselineTwips.y() - placed[i - 1].baselineTwips.y(),
                 placed[1].baselineTwips.y() - placed[0].baselineTwips.y());
}

void PrintTextTest::layout_longLine_wrapsAtWordsWithinTheArea()
{
    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QStringLiteral("word%1").arg(i);
    const QString text = many.join(u' ');

    const PrintedText printed = layOutForPrint({text});
    const QList<platform::PrintedLine>& lines = printed.sheets.at(0).lines;
    // Makes sure the text really wrapped; on a single line the checks below would prove little.
    QVERIFY(lines.size() > 2);
    // The image only lends its resolution to the metrics. 1440 dots to the inch is 1440 / 0.0254,
    // about 56693 dots to the metre, so widths come out in twips and compare directly with the
    // area's 11250.
    QImage twips(1, 1, QImage::Format_Mono);
    twips.setDotsPerMeterX(qRound(1440 / 0.0254));
    twips.setDotsPerMeterY(qRound(1440 / 0.0254));
    const QFontMetricsF metrics(printed.font, &twips);
    for (const platform::PrintedLine& line : lines) {
        // Trimmed, so that a space left at the point of wrapping does not count towards the width.
        QVERIFY2(metrics.horizontalAdvance(line.text.trimmed()) <= 11250, qPrintable(line.text));
        // Whole words only: every line starts a word and ends one.
        QVERIFY2(line.text.startsWith(QLatin1String("word")), qPrintable(line.text));
    }
    QCOMPARE(printedWords(printed), many);
}

void PrintTextTest::layout_longText_goesOnOnFurtherSheetsLosingNothing()
{
    const QString text = numberedLines(60);
    const PrintedText printed = layOutForPrint({text});

    QCOMPARE(printed.sheets.size(), 2);
    QCOMPARE(printed.sheets[0].lines.first().text, QStringLiteral("Line 1"));
    // A further sheet starts at the same height as the first, not where the previous sheet
    // stopped.
    QCOMPARE(printed.sheets[1].lines.first().baselineTwips,
             printed.sheets[0].lines.first().baselineTwips);
    QCOMPARE(lineTexts(printed.sheets[0]) + lineTexts(printed.sheets[1]), text.split(Crlf));
    // Each sheet is filled down to the area's bottom edge, not beyond.
    const int spacing =
        printed.sheets[0].lines[1].baselineTwips.y() - printed.sheets[0].lines[0].baselineTwips.y();
    const int lastBaseline = printed.sheets[0].lines.last().baselineTwips.y();
    QVERIFY(lastBaseline < 105 + 8100);
    // Fewer than two spacings may be left below the last baseline. With a spacing of 250, for
    // instance, it must lie between 7705 and 8205, so a sheet that breaks off early fails.
    QVERIFY(lastBaseline + spacing > 105 + 8100 - spacing);
}

void PrintTextTest::layout_severalTexts_eachStartsASheet()
{
    const PrintedText printed = layOutForPrint({"First", numberedLines(60), "Last"});
    // One sheet for "First", two for the 60 lines and one for "Last": a text never begins on the
    // sheet where another ended.
    QCOMPARE(printed.sheets.size(), 4);
    QCOMPARE(lineTexts(printed.sheets[0]), QStringList{"First"});
    QCOMPARE(printed.sheets[1].lines.first().text, QStringLiteral("Line 1"));
    QCOMPARE(lineTexts(printed.sheets[3]), QStringList{"Last"});
}

void PrintTextTest::printText_givesTheChoiceAndTheSheetsToThePrinter()
{
    platform::TestPrinter printer;
    const PrintChoice choice{QStringLiteral("desk"), 3, {}};
    const QString text = numberedLines(60);

    QString error;
    QVERIFY(output::PrintText(printer, choice, text, &error));
    QCOMPARE(printer.jobs().size(), 1);
    QCOMPARE(printer.jobs()[0].choice, choice);
    // Compares with a layout made directly from the same text, so what reaches the printer is
    // exactly what the layout tests above examine.
    QCOMPARE(printer.jobs()[0].text.sheets, layOutForPrint({text}).sheets);
}

void PrintTextTest::printText_printerFails_givesTheReason()
{
    platform::TestPrinter printer;
    printer.failWith(QStringLiteral("Out of paper."));
    QString error;
    QVERIFY(!output::PrintText(printer, {}, QStringLiteral("Alpha"), &error));
    QCOMPARE(error, QStringLiteral("Out of paper."));
}

void PrintTextTest::printText_intoPdf_holdsSearchableText()
{
    const std::unique_ptr<platform::Platform> qt = platform::createQtPlatform();
    const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
    const QString text = QStringLiteral("The first line of the page, where the reading begins.\r\n"
                                        "Second line.\r\n\r\nVelmarin p.7");

    QString error;
    // With no printer name and a file path in the choice, the Qt printer writes a PDF to that
    // path.
    QVERIFY2(output::PrintText(qt->printer(), {{}, 1, pdf}, text, &error), qPrintable(error));
    // The "-" makes pdftotext write to standard output, where runTool collects it.
    const QString printed = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(
        printed.contains(QLatin1String("The first line of the page, where the reading begins.")),
        qPrintable(printed));
    QVERIFY2(printed.contains(QLatin1String("Velmarin p.7")), qPrintable(printed));
    QCOMPARE(pdfPages(pdf), 1);
}

void PrintTextTest::printText_intoPdf_longTextGivesTwoPages()
{
    const std::unique_ptr<platform::Platform> qt = platform::createQtPlatform();
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    const QString text = numberedLines(60);

    QString error;
    QVERIFY2(output::PrintText(qt->printer(), {{}, 1, pdf}, text, &error), qPrintable(error));
    QCOMPARE(pdfPages(pdf), 2);
    const QString printed = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Compared word by word, because pdftotext sets its own line ends and page breaks.
    QCOMPARE(words(printed), words(text));
}

void PrintTextTest::printText_intoPdf_copiesRepeatTheSheets_data()
{
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QString>("firstSheets"); // the copies' pages that begin the text

    // Each digit is one page, with 1 for a page that begins the text. Three sets of two sheets run
    // 1, 2, 1, 2, 1, 2, so every other page is a beginning.
    QTest::newRow("collated: whole sets") << true << "101010";
    // The first sheet comes out three times and then the second three times, so the beginnings are
    // the first three pages.
    QTest::newRow("not collated: each sheet repeated") << false << "111000";
}

void PrintTextTest::printText_intoPdf_copiesRepeatTheSheets()
{
    QFETCH(bool, collate);
    QFETCH(QString, firstSheets);

    const std::unique_ptr<platform::Platform> qt = platform::createQtPlatform();
    const QString pdf = m_dir.filePath(QStringLiteral("copies.pdf"));
    PrintChoice choice{{}, 3, pdf};
    choice.collate = collate;

    QString error;
    QVERIFY2(output::PrintText(qt->printer(), choice, numberedLines(60), &error),
             qPrintable(error));
    // Two sheets in three copies; the copies are real pages of the file, not a number left for a
    // viewer to act on.
    QCOMPARE(pdfPages(pdf), 6);
    const QString printed = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // pdftotext ends every page with a form feed, so splitting leaves an empty piece after the
    // sixth page, which mid() drops.
    const QStringList pages = printed.split(u'\f').mid(0, 6);
    QString starts;
    for (const QString& page : pages)
        starts += page.startsWith(QLatin1String("Line 1\n")) ? u'1' : u'0';
    QCOMPARE(starts, firstSheets);
}

QTEST_MAIN(PrintTextTest)
#include "printtext_test.moc"
