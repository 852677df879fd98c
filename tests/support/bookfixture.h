// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace testsupport {

// One row of a fixture book; a null QVariant stores NULL, and a QByteArray
// text of those very bytes (to store text that is not well-formed UTF-8).
struct Row {
    qint64 id = 0;
    QVariant body;
    QVariant page;
    QVariant roman;
    QVariant note;
};

// Writes an SQLite book with tblMain holding `rows` to `path` (replacing any
// file there), its text held in `encoding` ("UTF-8", "UTF-16le", ...).
// Fails the current test on an error.
void writeBook(const QString& path, const QList<Row>& rows, const char* encoding = "UTF-8");

// `count` sections with IDs 1..count, body "Section <id>", page = 3 + id / 2,
// roman "Part A" for the first half and "Part B" for the rest.
QList<Row> simpleRows(int count);

// 300 long sections (body "Section <id> " forty times, page 3 + id / 2,
// roman "Part"), the first holding `firstNote`, written to `path` with a page
// of the file in their middle zeroed: the book opens, and no scan of the
// whole table gets through.
void writeBookDamagedInTheMiddle(const QString& path, const QVariant& firstNote = {});

// Puts a 4 KB page of the book file (numbered from 1) out of place, as a
// damaged disk or copy leaves it: swapped with page `to`, or with `copy`
// written over it. The book still opens; reading it in key order goes astray
// with no error from SQLite.
void misplacePage(const QString& path, int from, int to, bool copy = false);

// The book of `rows` as a writer leaves it when it stops half-way through
// setting every note to `note`: some pages written, and the journal that
// holds what they were beside it, at <path>-journal.
void writeHalfWrittenBook(const QString& path, const QList<Row>& rows, const QString& note);

// Puts beside the book the write-ahead log (-wal) of another database, as a
// copy or a sync tool can leave it.
void writeForeignWriteAheadLog(const QString& bookPath);

// Runs one SQL statement on a book file (to break it, or read it back).
void execSql(const QString& path, const QString& sql);
// The note of the section with that ID as stored in the file.
QVariant storedNote(const QString& path, qint64 id);

} // namespace testsupport
