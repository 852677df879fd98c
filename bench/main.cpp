// SPDX-License-Identifier: GPL-3.0-or-later
// velmarin_bench [--book PATH] [--scaled PATH] [--jet PATH] [benchmark options]
// Measures what the reader waits for on the sample book and on the book
// scaled a hundredfold, each beside a baseline of the same run, and prints
// the ratios at the end, each as the median with the least and the most of
// its repetitions. The launches run the program in fresh processes on the
// platform that QT_QPA_PLATFORM names (a real X display when it is unset).

#include "benchbooks.h"
#include "enginebench.h"
#include "feastbench.h"
#include "findbench.h"
#include "jetimportbench.h"
#include "launchbench.h"
#include "notebench.h"
#include "notesbench.h"
#include "notesinstepbench.h"
#include "outputbench.h"
#include "ratiosummary.h"
#include "settingsbench.h"
#include "querybench.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr int Repetitions = 5;

// The launches are registered a round at a time (see launchbench.h), so
// --benchmark_repetitions, which would not reach them, gives their number
// of rounds.
int launchRounds(int argc, char** argv)
{
    constexpr std::string_view flag = "--benchmark_repetitions=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with(flag))
            return std::max(1, std::atoi(argv[i] + flag.size()));
    }
    return Repetitions;
}

} // namespace

int main(int argc, char** argv)
{
    if (isLaunchChild(argc, argv))
        return runLaunchChild(argc, argv);

    // The find walk and the headers index compose pages into real text
    // boxes and windows, and the print layout needs fonts; none needs a
    // screen. The launches' children keep the
    // platform of the environment.
    std::vector<char*> arguments(argv, argv + argc);
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        arguments.push_back(platformOption);
        arguments.push_back(offscreen);
    }
    int appArgc = int(arguments.size());
    QApplication app(appArgc, arguments.data());
    BenchBooks books(argc, argv);
    JetImportBench jetImport(argc, argv);
    const int rounds = launchRounds(argc, argv);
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
    NotesBench notes(scaled, folder.path());
    if (notes.notedBook().isEmpty())
        return 1;
    const QString lateHit = books.lateHitBook(AbsentText);
    if (lateHit.isEmpty())
        return 1;
    registerLaunchBenchmarks({{QStringLiteral("sample"), sample},
                              {QStringLiteral("scaled"), scaled},
                              {QStringLiteral("noted"), notes.notedBook(), false},
                              {QStringLiteral("late-hit"), lateHit, false, true}},
                             folder.path(), rounds);
    FindBenchmarks finds;
    finds.registerOn(QStringLiteral("sample"), sample);
    finds.registerOn(QStringLiteral("scaled"), scaled);
    registerSettingsBenchmarks();
    if (!jetImport.registerBenchmarks())
        return 1;
    registerOutputBenchmarks(QStringLiteral("sample"), sample);
    registerQueryBenchmarks(QStringLiteral("sample"), sample);
    registerQueryBenchmarks(QStringLiteral("scaled"), scaled);
    registerFeastBenchmarks(QStringLiteral("sample"), sample);
    registerFeastBenchmarks(QStringLiteral("scaled"), scaled);
    notes.registerBenchmarks(QStringLiteral("scaled"));
    registerNoteBenchmarks();
    NotesInStepBench inStep(sample, scaled, folder.path());
    if (!inStep.ready())
        return 1;
    inStep.registerBenchmarks();

    RatioSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::printf("\nRatios (each beside its baseline of this run; min and max over the "
                "repetitions):\n");
    printEngineRatios(summary, QStringLiteral("sample"));
    printEngineRatios(summary, QStringLiteral("scaled"));
    FindBenchmarks::printRatios(summary, QStringLiteral("sample"));
    FindBenchmarks::printRatios(summary, QStringLiteral("scaled"));
    printOutputRatios(summary, QStringLiteral("sample"));
    printSettingsRatios(summary);
    jetImport.printResults(summary);
    printQueryRatios(summary, QStringLiteral("sample"));
    printQueryRatios(summary, QStringLiteral("scaled"));
    printFeastRatios(summary, QStringLiteral("sample"));
    printFeastRatios(summary, QStringLiteral("scaled"));
    printNoteRatios(summary);
    const Spread textBytes = summary.counter("grep_count/scaled", "text_bytes");
    printLaunchRatios(summary, textBytes.median);
    NotesBench::printRatios(summary, QStringLiteral("scaled"));
    NotesInStepBench::printRatios(summary);
    benchmark::Shutdown();
    return 0;
}
