#include "enginebench.h"

#include "ratiosummary.h"

#include "platform/bookdatabase.h"
#include "platform/recordset.h"
#include "platform/sqlite.h"
#include "platform/textmatch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using platform::BodyQuery;
using platform::BookDatabase;
using platform::Criterion;
using platform::RecordSet;
using platform::SqliteConnection;
using platform::SqliteStatement;

namespace {

// Plausible prose that the sample book never holds, so a find scans it all.
const QString Absent = QStringLiteral("mercy of the zephyr");

// Seven texts, (grace AND mercy) OR (light AND unity) OR ... as a reader
// might ask.
const QStringList SevenTexts = {"grace", "mercy", "light", "unity", "fasting", "prayer", "zephyr"};
constexpr const char* SevenLike =
    "SELECT count(*) FROM tblMain WHERE body LIKE ?1 AND body LIKE ?2 OR body LIKE ?3 "
    "AND body LIKE ?4 OR body LIKE ?5 AND body LIKE ?6 OR body LIKE ?7";

BodyQuery sevenTexts()
{
    BodyQuery query;
    for (qsizetype i = 0; i < SevenTexts.size(); ++i)
        query.terms.append({i % 2 ? BodyQuery::Join::And : BodyQuery::Join::Or, SevenTexts[i]});
    return query;
}

// The book opened once for all its benchmarks, with the folded bodies built,
// and a connection of its own for SQLite's scans, with a page cache that
// holds the whole file so that both sides scan memory.
struct OpenBook {
    std::shared_ptr<BookDatabase> db;
    SqliteConnection sql;

    explicit OpenBook(const QString& path)
        : db(BookDatabase::open(path, nullptr, BookDatabase::OpenMode::ReadOnly))
    {
        if (db)
            db->foldedBodies();
        sql.open(path, SqliteConnection::Access::ReadOnly);
        sql.exec("PRAGMA cache_size = -1000000");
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

void findNoMatch(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    RecordSet set(book->db);
    const Criterion absent = Criterion::bodyContains(Absent);
    for (auto _ : state) {
        if (set.findFirst(absent))
            state.SkipWithError("the absent text was found");
    }
}

void plainScan(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    for (auto _ : state) {
        int found = 0;
        for (const platform::Section& section : book->db->sections())
            found += section.body.toString().contains(Absent, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(found);
    }
}

// The find's own scan without the record set around it: what the find
// would cost if it were free of overhead.
void foldedScan(benchmark::State& state, const std::shared_ptr<OpenBook>& book)
{
    const platform::TextMatcher matcher(Absent);
    const platform::FoldedBodies& folded = book->db->foldedBodies();
    const std::size_t count = book->db->sections().size();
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
        benchmark::DoNotOptimize(
            likeCount(book->sql, "SELECT count(*) FROM tblMain WHERE body LIKE ?1", {Absent}));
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

void openBook(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        if (!BookDatabase::open(path, nullptr))
            state.SkipWithError("the book did not open");
    }
}

// What opening must at least do: read the five fields of every row.
void readRows(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        SqliteConnection sql;
        sql.open(path, SqliteConnection::Access::ReadOnly);
        SqliteStatement rows(sql, "SELECT ID, body, note, page, roman FROM tblMain ORDER BY ID");
        std::vector<platform::Section> sections;
        while (rows.next())
            sections.push_back(
                {rows.integer(0), rows.value(3), rows.value(1), rows.value(2), rows.value(4)});
        benchmark::DoNotOptimize(sections.data());
    }
}

} // namespace

void registerEngineBenchmarks(const QString& label, const QString& path)
{
    const auto book = std::make_shared<OpenBook>(path);
    if (!book->db) {
        std::fprintf(stderr, "velmarin_bench: %s does not open as a book\n", qPrintable(path));
        return;
    }
    auto add = [&](const char* what, auto function, const auto& argument) {
        benchmark::RegisterBenchmark(name(what, label).c_str(), function, argument)
            ->Unit(benchmark::kMillisecond);
    };
    add("find_nomatch", findNoMatch, book);
    add("scan_caseinsensitive", plainScan, book);
    add("scan_prefolded", foldedScan, book);
    add("sqlite_like", sqliteLike, book);
    add("query_seven", sevenTextQuery, book);
    add("sqlite_like_seven", sevenTextLike, book);
    add("open", openBook, path);
    add("read_rows", readRows, path);
}

void printEngineRatios(const RatioSummary& summary, const QString& label)
{
    const std::string l = label.toStdString();
    std::printf("%s book:\n", l.c_str());
    summary.printRatio("find / case-insensitive scan", name("find_nomatch", label),
                       name("scan_caseinsensitive", label));
    summary.printRatio("find / scan of prefolded text", name("find_nomatch", label),
                       name("scan_prefolded", label));
    summary.printRatio("SQLite LIKE / find", name("sqlite_like", label),
                       name("find_nomatch", label));
    summary.printRatio("SQLite seven LIKEs / seven-text query", name("sqlite_like_seven", label),
                       name("query_seven", label));
    summary.printRatio("open / reading the rows", name("open", label), name("read_rows", label));
}

void printOpenGoal(const RatioSummary& summary, const QString& label, double limitMs)
{
    summary.printMilliseconds("open, " + label.toStdString() + " book", name("open", label),
                              limitMs);
}
