#include "notesbench.h"

#include "ratiosummary.h"

#include "annotations/carriednotes/notesexport.h"
#include "annotations/carriednotes/notesimport.h"
#include "annotations/carriednotes/notesources.h"
#include "platform/book/bookfile.h"
#include "platform/book/sqlite.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int Notes = 5000;

std::string name(const char* what, const QString& label)
{
    return std::string(what) + "/" + label.toStdString();
}

} // namespace

struct NotesBench::Editions {
    QString source;  // the book with the reader's notes
    QString edition; // its new edition, without notes
    QString fresh;   // where each run copies the edition to
    QString exportFile;
    QString plainFile;
    annotations::NotesFile notes;
    QByteArray exportBytes;
    // The IDs of the annotated sections the edition changed by a word:
    // each of their notes is to be placed where the text changed.
    QSet<qint64> changedNoted;
};

namespace {

using Editions = NotesBench::Editions;

struct Row {
    qint64 id;
    QVariant body, page, roman;
};

bool writeRows(const QString& path, const std::vector<Row>& rows,
               const std::vector<std::pair<qint64, QString>>& notes)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_close(db);
    platform::SqliteConnection sql;
    if (!sql.open(path, platform::SqliteConnection::Access::ReadWrite) ||
        !sql.exec("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, "
                  "page INTEGER, roman TEXT)") ||
        !sql.exec("BEGIN"))
        return false;
    {
        platform::SqliteStatement insert(
            sql, "INSERT INTO tblMain (ID, body, page, roman) VALUES (?, ?, ?, ?)");
        for (const Row& row : rows) {
            insert.reset();
            if (!insert.bind(1, row.id) || !insert.bind(2, row.body) || !insert.bind(3, row.page) ||
                !insert.bind(4, row.roman) || !insert.run())
                return false;
        }
        platform::SqliteStatement note(sql, "UPDATE tblMain SET note = ? WHERE ID = ?");
        for (const auto& [id, text] : notes) {
            note.reset();
            if (!note.bind(1, text) || !note.bind(2, id) || !note.run())
                return false;
        }
    }
    return sql.exec("COMMIT");
}

// The source: the book with a note on every n-th section. The edition: the
// same book with 2 % of its sections edited by a word, and besides one in 23
// of the annotated ones, 0.5 % inserted and 0.5 % deleted, renumbered from
// 1,000,000 on.
bool makeEditions(const QString& book, const QString& folder, Editions& editions)
{
    std::vector<Row> rows;
    {
        platform::SqliteConnection sql;
        if (!sql.open(book, platform::SqliteConnection::Access::ReadOnly))
            return false;
        platform::SqliteStatement all(sql, "SELECT ID, body, page, roman FROM tblMain ORDER BY ID");
        while (all.next())
            rows.push_back({all.integer(0), all.value(1), all.value(2), all.value(3)});
    }
    if (rows.size() < std::size_t(Notes))
        return false;
    std::vector<std::pair<qint64, QString>> notes;
    const std::size_t step = rows.size() / Notes;
    for (int i = 0; i < Notes; ++i)
        notes.emplace_back(rows[std::size_t(i) * step].id,
                           QStringLiteral("My note %1 on this section,\r\nwith a second line.").arg(i));

    QSet<qint64> noted;
    for (const auto& [id, text] : notes)
        noted.insert(id);
    QRandomGenerator random(23);
    std::vector<Row> edition;
    edition.reserve(rows.size() + rows.size() / 100);
    qint64 id = 1000000;
    int notedSeen = 0;
    for (const Row& row : rows) {
        const quint32 roll = random.bounded(1000u);
        if (roll < 5)
            continue; // deleted
        Row changed = row;
        changed.id = id++;
        // Besides, one word changed in every 23rd annotated section (215 of
        // the 5,000), as a corrected edition does. Only in sections of ten
        // words or more, where one word is within the likeness needed.
        const bool correctedNote = noted.contains(row.id) && ++notedSeen % 23 == 0;
        QStringList words = row.body.toString().split(QLatin1Char(' '));
        if ((roll < 25 || correctedNote) && words.size() >= 10) { // edited by a word
            words[random.bounded(int(words.size()))] = QStringLiteral("amended");
            changed.body = words.join(QLatin1Char(' '));
            if (noted.contains(row.id))
                editions.changedNoted.insert(row.id);
        }
        edition.push_back(changed);
        if (roll >= 25 && roll < 30) // a new section after this one
            edition.push_back({id++, QStringLiteral("A section new in this edition, number %1.").arg(id),
                               row.page, row.roman});
    }
    editions.source = QDir(folder).filePath(QStringLiteral("notes-source.mdb"));
    editions.edition = QDir(folder).filePath(QStringLiteral("notes-edition.mdb"));
    editions.fresh = QDir(folder).filePath(QStringLiteral("notes-edition-run.mdb"));
    editions.exportFile = QDir(folder).filePath(QStringLiteral("notes-export.json"));
    editions.plainFile = QDir(folder).filePath(QStringLiteral("notes-plain.json"));
    if (!writeRows(editions.source, rows, notes) || !writeRows(editions.edition, edition, {}))
        return false;
    QString error;
    if (!annotations::readBookNotes(editions.source, &editions.notes, &error))
        return false;
    editions.exportBytes = annotations::notesFileBytes(editions.notes);
    return true;
}

// With `store` false the notes are placed but not stored: what placing
// costs apart from SQLite's writing of the pages they change.
void carryNotes(benchmark::State& state, const std::shared_ptr<Editions>& editions,
                const QString& backups, bool store)
{
    annotations::ImportReport report;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(editions->fresh);
        QFile::copy(editions->edition, editions->fresh);
        state.ResumeTiming();
        platform::BookFile book;
        QString error;
        if (!book.open(editions->fresh, true, nullptr) ||
            !annotations::importNotes(
                editions->source, book, backups,
                store ? annotations::storeInto(book)
                      : [](const std::vector<platform::NoteChange>&, std::vector<platform::NoteChange>*,
                           QString*) { return true; },
                &report, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["placed"] = report.placed;
    state.counters["text_changed"] = report.textChanged;
    state.counters["not_placed"] = report.notPlaced + report.conflicts;
    int changedLost = 0;
    for (const annotations::NoteEntry& missed : report.missed)
        changedLost += editions->changedNoted.contains(missed.id);
    state.counters["changed_noted"] = editions->changedNoted.size();
    state.counters["changed_noted_lost"] = changedLost;
}

// Every body of both books, stepped through with the sqlite3 C API.
void readBothBooks(benchmark::State& state, const std::shared_ptr<Editions>& editions)
{
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const QString& path : {editions->source, editions->edition}) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT body FROM tblMain ORDER BY ID", -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
                bytes += std::size_t(sqlite3_column_bytes(statement, 0));
            }
            sqlite3_finalize(statement);
            sqlite3_close(db);
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void exportNotes(benchmark::State& state, const std::shared_ptr<Editions>& editions)
{
    for (auto _ : state) {
        QString error;
        if (!annotations::writeNotesExport(editions->exportFile, editions->notes, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["bytes"] = double(editions->exportBytes.size());
}

// Only the text of the notes file, written nowhere.
void serializeNotes(benchmark::State& state, const std::shared_ptr<Editions>& editions)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(annotations::notesFileBytes(editions->notes).size());
}

// The same bytes with a plain write that reaches the disk: the export
// replaces a file only once every byte is on it.
void writePlainly(benchmark::State& state, const std::shared_ptr<Editions>& editions)
{
    const QByteArray path = QFile::encodeName(editions->plainFile);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const ssize_t written = ::write(fd, editions->exportBytes.constData(),
                                        std::size_t(editions->exportBytes.size()));
        ::fsync(fd);
        ::close(fd);
        benchmark::DoNotOptimize(written);
    }
}

// Gathering the notes for the export: every body of the book read and
// hashed, to know the book.
void gatherNotes(benchmark::State& state, const std::shared_ptr<Editions>& editions)
{
    for (auto _ : state) {
        annotations::NotesFile notes;
        QString error;
        benchmark::DoNotOptimize(annotations::readBookNotes(editions->source, &notes, &error));
    }
}

void readOneBook(benchmark::State& state, const std::shared_ptr<Editions>& editions)
{
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(editions->source).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT body FROM tblMain ORDER BY ID", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
}

} // namespace

NotesBench::NotesBench(const QString& book, const QString& folder)
    : m_editions(std::make_shared<Editions>())
    , m_backups(QDir(folder).filePath(QStringLiteral("notes-backups")))
{
    if (!makeEditions(book, folder, *m_editions)) {
        std::fprintf(stderr, "velmarin_bench: could not build the two editions for the notes\n");
        m_editions.reset();
    }
}

NotesBench::~NotesBench() = default;

QString NotesBench::notedBook() const
{
    return m_editions ? m_editions->source : QString();
}

void NotesBench::registerBenchmarks(const QString& label)
{
    const auto add = [&](const char* what, auto function) {
        benchmark::RegisterBenchmark(name(what, label).c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
    };
    const std::shared_ptr<Editions> editions = m_editions;
    const QString backups = m_backups;
    add("notes_carry", [editions, backups](benchmark::State& state) {
        carryNotes(state, editions, backups, true);
    });
    add("notes_place", [editions, backups](benchmark::State& state) {
        carryNotes(state, editions, backups, false);
    });
    add("notes_carry_baseline", [editions](benchmark::State& state) { readBothBooks(state, editions); });
    add("notes_export", [editions](benchmark::State& state) { exportNotes(state, editions); });
    add("notes_serialize", [editions](benchmark::State& state) { serializeNotes(state, editions); });
    add("notes_export_baseline", [editions](benchmark::State& state) { writePlainly(state, editions); });
    add("notes_gather", [editions](benchmark::State& state) { gatherNotes(state, editions); });
    add("notes_gather_baseline", [editions](benchmark::State& state) { readOneBook(state, editions); });
}

void NotesBench::printRatios(const RatioSummary& summary, const QString& label)
{
    std::printf("Notes outside the book, %s book (5,000 notes):\n", qPrintable(label));
    summary.printRatio("carry to a new edition / read both books' bodies", name("notes_carry", label),
                       name("notes_carry_baseline", label), 2.0);
    summary.printRatio("  of which placing, without storing / the same",
                       name("notes_place", label), name("notes_carry_baseline", label));
    summary.printRatio("export the notes file / plain write of its bytes", name("notes_export", label),
                       name("notes_export_baseline", label), 3.0);
    summary.printRatio("  of which the text of the file / the same", name("notes_serialize", label),
                       name("notes_export_baseline", label));
    summary.printRatio("gather the notes (hash every body) / read the bodies",
                       name("notes_gather", label), name("notes_gather_baseline", label));
    // The backup at start runs once the book is read, off the way to the
    // first page.
    summary.printRatio("launch to first page, scaled book with 5,000 notes / without",
                       "launch/noted", "launch/scaled", 1.05);
}
