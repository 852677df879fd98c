// SPDX-License-Identifier: GPL-3.0-or-later
#include "querybench.h"

#include "ratiosummary.h"

#include "annotations/sectionnotes/notebox.h"
#include "core/usersettings.h"
#include "platform/book/bookdatabase.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"
#include "platform/book/textmatch.h"
#include "reading/datacontrol.h"
#include "reading/pagecomposer.h"
#include "reading/pagenavigator.h"
#include "reading/viewflags.h"
#include "search/headersindex.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The texts of the engine's seven-text query ("query_seven"), each scanned
// for on its own here.
const QStringList SevenTexts = {"grace", "mercy", "light", "unity", "fasting", "prayer", "zephyr"};

std::string name(const char* what, const QString& label)
{
    return std::string(what) + "/" + label.toStdString();
}

// The reading view of the main window over one book, without the window:
// what the headers index and the page composition work on, with the note box
// that shows each section's note as the index walks past it. The platform is
// the recording double, so nothing waits for the reader.
struct BenchView {
    explicit BenchView(const QString& path)
    {
        display.ParagraphsPerPage = 3;
        auto db = platform::BookDatabase::open(path, nullptr, platform::BookDatabase::OpenMode::ReadOnly);
        if (!db)
            return;
        datMain.open(std::move(db));
        noteBox.bind();
        datMain.Recordset()->setRepositionHandler([this] { navigator.onReposition(); });
        datMain.Recordset()->refresh();
    }

    reading::ReadingContext context() { return {platform, display, flags, datMain, window}; }
    platform::RecordSet* records() { return datMain.Recordset(); }

    platform::TestPlatform platform;
    DisplaySettings display;
    ViewFlags flags;
    QWidget window;
    platform::TextBox txtMain{&window};
    platform::TextBox txtNote{&window};
    QLineEdit txtFind{&window};
    reading::DataControl datMain{&window};
    reading::PageComposer composer{context(), txtMain, txtFind};
    reading::PageNavigator navigator{context(), composer};
    annotations::NoteBox noteBox{context(), txtNote};
};

// Seven separate contains-scans of the whole book, one per text: what the
// seven-text query would cost if it tested each text on its own.
void sevenScans(benchmark::State& state, const std::shared_ptr<platform::BookDatabase>& db)
{
    std::vector<platform::TextMatcher> matchers;
    for (const QString& text : SevenTexts)
        matchers.emplace_back(text);
    const platform::FoldedBodies& folded = db->foldedBodies();
    const std::size_t count = db->sectionCount();
    for (auto _ : state) {
        int found = 0;
        for (const platform::TextMatcher& matcher : matchers)
            for (std::size_t i = 0; i < count; ++i)
                found += matcher.containedInFoldedUtf8(folded.body(i));
        benchmark::DoNotOptimize(found);
    }
}

void fillHeadersIndex(benchmark::State& state, const std::shared_ptr<BenchView>& view)
{
    // From the book's first page, as the reader meets the index first.
    view->records()->moveFirst();
    for (auto _ : state) {
        search::HeadersIndex index(view->context());
        if (index.HeaderIDs().size() != std::size_t(search::HeadersIndex::MaxLines))
            state.SkipWithError("the index did not fill 500 lines");
    }
}

void composePage(benchmark::State& state, const std::shared_ptr<BenchView>& view)
{
    view->records()->moveFirst();
    for (auto _ : state)
        view->composer.WriteTextToScreen();
}

} // namespace

void registerQueryBenchmarks(const QString& label, const QString& path)
{
    const auto view = std::make_shared<BenchView>(path);
    if (!view->records()) {
        std::fprintf(stderr, "velmarin_bench: %s does not open as a book\n", qPrintable(path));
        return;
    }
    const std::shared_ptr<platform::BookDatabase> db = view->records()->database();
    db->foldedBodies();
    auto add = [&](const char* what, auto function, const auto& argument) {
        benchmark::RegisterBenchmark(name(what, label).c_str(), function, argument)
            ->Unit(benchmark::kMillisecond);
    };
    add("scan_seven_separately", sevenScans, db);
    if (int(db->sectionCount()) >= search::HeadersIndex::MaxLines) {
        add("headers_index_fill", fillHeadersIndex, view);
        add("compose_page", composePage, view);
    }
}

void printQueryRatios(const RatioSummary& summary, const QString& label)
{
    const std::string l = label.toStdString();
    std::printf("%s book, query and headers index:\n", l.c_str());
    summary.printRatio("seven-text query / seven contains-scans", name("query_seven", label),
                       name("scan_seven_separately", label));
    summary.printRatio("filling the 500-line index / one composed page",
                       name("headers_index_fill", label), name("compose_page", label));
}
