// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/journalrecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace annotations {

// A machine's journal: a first line naming the format, its version and the
// machine, then one record a line. Only that machine writes it, by
// appending whole lines synced to disk, or by writing a compacted file whole
// in its place.
struct JournalFile {
    static constexpr int Version = 1;

    QString machine; // the id of the machine that writes it
    QString name;    // that machine's name, for the reader
    std::vector<JournalRecord> records;
    int damagedLines = 0;
};

// The first line of a journal.
QByteArray journalHeader(const QString& machine, const QString& name);

// A journal's bytes whole, for the file written in place of a compacted one.
QByteArray journalBytes(const JournalFile& journal);

// How reading a journal went.
enum class JournalRead {
    Read,
    NotAJournal,  // no header of this format
    LaterVersion, // written by a later version of the program
};

// Reads a journal's bytes: every whole line; a damaged one is counted and
// skipped, a last line without its line feed (a sync tool still copying, or
// a write that never finished) left to be read again later.
JournalRead parseJournal(const QByteArray& bytes, JournalFile* journal);

// "notes-<name>-<id>.jsonl", the name reduced to letters, digits, '.', '_'
// and '-'.
QString journalFileName(const QString& name, const QString& machine);
// Whether a file of the folder is read as a journal: "notes-*.jsonl", a sync
// tool's conflict copies of one included; hidden files (a sync tool's files
// in progress) are not.
bool isJournalFileName(const QString& fileName);

} // namespace annotations
