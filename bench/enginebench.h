// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class RatioSummary;

// The text that the benchmarks look for: plausible prose that the sample
// book never holds, so a find scans it all.
inline constexpr const char* AbsentText = "mercy of the zephyr";

// Registers the book engine's benchmarks on `book`, named "<what>/<label>",
// each beside its baselines of the same run; the bodies are written to a
// text file in `folder` for grep. Returns what the benchmarks share, to be
// kept until they have run (null when the book does not open).
std::shared_ptr<void> registerEngineBenchmarks(const QString& label, const QString& book,
                                               const QString& folder, int repetitions);

// Prints the ratios of the engine's benchmarks for that label.
void printEngineRatios(const RatioSummary& summary, const QString& label);

// grep -F -i -c for AbsentText in `file`, in a new process; false when grep
// did not run.
bool runGrep(const QByteArray& file);
