// SPDX-License-Identifier: GPL-3.0-or-later
#include "enginebench.h"

#include "ratiosummary.h"

#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"
#include "platform/book/sqlite.h"
#include "platform/book/textmatch.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::BodyQuery;
using platform::BookDatabase;
using platform::Criterion;
using platform::RecordSet;
using platform::SqliteConnection;
using platform::SqliteStatement;

extern char** environ;

namespace {

// Seven texts, (grace AND mercy) OR (light AND unity) OR ... as a reader
// might ask.
const QStringList SevenTexts = {"grace", "mercy", "light", "unity", "fasting", "prayer", "zephyr"};
constexpr const char* SevenLike =
    "SELECT count(*) FROM tblMain WHERE body LIKE ?1 AND body LIKE ?2 OR body LIKE ?3 "
    "AND body LIKE ?4 OR body LIKE ?5 AND body LIKE ?6 OR body LIKE ?7";

// A page far beyond the book's last: no section begins on it or on the ten
// after it, so the page search tries all eleven and finds nothing.
constexpr qint64 MissingPage = 1000000;

BodyQuery sevenTexts()
{
    BodyQuery query;
    for (qsizetype i = 0; i < SevenTexts.size(); ++i)
        query.terms.append({i % 2 ? BodyQuery::Join::And : BodyQuery::Join::Or, SevenTexts[i]});
    return query;
}

// The book opened once for its warm benchmarks and read whole, a connection
// of its own for SQLite's scans, with a page cache that holds the whole file
// so that both sides scan memory, and the bodies written to a text file, one
// a line, for grep.
struct OpenBook {
    QString path;
    std::shared_ptr<BookDatabase> db;
    SqliteConnection sql;
    QString textFile;
    qint64 textBytes = 0;

    OpenBook(const QString& bookPath, const QString& folder)
        : path(bookPath)
        , db(BookDatabase::open(path, nullptr, BookDatabase::OpenMode::ReadOnly))
    {
        if (db)
            db->foldedBodies();
        sql.open(path, SqliteConnection::Access::ReadOnly);
        sql.exec("PRAGMA cache_size = -1000000");
        textFile = folder + QStringLiteral("/") + QFileInfo(path).completeBaseName() +
                   QStringLiteral(".txt");
        QFile out(textFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        SqliteStatement bodies(sql, "SELECT body FROM tblMain ORDER BY ID");
        while (bodies.next()) {
            const auto text = bodies.utf8(0).value_or(std::string_view());
            out.write(text.data(), qint64(text.size()));
            out.write("\n", 1);
            textBytes += qint64(text.size());
        }
    }
};

std::string name(const char* what, const QString& label)
{
    return std::string(what) + "/" + label.toStdString();
}

qint64 likeCount(SqliteConnection& sql, const char* query, const QStringList& texts)
{
    SqliteStatement statement(sql, query);
    for (qsizetype i = 0; i < texts.size(); ++i)
        statement.bind(int(i + 1), QString(QLatin1Char('%') + texts[i] + QLatin1Char('%')));
    return statement.next() ? statement.integer(0) : -1;
}

// The first find of a fresh run: a book object just opened, whose rest is
// still being read when the find comes.
void findNoMatchCold(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    const Criterion absent = Criterion::bodyContains(QString::fromLatin1(AbsentText));
    for (auto _ : state) {
        state.PauseTiming();
        auto db = BookDatabase::open(book->path, nullptr, BookDatabase::OpenMode::ReadOnly);
        auto set = std::make_unique<RecordSet>(db);
        state.ResumeTiming();
        if (set->findFirst(absent))
            state.SkipWithError("the absent text was found");
        state.PauseTiming();
        set.reset();
        db.reset();
        state.ResumeTiming();
    }
}

void findNoMatchWarm(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    RecordSet set(book->db);
    const Criterion absent = Criterion::bodyContains(QString::fromLatin1(AbsentText));
    for (auto _ : state) {
        if (set.findFirst(absent))
            state.SkipWithError("the absent text was found");
    }
}

// grep -F -i -c over the same text, a process per count.
void grepCount(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    const QByteArray file = QFile::encodeName(book->textFile);
    for (auto _ : state) {
        if (!runGrep(file))
            state.SkipWithError("grep did not run");
    }
    state.counters["text_bytes"] = double(book->textBytes);
}

// The find's own scan without the record set around it: what the find
// would cost if it were free of overhead.
void foldedScan(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    const platform::TextMatcher matcher(QString::fromLatin1(AbsentText));
    const platform::FoldedBodies& folded = book->db->foldedBodies();
    const std::size_t count = book->db->sectionCount();
    for (auto _ : state) {
        int found = 0;
        for (std::size_t i = 0; i < count; ++i)
            found += matcher.containedInFoldedUtf8(folded.body(i));
        benchmark::DoNotOptimize(found);
    }
}

void sqliteLike(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(likeCount(book->sql,
                                           "SELECT count(*) FROM tblMain WHERE body LIKE ?1",
                                           {QString::fromLatin1(AbsentText)}));
}

void sevenTextQuery(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    RecordSet set(book->db);
    set.setQuerySource(sevenTexts());
    for (auto _ : state)
        set.refresh();
    state.counters["sections"] = set.recordCount();
    if (set.recordCount() != likeCount(book->sql, SevenLike, SevenTexts))
        state.SkipWithError("the query and SQLite's LIKE disagree");
}

void sevenTextLike(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(likeCount(book->sql, SevenLike, SevenTexts));
}

// One try of the page search for a page on which no section begins.
void pageSearchMissing(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    RecordSet set(book->db);
    const Criterion missing = Criterion::pageEquals(MissingPage);
    for (auto _ : state) {
        if (set.findFirst(missing))
            state.SkipWithError("a section begins on the missing page");
    }
}

// Opening a fresh book object and reading what the first page shows: ten
// sections, their bodies from the file.
void openFirstPage(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<BookDatabase> db;
        state.ResumeTiming();
        db = BookDatabase::open(book->path, nullptr);
        if (!db) {
            state.SkipWithError("the book did not open");
            break;
        }
        RecordSet set(db);
        for (int i = 0; i < 10 && set.hasCurrent(); ++i) {
            benchmark::DoNotOptimize(set.body().size());
            set.moveNext();
        }
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

// What the first page needs at least: a connection and eleven rows by key.
void readFirstRows(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    for (auto _ : state) {
        SqliteConnection sql;
        sql.open(book->path, SqliteConnection::Access::ReadOnly);
        SqliteStatement rows(sql, "SELECT ID, body, note, page, roman FROM tblMain "
                                  "WHERE ID >= ?1 ORDER BY ID LIMIT 11");
        rows.bind(1, 0);
        int read = 0;
        while (rows.next())
            read += int(rows.value(1).toString().size());
        benchmark::DoNotOptimize(read);
    }
}

} // namespace

bool runGrep(const QByteArray& file)
{
    const char* args[] = {"grep", "-F", "-i", "-c", AbsentText, file.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char**>(args),
                                    environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // grep counts 0 and exits 1 when nothing matched.
    return !failed && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) <= 1;
}

std::shared_ptr<void> registerEngineBenchmarks(const QString& label, const QString& path,
                                               const QString& folder, int repetitions)
{
    const auto book = std::make_shared<OpenBook>(path, folder);
    if (!book->db) {
        std::fprintf(stderr, "velmarin_bench: %s does not open as a book\n", qPrintable(path));
        return {};
    }
    auto add = [&](const char* what, auto function) {
        benchmark::RegisterBenchmark(name(what, label).c_str(), function, book)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
    };
    add("find_nomatch_cold", findNoMatchCold);
    add("find_nomatch_warm", findNoMatchWarm);
    add("grep_count", grepCount);
    add("scan_prefolded", foldedScan);
    add("sqlite_like", sqliteLike);
    add("query_seven", sevenTextQuery);
    add("sqlite_like_seven", sevenTextLike);
    add("page_search_missing", pageSearchMissing);
    add("open_first_page", openFirstPage);
    add("read_first_rows", readFirstRows);
    return book;
}

void printEngineRatios(const RatioSummary& summary, const QString& label)
{
    const std::string l = label.toStdString();
    const bool scaled = label == QStringLiteral("scaled");
    std::printf("%s book, in this process (median / median = ratio):\n", l.c_str());
    summary.printRatio("first find, fresh book object / grep -F -i -c", name("find_nomatch_cold", label),
                       name("grep_count", label), scaled ? 1.5 : 0);
    summary.printRatio("warm find / grep -F -i -c", name("find_nomatch_warm", label),
                       name("grep_count", label), scaled ? 0.3 : 0);
    summary.printRatio("warm find / scan of prefolded text", name("find_nomatch_warm", label),
                       name("scan_prefolded", label));
    summary.printRatio("SQLite LIKE / warm find", name("sqlite_like", label),
                       name("find_nomatch_warm", label));
    summary.printRatio("SQLite seven LIKEs / seven-text query", name("sqlite_like_seven", label),
                       name("query_seven", label));
    summary.printRatio("open to first page / reading its rows", name("open_first_page", label),
                       name("read_first_rows", label));
    summary.printMilliseconds("page search, one try for a page without a section",
                              name("page_search_missing", label), 0.2);
}
