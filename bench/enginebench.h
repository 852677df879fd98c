#pragma once

#include <QString>

class RatioSummary;

// Registers the book engine's benchmarks on `book`, named "<what>/<label>",
// each beside its baselines of the same run.
void registerEngineBenchmarks(const QString& label, const QString& book);

// Prints the ratios of the engine's benchmarks for that label.
void printEngineRatios(const RatioSummary& summary, const QString& label);
// Prints the time to open that book against the time the reader may wait.
void printOpenGoal(const RatioSummary& summary, const QString& label, double limitMs);
