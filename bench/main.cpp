// velmarin_bench [--book PATH] [--scaled PATH] [benchmark options]
// Measures what the reader waits for on the sample book and on the book
// scaled a hundredfold, each beside a baseline of the same run, and prints
// the ratios at the end, each as the median with the least and the most of
// its repetitions. The launches run the program in fresh processes on the
// platform that QT_QPA_PLATFORM names (a real X display when it is unset).

#include "benchbooks.h"
#include "enginebench.h"
#include "launchbench.h"
#include "ratiosummary.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr int Repetitions = 5;
}

int main(int argc, char** argv)
{
    if (isLaunchChild(argc, argv))
        return runLaunchChild(argc, argv);

    QCoreApplication app(argc, argv);
    BenchBooks books(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    const QString sample = books.sampleBook();
    const QString scaled = books.scaledBook();
    QTemporaryDir folder;
    if (sample.isEmpty() || scaled.isEmpty() || !folder.isValid())
        return 1;
    const auto sampleBook =
        registerEngineBenchmarks(QStringLiteral("sample"), sample, folder.path(), Repetitions);
    const auto scaledBook =
        registerEngineBenchmarks(QStringLiteral("scaled"), scaled, folder.path(), Repetitions);
    registerBareWindowBenchmark(Repetitions);
    registerLaunchBenchmarks(QStringLiteral("sample"), sample, folder.path(), Repetitions);
    registerLaunchBenchmarks(QStringLiteral("scaled"), scaled, folder.path(), Repetitions);

    RatioSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::printf("\nRatios (each beside its baseline of this run; min and max over the "
                "repetitions):\n");
    printEngineRatios(summary, QStringLiteral("sample"));
    printEngineRatios(summary, QStringLiteral("scaled"));
    const Spread textBytes = summary.counter("grep_count/scaled", "text_bytes");
    printLaunchRatios(summary, textBytes.median);
    benchmark::Shutdown();
    return 0;
}
