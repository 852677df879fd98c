// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

class RatioSummary;

// A book the program is launched on, named by its label; the minimal
// reader is launched on it too unless it is there only for the find.
struct LaunchBook {
    QString label;
    QString path;
    bool besideReader = true;
    // Launched once more to find with the program's find tool as soon as
    // the window shows, as a reader types the text at once.
    bool findAtOnce = false;
};

// Launches in a fresh process each: a bare Qt window (also one showing a
// line of text), and on each book a minimal Qt reader showing the first
// page and the program, to its first painted page; on the sample book, the
// program also as linked with -z now (velmarin_bench_bindnow), against this
// lazily bound bench.
// A launch of the program then finds AbsentText (on the late-hit book, a
// copy of the scaled one, only 99 % of the way in), notes
// its peak memory and closes, so the first find of a run, the memory and
// the time from close to the end of the process are measured as the reader
// meets them. The probe's find starts once the first page is painted; the
// find at once goes through the find tool, as a reader's does, and waits
// for whatever of the book's read it needs. The launches take turns, one of each per round, so that a
// machine busier for a while weighs on the baselines as much as on the
// program.
void registerLaunchBenchmarks(const std::vector<LaunchBook>& books, const QString& folder,
                              int rounds);
void printLaunchRatios(const RatioSummary& summary, double scaledTextBytes);

// The child side: velmarin_bench --child bare|text|reader|app <spawn time in ns>.
bool isLaunchChild(int argc, char** argv);
int runLaunchChild(int argc, char** argv);
