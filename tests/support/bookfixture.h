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

// Runs one SQL statement on a book file (to break it, or read it back).
void execSql(const QString& path, const QString& sql);
// The note of the section with that ID as stored in the file.
QVariant storedNote(const QString& path, qint64 id);

} // namespace testsupport
