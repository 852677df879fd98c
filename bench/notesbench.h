// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class RatioSummary;

// The benchmarks of the notes outside the book, on the scaled book: carrying
// 5,000 notes to a new edition of it (2 % of the sections edited by a word,
// and one in 23 of the annotated ones, 0.5 % inserted, 0.5 % deleted, every
// ID shifted; the counter changed_noted_lost counts the notes on sections
// changed by a word that were not placed, which should be none) beside reading both
// books' bodies with the sqlite3 C API, and exporting those notes beside
// writing the same bytes plainly; and carrying 5,000 notes scattered at
// random to an edition revised more (10 % edited by three words, 2 %
// inserted, 2 % deleted, renumbered so that most old IDs name another
// section), also with that edition read from the disk rather than the
// page cache, each beside reading both books' bodies in the same state.
// The editions are built in `folder` first; the book with the notes of
// the first pair also serves the launch of a book with notes.
class NotesBench {
public:
    NotesBench(const QString& book, const QString& folder);
    ~NotesBench();

    // Empty, with a message, when the editions could not be built.
    QString notedBook() const;

    void registerBenchmarks(const QString& label);
    static void printRatios(const RatioSummary& summary, const QString& label);

    // The two editions and the notes, built once.
    struct Editions;

private:
    std::shared_ptr<Editions> m_editions;
    std::shared_ptr<Editions> m_revised;
    QString m_backups;
};
