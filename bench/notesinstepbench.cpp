// SPDX-License-Identifier: GPL-3.0-or-later
#include "notesinstepbench.h"

#include "benchbooks.h"
#include "ratiosummary.h"

#include "annotations/notesinstep/journalfile.h"
#include "annotations/notesinstep/notesinstep.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/book/sqlite.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

using namespace annotations;

namespace {

// Measures what notes kept in step through a folder of journals cost to merge, store and read. The
// constructor copies two books into a folder of its own and writes made-up journals there; the
// paths travel in a Set that the registered lambdas share, so it lives as long as they do.
// Registration dereferences that Set when a benchmark runs, so ready() must be true first.
// Registration and printRatios meet through the benchmark names, which must be spelled alike in
// both. The merge and store benchmarks write into the copied books and set up their own starting
// state before timing.
constexpr int MergeRecords = 10000;
constexpr int Machines = 3;
constexpr int ReadRecords = 100000;

// The machine the benchmarks run as. Its id is hexadecimal ff, 255, while other() counts up from
// 1, so it differs from the three machines that write journals.
const ThisMachine Here{QStringLiteral("00000000000000ff"), QStringLiteral("here")};

// The id is k + 1 in hexadecimal, padded with zeros to 16 digits: k = 0 gives 0000000000000001 and
// the name machine1.
ThisMachine other(int k)
{
    return {QStringLiteral("%1").arg(k + 1, 16, 16, QLatin1Char('0')), QStringLiteral("machine%1").arg(k + 1)};
}

bool copyFile(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The sections records are made on: their keys, pages and bodies.
std::vector<RecordSection> sectionsOf(const QString& book, int every)
{
    std::vector<RecordSection> sections;
    platform::BookFile file;
    platform::BookOpenError error;
    QString reason;
    if (!file.open(book, false, &error))
        return sections;
    int n = 0;
    file.scan(platform::BookFile::Rows::All, [&](const platform::BookRow& row) {
        // The row is counted before its body is looked at, so the step runs over all rows: with
        // every = 50 the candidates are rows 0, 50, 100, and one without a body is dropped, not
        // replaced by its neighbour.
        if (n++ % every != 0 || !row.body)
            return;
        RecordSection section;
        section.id = row.id;
        section.page = row.page;
        section.part = row.roman;
        section.body = QString::fromUtf8(row.body->data(), qsizetype(row.body->size()));
        section.bodySha256 = bodySha256(*section.body);
        sections.push_back(std::move(section));
    }, &reason);
    return sections;
}

// `count` records over `sections` by `machines`, each machine's edits of a
// section in a chain; written as one journal per machine into `folder`.
// Returns the bytes written.
qint64 writeJournals(const QString& folder, const std::vector<RecordSection>& sections, int count,
                     int machines)
{
    // Journals of an earlier run would be merged and read along with the new ones. The whole
    // folder is deleted, so pass one that holds nothing else.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // A fixed seed makes the same choice of sections in each run, so that figures of different
    // runs compare.
    QRandomGenerator random(33);
    qint64 bytes = 0;
    // The clock is not reset between machines: each record is one tick later than the last, and no
    // two records of the set share a time.
    qint64 clock = 1'800'000'000'000;
    for (int k = 0; k < machines; ++k) {
        const ThisMachine machine = other(k);
        JournalFile journal{machine.id, machine.name, {}, 0};
        // The version of this machine's latest record for each section id. It starts empty for
        // each machine, so chains do not cross from one journal to another.
        std::map<qint64, QByteArray> last;
        // The division drops the remainder: 10,000 records over 3 machines are 3,333 each, 9,999
        // in all.
        for (int r = 0; r < count / machines; ++r) {
            const RecordSection& section = sections[random.bounded(int(sections.size()))];
            JournalRecord record;
            record.machine = machine.id;
            record.clock = ++clock;
            record.section = section;
            // A machine's first record on a section carries the body; later ones keep just its
            // hash. The section was copied into the record, so the reset leaves the caller's list
            // whole.
            if (last.count(section.id))
                record.section.body.reset();
            record.note = QStringLiteral("A note of %1, edit %2, on the section %3: some words of the "
                                         "reader's own.")
                              .arg(machine.name)
                              .arg(r)
                              .arg(section.id);
            if (const auto before = last.find(section.id); before != last.end())
                record.replaces.push_back(before->second);
            // Taken once the note and the replaced version are set, and before the record is moved
            // away on the next line.
            last[section.id] = record.version();
            journal.records.push_back(std::move(record));
        }
        const QByteArray file = journalBytes(journal);
        bytes += file.size();
        QFile out(QDir(folder).filePath(machine.journalName()));
        // A short write counts as a failure too; -1 fails the constructor's test for more than 0
        // bytes.
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            return -1;
    }
    return bytes;
}

} // namespace

struct NotesInStepBench::Set {
    QString folder;
    QString mergeBook;
    QString mergeFolder;
    QString storeBook;
    QString storeFolder;
    QString readFolder;
    qint64 readBytes = 0;
};

NotesInStepBench::NotesInStepBench(const QString& sample, const QString& scaled, const QString& folder)
{
    auto set = std::make_shared<Set>();
    set->folder = QDir(folder).filePath(QStringLiteral("instep"));
    QDir().mkpath(set->folder);
    set->mergeBook = QDir(set->folder).filePath(QStringLiteral("scaled.mdb"));
    set->mergeFolder = QDir(set->folder).filePath(QStringLiteral("merge-notes"));
    set->storeBook = QDir(set->folder).filePath(QStringLiteral("sample.mdb"));
    set->storeFolder = QDir(set->folder).filePath(QStringLiteral("store-notes"));
    set->readFolder = QDir(set->folder).filePath(QStringLiteral("read-notes"));
    // The benchmarks write notes into these copies, which leaves the books passed in as they were.
    bool built = copyFile(scaled, set->mergeBook) && copyFile(sample, set->storeBook);
    if (built) {
        // 10,000 records over some 3,000 sections of the scaled book.
        const std::vector<RecordSection> sections = sectionsOf(set->mergeBook, 50);
        built = !sections.empty() && writeJournals(set->mergeFolder, sections, MergeRecords, Machines) > 0;
        const std::vector<RecordSection> many = sectionsOf(set->mergeBook, 3);
        set->readBytes = writeJournals(set->readFolder, many, ReadRecords, Machines);
        built = built && set->readBytes > 0 && QDir().mkpath(set->storeFolder);
    }
    if (!built) {
        std::fprintf(stderr, "velmarin_bench: could not build the notes folders\n");
        return;
    }
    // Assigned last, so that ready() stays false after any failure above.
    m_set = set;
}

NotesInStepBench::~NotesInStepBench() = default;

namespace {

using Set = NotesInStepBench::Set;

// A start of the program: a machine that has merged the folder before
// (`again`), or one new to it, with a book without notes; as in the window,
// the merge starts once the whole book is read, and takes the notes and the
// bodies' hashes from its index.
void mergeAtStart(benchmark::State& state, const std::shared_ptr<Set>& set, bool again)
{
    const QString ownJournal = QDir(set->mergeFolder).filePath(Here.journalName());
    // Makes this machine new to the folder again: its own journal is removed and the notes are
    // cleared from the book.
    const auto forget = [&] {
        QFile::remove(ownJournal);
        platform::SqliteConnection db;
        db.open(set->mergeBook, platform::SqliteConnection::Access::ReadWrite);
        db.exec("UPDATE tblMain SET note = NULL WHERE note IS NOT NULL");
    };
    forget();
    platform::BookOpenError openError;
    const std::shared_ptr<platform::BookDatabase> open = platform::BookDatabase::open(set->mergeBook, &openError);
    if (!open) {
        state.SkipWithError(qPrintable(openError.reason));
        return;
    }
    // Called for its effect: the book is read here, ahead of the loop, and stays out of the
    // merge's time.
    open->index();
    for (auto _ : state) {
        if (!again) {
            // Clearing the notes is preparation, not part of a first merge, so the clock stands
            // still for it.
            state.PauseTiming();
            forget();
            state.ResumeTiming();
        }
        platform::BookFile book;
        NotesInStep engine(set->mergeFolder, Here, QDir(set->folder).filePath(QStringLiteral("backups")));
        SyncReport report;
        QString error;
        if (!book.open(set->mergeBook, true, &openError) ||
            !engine.sync(book, storeInBookFile(book), nullptr, &report, &error, open.get())) {
            // Either the opening or the merge may have failed, so both texts are joined.
            state.SkipWithError(qPrintable(error + openError.reason));
            return;
        }
        state.counters["stored"] = report.applied;
    }
}

void readBodies(benchmark::State& state, const std::shared_ptr<Set>& set)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readEveryBody(set->mergeBook));
}

void storeNote(benchmark::State& state, const std::shared_ptr<Set>& set, bool withJournal)
{
    platform::BookOpenError openError;
    const std::shared_ptr<platform::BookDatabase> book = platform::BookDatabase::open(set->storeBook, &openError);
    NotesInStep engine(set->storeFolder, Here, QDir(set->folder).filePath(QStringLiteral("backups")));
    if (!book) {
        state.SkipWithError("the sample book could not be opened");
        return;
    }
    book->index(); // the whole book read, as in the window
    RecordSection section;
    {
        platform::BookFile file;
        SyncReport report;
        QString error;
        if (!file.open(set->storeBook, true, &openError) ||
            !engine.sync(file, storeInBookFile(file), nullptr, &report, &error)) {
            state.SkipWithError("the first merge failed");
            return;
        }
        section.id = book->index().id(0);
        section.body = book->body(0).toString();
        section.bodySha256 = bodySha256(*section.body);
    }
    int n = 0;
    for (auto _ : state) {
        // The number changes the text, so each iteration stores a note different from the one
        // before.
        const QString note = QStringLiteral("The reader's note, typed for the %1th time.").arg(++n);
        QString error;
        // The book comes first and the journal follows only if that store succeeded. Without
        // withJournal the second half is skipped, which leaves the store alone as the baseline.
        if (!book->writeNote(0, note, &error) || (withJournal && !engine.recordStore(section, note, &error))) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
}

void readAtStart(benchmark::State& state, const std::shared_ptr<Set>& set)
{
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        const FolderContents contents = readNotesFolder(set->readFolder, Here.journalName());
        // Taken while the contents are still alive: the difference is what they keep allocated,
        // without the temporaries already freed in reading.
        const std::size_t held = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(contents.records.data());
        state.counters["records"] = double(contents.records.size());
        state.counters["memory_bytes"] = double(held);
        state.counters["journal_bytes"] = double(set->readBytes);
    }
}

} // namespace

void NotesInStepBench::registerBenchmarks()
{
    const std::shared_ptr<Set> set = m_set;
    const auto add = [](const char* name, auto function) {
        // Three repetitions give the summary a minimum, median and maximum.
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Repetitions(3);
    };
    add("instep_merge/scaled", [set](benchmark::State& state) { mergeAtStart(state, set, true); });
    add("instep_merge_first/scaled", [set](benchmark::State& state) { mergeAtStart(state, set, false); });
    add("instep_merge_baseline/scaled", [set](benchmark::State& state) { readBodies(state, set); });
    add("instep_store/sample", [set](benchmark::State& state) { storeNote(state, set, true); });
    add("instep_store_baseline/sample", [set](benchmark::State& state) { storeNote(state, set, false); });
    // One iteration per repetition, so the folder is read once for each figure.
    benchmark::RegisterBenchmark("instep_read/100k", [set](benchmark::State& state) { readAtStart(state, set); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
}

void NotesInStepBench::printRatios(const RatioSummary& summary)
{
    std::printf("Notes kept in step through a folder:\n");
    // The goal is an upper bound on the ratio: 0.5 asks that the merge take at most half the time
    // of reading the bodies.
    summary.printRatio("merge 10,000 records of 3 machines at start / read the bodies",
                       "instep_merge/scaled", "instep_merge_baseline/scaled", 0.5);
    summary.printRatio("  the first merge of a machine new to them / the same",
                       "instep_merge_first/scaled", "instep_merge_baseline/scaled");
    summary.printRatio("store a note with its journal line / the store alone", "instep_store/sample",
                       "instep_store_baseline/sample", 1.5);
    // These are bytes from counters, not seconds, so the unit and a scale of 1e-6 are passed:
    // 50,000,000 bytes print as 50 MB.
    RatioSummary::printRatio("100,000 records read at start: memory / journal size",
                             summary.counterValues("instep_read/100k", "memory_bytes"),
                             summary.counterValues("instep_read/100k", "journal_bytes"), 2.0, "MB", 1e-6);
    summary.printMilliseconds("  reading them", "instep_read/100k", 1000);
}
