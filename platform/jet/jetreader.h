// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/bookdatabase.h"

#include <QString>

#include <memory>

namespace platform {

// True when the file begins like a Microsoft Jet or ACE database ("Standard
// Jet DB" or "Standard ACE DB" at offset 4). Reads a few bytes, writes none.
bool isJetFile(const QString& path);

// The reason given for a Jet file whose bytes do not hold together.
QString jetDamagedReason();

// Reads tblMain of a Jet database file row by row, opening the file
// read-only: not one of its bytes changes. Each field is read from the
// file's own bytes, so a value of any length comes back whole, NULL stays
// apart from empty text, and JET4 text is decoded as UTF-16 (characters
// outside the Basic Multilingual Plane included); JET3 text is decoded from
// the file's code page.
//
// Rows come in the order they lie in the file, which is not ID order: a row
// that Jet moved when it was edited comes back at its new place.
//
// One reader per import, used on one thread.
class JetReader {
public:
    JetReader();
    ~JetReader();
    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;

    // Opens `path` and finds tblMain with its five fields, names matched
    // without regard to case; other fields are ignored. False, with
    // reason(), when the file is missing, cannot be opened as a Jet
    // database, or lacks the table or a field.
    bool open(const QString& path);

    // Reads the next row. False at the end of the table, or on a failure
    // (failed() and reason() tell): a damaged row, or an ID or page that is
    // not a whole number.
    bool next(Section& row);

    // After next() has returned false without failing: checks that the rows
    // read are the rows the table says it holds. A damaged file may give
    // fewer rows, or none, without an error from the library.
    bool checkComplete();

    bool failed() const;
    // Why the file cannot be read, worded for the reader (the file name is
    // not part of it).
    QString reason() const;

    // The number of rows the table definition claims: a guide for progress,
    // not to be trusted on its own.
    qint64 declaredRows() const;
    qint64 rowsRead() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
