// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class RatioSummary;

// Registers the benchmarks of what printing and exporting a page costs, on
// the longest page of ten sections of `book`, named "<what>/<label>", each
// beside its baseline of the same run.
void registerOutputBenchmarks(const QString& label, const QString& book);

// Prints the ratios of the output benchmarks for that label.
void printOutputRatios(const RatioSummary& summary, const QString& label);
