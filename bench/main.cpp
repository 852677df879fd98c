// velmarin_bench [--book PATH] [--scaled PATH] [benchmark options]
// Measures what the reader waits for on the sample book and on the book
// scaled a hundredfold, each beside a baseline of the same run, and prints
// the ratios at the end.

#include "benchbooks.h"
#include "enginebench.h"
#include "feastbench.h"
#include "outputbench.h"
#include "ratiosummary.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // The print layout needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchBooks books(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    const QString sample = books.sampleBook();
    const QString scaled = books.scaledBook();
    if (sample.isEmpty() || scaled.isEmpty())
        return 1;
    registerEngineBenchmarks(QStringLiteral("sample"), sample);
    registerEngineBenchmarks(QStringLiteral("scaled"), scaled);
    registerOutputBenchmarks(QStringLiteral("sample"), sample);
    registerFeastBenchmarks(QStringLiteral("sample"), sample);
    registerFeastBenchmarks(QStringLiteral("scaled"), scaled);

    RatioSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::printf("\nRatios (each beside its baseline of this run):\n");
    printEngineRatios(summary, QStringLiteral("sample"));
    printEngineRatios(summary, QStringLiteral("scaled"));
    printOutputRatios(summary, QStringLiteral("sample"));
    printFeastRatios(summary, QStringLiteral("sample"));
    printFeastRatios(summary, QStringLiteral("scaled"));
    printOpenGoal(summary, QStringLiteral("sample"), 50);
    benchmark::Shutdown();
    return 0;
}
