// SPDX-License-Identifier: GPL-3.0-or-later
#include "findbench.h"

#include "ratiosummary.h"

#include "annotations/sectionnotes/notebox.h"
#include "core/usersettings.h"
#include "platform/book/bookdatabase.h"
#include "platform/desktop/doubles/testplatform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"
#include "reading/datacontrol.h"
#include "reading/pagecomposer.h"
#include "reading/pagenavigator.h"
#include "reading/viewflags.h"
#include "search/findtool.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using platform::BookDatabase;
using platform::Criterion;
using platform::RecordSet;

namespace {

// A word that about one section in fifty of the sample book holds, and so
// of the book scaled from it.
const QString Word = QStringLiteral("mapmaker");

std::string name(const char* what, const QString& label)
{
    return std::string(what) + "/" + label.toStdString();
}

// The main window's reading view and find tool over the book, without the
// main window: the page and note boxes, the find box and its buttons, the
// data control with the reposition handling, three sections a page as the
// settings give at first. Message boxes are the recording double, so a walk
// that reaches the end does not wait for the reader.
} // namespace

struct FindBenchmarks::Walk {
    explicit Walk(std::shared_ptr<BookDatabase> book)
    {
        display.ParagraphsPerPage = 3;
        window.resize(1200, 800);
        txtMain.resize(1200, 600);
        window.show();
        datMain.open(std::move(book));
        noteBox.bind();
        datMain.Recordset()->setRepositionHandler([this] { navigator.onReposition(); });
        datMain.Recordset()->refresh();
        txtFind.setText(Word);
    }

    reading::ReadingContext context() { return {platform, display, flags, datMain, window}; }

    platform::TestPlatform platform;
    DisplaySettings display;
    ViewFlags flags;
    QWidget window;
    platform::TextBox txtMain{&window};
    platform::TextBox txtNote{&window};
    QLineEdit txtFind{&window};
    std::array<QRadioButton*, 2> optFind = {new QRadioButton(&window), new QRadioButton(&window)};
    std::array<QPushButton*, 4> cmdFind = {new QPushButton(&window), new QPushButton(&window),
                                           new QPushButton(&window), new QPushButton(&window)};
    reading::DataControl datMain{&window};
    reading::PageComposer composer{context(), txtMain, txtFind};
    reading::PageNavigator navigator{context(), composer};
    annotations::NoteBox noteBox{context(), txtNote};
    search::FindTool* tool = new search::FindTool(context(), txtMain, {txtFind, optFind, cmdFind});
};

namespace {

// The share of the book's sections that hold the word.
double shareHolding(const std::shared_ptr<BookDatabase>& book)
{
    RecordSet set(book);
    const Criterion word = Criterion::bodyContains(Word);
    int holding = 0;
    for (bool found = set.findFirst(word); found; found = set.findNext(word))
        ++holding;
    return set.recordCount() ? double(holding) / set.recordCount() : 0.0;
}

// One step per iteration: a click on "&Next", which selects the next
// occurrence on the page or finds the next section holding the word and
// composes its page. At the end of the book the click that finds nothing
// (both messages, the page composed again) is followed by a move back to
// the first section, so the walk starts over.
void nextWalk(benchmark::State& state, FindBenchmarks::Walk* walk)
{
    RecordSet& records = *walk->datMain.Recordset();
    records.moveFirst();
    const auto& shown = walk->platform.messageBox().shown();
    qint64 ends = 0;
    for (auto _ : state) {
        const qsizetype before = shown.size();
        walk->tool->cmdFind_Click(search::FindTool::Next);
        if (shown.size() != before) {
            ++ends;
            records.moveFirst();
        }
    }
    state.counters["walks"] = double(ends);
}

// The same walk by the record set alone: a find of the next section holding
// the word, with no reposition handling, page or selection around it.
void bareFindWalk(benchmark::State& state, const std::shared_ptr<BookDatabase>& book)
{
    RecordSet records(book);
    const Criterion word = Criterion::bodyContains(Word);
    for (auto _ : state) {
        if (!records.findNext(word))
            records.moveFirst();
    }
}

// What every step that moves the page includes, without the find: one
// section on with the data control's next button, the reposition handling
// composing the new page. From the last section it goes back to the first.
void pageNext(benchmark::State& state, FindBenchmarks::Walk* walk)
{
    RecordSet& records = *walk->datMain.Recordset();
    records.moveFirst();
    const qint64 last = records.database()->index().lastId();
    for (auto _ : state) {
        if (records.id() == last)
            records.moveFirst();
        else
            walk->datMain.moveNext();
    }
}

} // namespace

FindBenchmarks::FindBenchmarks() = default;
FindBenchmarks::~FindBenchmarks() = default;

void FindBenchmarks::registerOn(const QString& label, const QString& path)
{
    auto book = BookDatabase::open(path, nullptr, BookDatabase::OpenMode::ReadOnly);
    if (!book) {
        std::fprintf(stderr, "velmarin_bench: %s does not open as a book\n", qPrintable(path));
        return;
    }
    book->foldedBodies();
    const double share = shareHolding(book);
    std::printf("%s book: \"%s\" is in %.2f %% of the sections (one in %.0f)\n",
                label.toStdString().c_str(), qPrintable(Word), share * 100,
                share > 0 ? 1 / share : 0.0);
    m_walks.push_back(std::make_unique<Walk>(book));
    benchmark::RegisterBenchmark(name("find_next_step", label).c_str(), nextWalk,
                                 m_walks.back().get())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(name("bare_find_next", label).c_str(), bareFindWalk, book)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(name("page_next", label).c_str(), pageNext,
                                 m_walks.back().get())
        ->Unit(benchmark::kMicrosecond);
}

void FindBenchmarks::printRatios(const RatioSummary& summary, const QString& label)
{
    std::printf("%s book:\n", label.toStdString().c_str());
    const auto ratio = [&](const char* text, const char* numerator, const char* denominator) {
        RatioSummary::printRatio(text, summary.values(name(numerator, label)),
                                 summary.values(name(denominator, label)), 0, "us", 1e6);
    };
    ratio("find tool \"Next\" step / bare record-set find", "find_next_step", "bare_find_next");
    ratio("find tool \"Next\" step / paging one section on", "find_next_step", "page_next");
}
