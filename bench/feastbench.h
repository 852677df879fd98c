// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class RatioSummary;

// Registers the feast wizard's theme query with the filling of its selection
// list on `book`, named "<what>/<label>", beside a naive scan of the same run.
void registerFeastBenchmarks(const QString& label, const QString& book);

// Prints the ratio of the theme query to its baseline for that label.
void printFeastRatios(const RatioSummary& summary, const QString& label);
