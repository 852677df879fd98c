// SPDX-License-Identifier: GPL-3.0-or-later
#include "jetimportbench.h"

#include "ratiosummary.h"

#include "platform/jet/bookimport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Times the import of a Jet file into a fresh book against an mdb-export child process reading the
// same file, then measures the peak memory an import adds. The constructor takes its option out of
// the arguments, registerBenchmarks() prepares the input files and registers the timed lambdas,
// and printResults() looks the timings up by the same name constants before running two more
// imports for the memory figures. They share the temporary folder made in registerBenchmarks(), so
// that call comes first and the object must outlive the benchmark run.
extern char** environ;

namespace {

// The row count in these names is fixed text: it follows neither BenchRows nor the size of a book
// given with "--jet".
constexpr const char* ImportName = "jet_import/100000";
constexpr const char* ExportName = "mdb_export/100000";
constexpr const char* ShortImportName = "jet_import/100000-short";
constexpr const char* ShortExportName = "mdb_export/100000-short";

// Imports `jet` into a fresh book in `folder`; the book is removed again.
bool importOnce(const QString& jet, const QString& folder)
{
    const QString book = folder + QStringLiteral("/morvak.mdb");
    QFile::remove(book);
    platform::BookOpenError error;
    const bool imported = platform::importJetBook(jet, book, nullptr, &error);
    if (!imported)
        std::fprintf(stderr, "import failed: %s\n", qPrintable(error.message()));
    // Removed after a failed import too, so no partial book stays in the folder.
    QFile::remove(book);
    return imported;
}

// Runs "mdb-export FILE tblMain > /dev/null".
bool mdbExport(const QString& jet)
{
    // The argument array points into these bytes, so they must live until the spawn has returned.
    const QByteArray file = QFile::encodeName(jet);
    char program[] = "mdb-export";
    char table[] = "tblMain";
    char* arguments[] = {program, const_cast<char*>(file.constData()), table, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // The search goes through PATH, and a failure comes back as the return value, not in errno.
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // A child ended by a signal counts as a failure, as does a nonzero exit status.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The import of `jet`, and mdb-export of it beside it.
void registerImportAndExport(const char* importName, const char* exportName, const QString& jet,
                             const QString& folder)
{
    // The paths are captured by copy because the lambda runs after this function has returned.
    benchmark::RegisterBenchmark(importName,
                                 [jet, folder](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (!importOnce(jet, folder))
                                             state.SkipWithError("import failed");
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    // Real time matters here: the export's work is done in a child process, whose CPU time is not
    // the bench's own.
    benchmark::RegisterBenchmark(exportName,
                                 [jet](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (!mdbExport(jet))
                                             state.SkipWithError(
                                                 "mdb-export failed (is mdbtools installed?)");
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
}

// Reads one number from a line such as "VmRSS:   5120 kB", which gives 5120. The field is passed
// with its colon, so a longer name with the same beginning does not match. Without such a line the
// result is -1.
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The growth of this process's peak resident memory during one import:
// freed memory is handed back and the peak reset first (Linux's
// clear_refs), so that what was used before does not count.
long importPeakKilobytes(const QString& jet, const QString& folder)
{
    ::malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    // QFile buffers the write, so closing is what hands it to the kernel, before the baseline is
    // read.
    reset.close();
    const long before = statusKilobytes("VmRSS:");
    if (!importOnce(jet, folder))
        return -1;
    // With 40000 kB resident before and a peak of 100000 kB, the growth is 60000 kB.
    return statusKilobytes("VmHWM:") - before;
}

} // namespace

JetImportBench::JetImportBench(int& argc, char** argv)
{
    // Compacts the array in place: "bench --jet a.mdb --x" becomes "bench --x" with a count of 2.
    // A final "--jet" without a path is kept, and of several the last wins.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--jet") == 0)
            m_book = QString::fromLocal8Bit(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

// Returns the path of the written file, or an empty string on failure, which registerBenchmarks()
// tests for.
QString JetImportBench::write(int rows, const QString& fileName, bool shortBodies)
{
    const QString path = m_folder->filePath(fileName);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral("python3"),
               {QStringLiteral(VELMARIN_JET_MAKER),
                shortBodies ? QStringLiteral("--bench-short") : QStringLiteral("--bench"),
                QString::number(rows), path});
    // Waits without a time limit; a tool that could not be started also ends up here.
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        std::fprintf(stderr, "velmarin_bench: could not write %s with %s\n", qPrintable(path),
                     VELMARIN_JET_MAKER);
        return {};
    }
    return path;
}

bool JetImportBench::registerBenchmarks()
{
    m_folder = std::make_unique<QTemporaryDir>();
    if (m_book.isEmpty())
        m_book = write(BenchRows, QStringLiteral("morvak-jet-100000.mdb"));
    // Written even when "--jet" names the whole book, so the two memory figures may then come from
    // unrelated books.
    m_tenth = write(BenchRows / 10, QStringLiteral("morvak-jet-10000.mdb"));
    m_shortRows = write(BenchRows, QStringLiteral("morvak-jet-100000-short.mdb"), true);
    if (m_book.isEmpty() || m_tenth.isEmpty() || m_shortRows.isEmpty())
        return false;

    registerImportAndExport(ImportName, ExportName, m_book, m_folder->path());
    registerImportAndExport(ShortImportName, ShortExportName, m_shortRows, m_folder->path());
    return true;
}

void JetImportBench::printResults(const RatioSummary& summary) const
{
    std::printf("Jet import:\n");
    summary.printRatio("import 100000 rows / mdb-export", ImportName, ExportName, 0.6);
    summary.printRatio("  the same, bodies of about twelve words / mdb-export of them",
                       ShortImportName, ShortExportName, 0.6);
    const long tenth = importPeakKilobytes(m_tenth, m_folder->path());
    const long whole = importPeakKilobytes(m_book, m_folder->path());
    std::printf("  peak memory of an import, above what the process held before:\n"
                "    %6d rows: %7.1f MB\n    %6d rows: %7.1f MB\n",
                BenchRows / 10, tenth / 1024.0, BenchRows, whole / 1024.0);
}
