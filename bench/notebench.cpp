// SPDX-License-Identifier: GPL-3.0-or-later
#include "notebench.h"

#include "ratiosummary.h"

#include "platform/desktop/textbox.h"

#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Counted in QChars and shared by both notes, so the two runs differ in where a line may break,
// not in the amount of text.
constexpr qsizetype NoteSize = 1000000;

QString repeatedTo(const QString& piece)
{
    // The extra copy makes up for the remainder of the division: 7 letters go 142,857 times into
    // 1,000,000, so 142,858 copies give 1,000,006, cut back to 1,000,000. An empty piece would
    // divide by zero.
    return piece.repeated(NoteSize / piece.size() + 1).left(NoteSize);
}

// Shows the note in a note box of the window's size and paints it once, as
// the reader first sees it, then scrolls to its middle.
void showNote(benchmark::State& state, const QString& note)
{
    platform::TextBox box;
    box.resize(1200, 150);
    box.show();
    for (auto _ : state) {
        box.setText(note);
        // repaint() paints before it returns; update() would only queue a paint that this loop
        // never gets to.
        box.viewport()->repaint();
        box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum() / 2);
        box.viewport()->repaint();
        state.PauseTiming();
        // Emptied off the clock, so that dropping the old text is not timed.
        box.setText(QString());
        state.ResumeTiming();
    }
}

} // namespace

void registerNoteBenchmarks()
{
    benchmark::RegisterBenchmark("note_show/one_word", showNote, repeatedTo(QStringLiteral("morning")))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("note_show/prose", showNote,
                                 repeatedTo(QStringLiteral("Psalm of the morning, ")))
        ->Unit(benchmark::kMillisecond);
}

void printNoteRatios(const RatioSummary& summary)
{
    std::printf("a note of 1 MB in the note box, shown, painted and scrolled:\n");
    // These names must match the registered ones.
    summary.printRatio("one word without a blank / prose", "note_show/one_word", "note_show/prose");
    summary.printMilliseconds("one word without a blank", "note_show/one_word", 1000);
}
