// SPDX-License-Identifier: GPL-3.0-or-later
#include "notesbench.h"

#include "benchbooks.h"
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

#include <algorithm>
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

// Builds a book file from nothing: the rows first, then the notes as updates of rows already
// there, in one transaction. A false return can leave a partly written file behind, which the next
// call for that path removes before it starts.
bool writeRows(const QString& path, const std::vector<Row>& rows,
               const std::vector<std::pair<qint64, QString>>& notes)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    // Opening creates the missing file; this handle is closed again and the writing goes through
    // SqliteConnection.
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

// How a new edition differs from the book the notes were made in, in
// sections per thousand, and where those notes are.
struct Revision {
    QString name;           // of the two files
    bool scatteredNotes;    // at random sections, or on every n-th one
    quint32 deleted;        // per thousand
    quint32 edited;         // per thousand, each by `editedWords` words
    quint32 inserted;       // per thousand, a new section after it
    int editedWords;
    qint64 firstId, idStep; // the edition's numbering
};

// Today's new edition: a note on every n-th section; 2 % of the sections
// edited by a word, 0.5 % inserted and 0.5 % deleted, renumbered from
// 1,000,000 on, so that no ID of the old book is found in it. In every
// edition, besides, one in 23 of the annotated sections is corrected by a
// word.
const Revision Today{QStringLiteral("notes"), false, 5, 20, 5, 1, 1000000, 1};
// An edition revised more, over notes scattered at random: 2 % of the
// sections deleted, 10 % edited by three words, 2 % inserted, renumbered
// by tens from 1, so that most of the old IDs name another section.
const Revision Revised{QStringLiteral("notes-revised"), true, 20, 100, 20, 3, 1, 10};

std::vector<Row> readRows(const QString& book)
{
    std::vector<Row> rows;
    platform::SqliteConnection sql;
    if (!sql.open(book, platform::SqliteConnection::Access::ReadOnly))
        return rows;
    platform::SqliteStatement all(sql, "SELECT ID, body, page, roman FROM tblMain ORDER BY ID");
    while (all.next())
        rows.push_back({all.integer(0), all.value(1), all.value(2), all.value(3)});
    return rows;
}

// The source: the book with the reader's notes. The edition: the same book
// revised as `revision` says.
bool makeEditions(const std::vector<Row>& rows, const QString& folder, const Revision& revision,
                  Editions& editions)
{
    if (rows.size() < std::size_t(Notes))
        return false;
    QRandomGenerator random(23);
    std::vector<std::size_t> noted;
    if (revision.scatteredNotes) {
        std::vector<bool> taken(rows.size());
        while (noted.size() < std::size_t(Notes)) {
            const auto at = std::size_t(random.bounded(quint32(rows.size())));
            if (!taken[at]) {
                taken[at] = true;
                noted.push_back(at);
            }
        }
        std::sort(noted.begin(), noted.end());
    } else {
        for (int i = 0; i < Notes; ++i)
            noted.push_back(std::size_t(i) * (rows.size() / Notes));
    }
    std::vector<std::pair<qint64, QString>> notes;
    for (std::size_t i = 0; i < noted.size(); ++i)
        notes.emplace_back(rows[noted[i]].id,
                           QStringLiteral("My note %1 on this section,\r\nwith a second line.").arg(i));

    std::vector<Row> edition;
    edition.reserve(rows.size() + rows.size() / 50);
    qint64 id = revision.firstId;
    const auto nextId = [&] {
        const qint64 given = id;
        id += revision.idStep;
        return given;
    };
    QSet<qint64> notedIds;
    for (const auto& [noteId, text] : notes)
        notedIds.insert(noteId);
    int notedSeen = 0;
    for (const Row& row : rows) {
        const quint32 roll = random.bounded(1000u);
        if (roll < revision.deleted)
            continue;
        Row changed = row;
        changed.id = nextId();
        // One word changed in every 23rd annotated section, as a corrected
        // edition does; only in sections of ten words or more, where one
        // word is within the likeness needed.
        QStringList words = row.body.toString().split(QLatin1Char(' '));
        const bool correctedNote =
            notedIds.contains(row.id) && ++notedSeen % 23 == 0 && words.size() >= 10;
        const bool edited = roll < revision.deleted + revision.edited;
        if (edited || correctedNote) {
            for (int k = 0; k < (edited ? revision.editedWords : 1); ++k)
                words[random.bounded(int(words.size()))] = QStringLiteral("amended");
            changed.body = words.join(QLatin1Char(' '));
            if (notedIds.contains(row.id))
                editions.changedNoted.insert(row.id);
        }
        edition.push_back(changed);
        const quint32 insertFrom = revision.deleted + revision.edited;
        if (roll >= insertFrom && roll < insertFrom + revision.inserted) {
            const qint64 newId = nextId();
            edition.push_back({newId, QStringLiteral("A section new in this edition, number %1.").arg(id),
                               row.page, row.roman});
        }
    }
    const QDir dir(folder);
    editions.source = dir.filePath(revision.name + QStringLiteral("-source.mdb"));
    editions.edition = dir.filePath(revision.name + QStringLiteral("-edition.mdb"));
    editions.fresh = dir.filePath(revision.name + QStringLiteral("-edition-run.mdb"));
    editions.exportFile = dir.filePath(revision.name + QStringLiteral("-export.json"));
    editions.plainFile = dir.filePath(revision.name + QStringLiteral("-plain.json"));
    if (!writeRows(editions.source, rows, notes) || !writeRows(editions.edition, edition, {}))
        return false;
    QString error;
    if (!annotations::readBookNotes(editions.source, &editions.notes, &error))
        return false;
    editions.exportBytes = annotations::notesFileBytes(editions.notes);
    return true;
}

// Drops the file at `path` from the page cache, as after a reboot or once
// other files have taken its place: written out first, then let go.
void dropFromCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// With `store` false the notes are placed but not stored: what placing
// costs apart from SQLite's writing of the pages they change.
// With `cold` the edition is read from the disk, not the page cache.
void carryNotes(benchmark::State& state, const std::shared_ptr<Editions>& editions,
                const QString& backups, bool store, bool cold = false)
{
    annotations::ImportReport report;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(editions->fresh);
        QFile::copy(editions->edition, editions->fresh);
        if (cold)
            dropFromCache(editions->fresh);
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

// Every body of both books, stepped through with the sqlite3 C API; with
// `cold`, the edition read from the disk.
void readBothBooks(benchmark::State& state, const std::shared_ptr<Editions>& editions,
                   bool cold = false)
{
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropFromCache(editions->edition);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(readEveryBody(editions->source) + readEveryBody(editions->edition));
    }
}

// The notes were gathered in advance, so only making and writing the export is timed. The counter
// takes its size from the text made in makeEditions(), not from the file written here.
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
        // O_TRUNC empties the file left by the iteration before, so the full length is written
        // anew each time.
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
    for (auto _ : state)
        benchmark::DoNotOptimize(readEveryBody(editions->source));
}

} // namespace

NotesBench::NotesBench(const QString& book, const QString& folder)
    : m_editions(std::make_shared<Editions>())
    , m_revised(std::make_shared<Editions>())
    , m_backups(QDir(folder).filePath(QStringLiteral("notes-backups")))
{
    const std::vector<Row> rows = readRows(book);
    if (!makeEditions(rows, folder, Today, *m_editions) ||
        !makeEditions(rows, folder, Revised, *m_revised)) {
        std::fprintf(stderr, "velmarin_bench: could not build the editions for the notes\n");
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
    const std::shared_ptr<Editions> revised = m_revised;
    add("notes_carry_revised", [revised, backups](benchmark::State& state) {
        carryNotes(state, revised, backups, true);
    });
    add("notes_carry_revised_baseline",
        [revised](benchmark::State& state) { readBothBooks(state, revised); });
    add("notes_carry_revised_cold", [revised, backups](benchmark::State& state) {
        carryNotes(state, revised, backups, true, true);
    });
    add("notes_carry_revised_cold_baseline",
        [revised](benchmark::State& state) { readBothBooks(state, revised, true); });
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
    summary.printRatio("carry to an edition revised more, notes scattered / the same",
                       name("notes_carry_revised", label), name("notes_carry_revised_baseline", label),
                       2.0);
    summary.printRatio("  the same, the edition read from the disk / the same",
                       name("notes_carry_revised_cold", label),
                       name("notes_carry_revised_cold_baseline", label), 2.0);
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
