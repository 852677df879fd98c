// SPDX-License-Identifier: GPL-3.0-or-later
#include "feastbench.h"

#include "ratiosummary.h"

#include "feast/feastwriting.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A theme a reader might give, found in about a quarter of the sections.
const QString Theme = QStringLiteral("mercy");
constexpr int MostLines = 500;

std::string name(const char* what, const QString& label)
{
    return std::string(what) + "/" + label.toStdString();
}

// What the wizard does between Next at step 4 and the selection window on
// screen: the theme query on its own record set, the count, and up to 500
// list lines.
void themeQuery(benchmark::State& state, const std::shared_ptr<platform::BookDatabase>& db)
{
    platform::RecordSet datFeast(db);
    platform::BodyQuery query;
    query.terms.append({platform::BodyQuery::Join::And, Theme});
    int found = 0;
    for (auto _ : state) {
        datFeast.setQuerySource(query);
        datFeast.refresh();
        datFeast.moveLast();
        found = datFeast.recordCount();
        QStringList lines;
        for (datFeast.moveFirst(); !datFeast.eof() && lines.size() < MostLines; datFeast.moveNext())
            lines.append(feast::selectionLine(datFeast.page(), datFeast.field(u"body")));
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["sections"] = found;
}

// The same result the plain way: every body searched without regard to
// case, and the first 500 lines made.
void naiveScan(benchmark::State& state, const std::shared_ptr<platform::BookDatabase>& db)
{
    // Every section as text, built once outside the timing.
    const std::vector<platform::Section>& sections = db->sections();
    for (auto _ : state) {
        QStringList lines;
        int found = 0;
        for (const platform::Section& section : sections) {
            if (!section.body.toString().contains(Theme, Qt::CaseInsensitive))
                continue;
            ++found;
            if (lines.size() < MostLines)
                lines.append(feast::selectionLine(section.page, section.body));
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(lines.data());
    }
}

} // namespace

void registerFeastBenchmarks(const QString& label, const QString& book)
{
    auto db =
        platform::BookDatabase::open(book, nullptr, platform::BookDatabase::OpenMode::ReadOnly);
    if (!db) {
        std::fprintf(stderr, "velmarin_bench: %s does not open as a book\n", qPrintable(book));
        return;
    }
    db->foldedBodies();
    benchmark::RegisterBenchmark(name("feast_theme", label).c_str(), themeQuery, db)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("feast_naive_scan", label).c_str(), naiveScan, db)
        ->Unit(benchmark::kMillisecond);
}

void printFeastRatios(const RatioSummary& summary, const QString& label)
{
    std::printf("%s book, feast wizard:\n", label.toStdString().c_str());
    summary.printRatio("theme query and list / naive scan", name("feast_theme", label),
                       name("feast_naive_scan", label));
}
