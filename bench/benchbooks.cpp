// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchbooks.h"

#include "platform/book/sqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>

// Finds or makes the books the benchmarks read, and reads one through plain SQLite as a baseline.
// The constructor takes the two path options out of the arguments; a book not named there is
// settled at its first request and its path remembered. The late-hit book starts from the scaled
// one, so asking for it can set off that generation. Whatever is written shares one temporary
// folder, made when first needed.
BenchBooks::BenchBooks(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--book") == 0)
            m_sample = QString::fromLocal8Bit(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--scaled") == 0)
            m_scaled = QString::fromLocal8Bit(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    // With "prog --book a.mdb --x", `kept` ends at 2: "prog --x". A trailing "--book" without a
    // path stays in.
    argc = kept;
}

QString BenchBooks::sampleBook()
{
    if (m_sample.isEmpty())
        m_sample = QFileInfo::exists(QStringLiteral(VELMARIN_SAMPLE_BOOK))
                       ? QStringLiteral(VELMARIN_SAMPLE_BOOK)
                       : generate(1, QStringLiteral("morvak.mdb"));
    return m_sample;
}

QString BenchBooks::scaledBook()
{
    if (m_scaled.isEmpty())
        m_scaled = generate(ScaleFactor, QStringLiteral("morvak-x%1.mdb").arg(ScaleFactor));
    return m_scaled;
}

QString BenchBooks::lateHitBook(const char* text)
{
    const QString scaled = scaledBook();
    if (scaled.isEmpty())
        return {};
    // No folder exists yet when the scaled book came from the command line.
    if (!m_folder)
        m_folder = std::make_unique<QTemporaryDir>();
    const QString path = m_folder->filePath(QStringLiteral("morvak-late-hit.mdb"));
    // QFile::copy never overwrites, so the copy of an earlier call must go first; its path is
    // reused.
    QFile::remove(path);
    platform::SqliteConnection book;
    if (!QFile::copy(scaled, path) ||
        !book.open(path, platform::SqliteConnection::Access::ReadWrite)) {
        std::fprintf(stderr, "velmarin_bench: could not write %s\n", qPrintable(path));
        return {};
    }
    // Of 250 sections, OFFSET 247 picks the 248th in ID order.
    platform::SqliteStatement mark(
        book, "UPDATE tblMain SET body = body || ' ' || ?1 WHERE ID = (SELECT ID FROM tblMain "
              "ORDER BY ID LIMIT 1 OFFSET (SELECT count(*) * 99 / 100 FROM tblMain))");
    if (!mark.bind(1, QString::fromLatin1(text)) || !mark.run())
        return {};
    return path;
}

QString BenchBooks::generate(int scale, const QString& fileName)
{
    if (!m_folder)
        m_folder = std::make_unique<QTemporaryDir>();
    const QString path = m_folder->filePath(fileName);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(VELMARIN_MAKEBOOK),
               {QStringLiteral("--scale"), QString::number(scale), path});
    // Waits without a time limit; a tool that never started also fails here. The empty result is
    // not remembered, so the next request tries again.
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        std::fprintf(stderr, "velmarin_bench: could not write %s with %s\n", qPrintable(path),
                     VELMARIN_MAKEBOOK);
        return {};
    }
    return path;
}

std::size_t readEveryBody(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT body FROM tblMain ORDER BY ID", -1, &statement, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        // Asked after the text, so the count is of its UTF-8 bytes.
        bytes += std::size_t(sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
}
