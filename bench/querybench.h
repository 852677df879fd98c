// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class RatioSummary;

// Registers the query and headers-index benchmarks on `book`, named
// "<what>/<label>", each beside its baseline of the same run.
void registerQueryBenchmarks(const QString& label, const QString& book);

// Prints their figures for that label.
void printQueryRatios(const RatioSummary& summary, const QString& label);
