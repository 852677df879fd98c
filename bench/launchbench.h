#pragma once

#include <QString>

class RatioSummary;

// Launches in a fresh process each: a bare Qt window (also one showing a
// line of text), and the program on a book, to its first painted page. A launch of the program then finds a
// text that is not in the book, notes its peak memory and closes, so the
// first find of a run, the memory and the time from close to the end of
// the process are measured as the reader meets them.
void registerLaunchBenchmarks(const QString& label, const QString& book, const QString& folder,
                              int repetitions);
void registerBareWindowBenchmark(int repetitions);
void printLaunchRatios(const RatioSummary& summary, double scaledTextBytes);

// The child side: velmarin_bench --child bare|text|app <spawn time in ns>.
bool isLaunchChild(int argc, char** argv);
int runLaunchChild(int argc, char** argv);
