// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class RatioSummary;

// Registers the benchmarks of showing a note of 1 MB in the note box: one
// word without a blank against prose of the same length, the baseline.
void registerNoteBenchmarks();

// Prints their ratio and the time the reader waits for the long word.
void printNoteRatios(const RatioSummary& summary);
