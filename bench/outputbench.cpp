// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputbench.h"

#include "ratiosummary.h"

#include "output/printlayout.h"
#include "output/printtext.h"
#include "platform/files/textfile.h"
#include "platform/book/bookdatabase.h"
#include "platform/desktop/qtservices.h"
#include "reading/pagetext.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Measures printing and exporting on the heaviest page a book can give, each beside a plainer way
// of doing similar work. Registration opens the book, picks the page once and hands its text to
// every benchmark, so the book itself is not needed when they run. After the run the printing
// function looks the figures up by the same "<what>/<label>" names, built by one helper in both
// places.
constexpr std::size_t SectionsPerPage = 10;

std::string name(const char* what, const QString& label)
{
    // With the label "scaled", "print_pdf" becomes "print_pdf/scaled".
    return std::string(what) + "/" + label.toStdString();
}

// The ten consecutive sections with the most text, as the page box shows
// them: bodies a blank line apart, cut at the box's limit.
QString longestPage(const platform::BookDatabase& book)
{
    const std::vector<platform::Section>& sections = book.sections();
    QString longest;
    // The window moves one section at a time: 12 sections give pages starting at 0, 1 and 2. A
    // book of fewer than ten gives an empty page.
    for (std::size_t first = 0; first + SectionsPerPage <= sections.size(); ++first) {
        QString page;
        for (std::size_t i = first; i < first + SectionsPerPage; ++i)
            page += sections[i].body.toString() + QStringLiteral("\r\n\r\n");
        // Lengths are compared before the cut to the box's limit, and of equal pages the first is
        // kept.
        if (page.size() > longest.size())
            longest = page;
    }
    return reading::pageTextForDisplay(longest);
}

void printLayout(benchmark::State& state, const QString& page)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(output::layOutForPrint({page}).sheets.size());
    // Laid out once more after the loop, where the time no longer counts, just to report the
    // number of sheets.
    state.counters["sheets"] = double(output::layOutForPrint({page}).sheets.size());
    state.counters["chars"] = double(page.size());
}

// What Qt's own document printing lays out: the same text in one document
// of the area's width, measured in twips, without paging into sheets.
void documentLayout(benchmark::State& state, const QString& page)
{
    // The image is never drawn on; it only lends its resolution. A twip is 1/1440 inch and an inch
    // 0.0254 m, so 1440 / 0.0254 rounds to 56,693 dots per metre.
    QImage twips(1, 1, QImage::Format_Mono);
    twips.setDotsPerMeterX(qRound(1440 / 0.0254));
    twips.setDotsPerMeterY(qRound(1440 / 0.0254));
    for (auto _ : state) {
        QTextDocument document;
        // Qt's default margin would take width from the text and change where its lines break.
        document.setDocumentMargin(0);
        document.setDefaultFont(output::PrintLayout::font());
        document.documentLayout()->setPaintDevice(&twips);
        document.setPlainText(page);
        document.setTextWidth(output::PrintLayout::TextArea.width());
        // Asking for the size makes the document finish its layout, which is the work to be timed.
        benchmark::DoNotOptimize(document.size().height());
    }
}

void printToPdf(benchmark::State& state, const QString& page)
{
    // The directory and the PDF in it are deleted when the function returns; until then each
    // iteration writes to the same path.
    QTemporaryDir folder;
    platform::QtPrinter printer;
    const platform::PrintChoice choice{{}, 1, folder.filePath(QStringLiteral("page.pdf"))};
    for (auto _ : state) {
        QString error;
        if (!output::PrintText(printer, choice, page, &error))
            state.SkipWithError(qPrintable(error));
    }
}

void exportWrite(benchmark::State& state, const QString& page)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.txt"));
    for (auto _ : state) {
        QString error;
        if (!platform::writeTextFile(path, page, &error))
            state.SkipWithError(qPrintable(error));
    }
}

// Writing the same text as UTF-8 straight into the file.
void plainWrite(benchmark::State& state, const QString& page)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.txt"));
    for (auto _ : state) {
        // The file lives for one iteration, so closing it, which flushes what is buffered, falls
        // within the time.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page.toUtf8()) < 0)
            state.SkipWithError("the file could not be written");
    }
}

} // namespace

void registerOutputBenchmarks(const QString& label, const QString& path)
{
    const auto book =
        platform::BookDatabase::open(path, nullptr, platform::BookDatabase::OpenMode::ReadOnly);
    if (!book) {
        std::fprintf(stderr, "velmarin_bench: %s does not open as a book\n", qPrintable(path));
        // Nothing is registered for this label, so its ratios are later left out, though their
        // heading is still printed.
        return;
    }
    const QString page = longestPage(*book);
    auto add = [&](const char* what, auto function) {
        benchmark::RegisterBenchmark(name(what, label).c_str(), function, page)
            ->Unit(benchmark::kMillisecond);
    };
    add("print_layout", printLayout);
    add("document_layout", documentLayout);
    add("print_pdf", printToPdf);
    add("export_write", exportWrite);
    add("plain_write", plainWrite);
}

// No goals are given here, so the lines show ratios without a verdict.
void printOutputRatios(const RatioSummary& summary, const QString& label)
{
    std::printf("%s book, longest page of ten sections:\n", label.toStdString().c_str());
    summary.printRatio("print layout / Qt document layout", name("print_layout", label),
                       name("document_layout", label));
    summary.printRatio("print into a PDF / Qt document layout", name("print_pdf", label),
                       name("document_layout", label));
    summary.printRatio("export write / plain UTF-8 write", name("export_write", label),
                       name("plain_write", label));
}
