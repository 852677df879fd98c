// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class RatioSummary;

// The benchmarks of the notes kept in step through a folder, each beside its
// baseline of the same run:
// - merging 10,000 records from three machines at start, by a machine new to
//   the folder, into the scaled book, beside reading the book's bodies;
// - storing a note with its journal line, beside the store alone (the
//   window's store, on the sample book);
// - reading 100,000 records at start: the memory they take beside the
//   journal's size.
class NotesInStepBench {
public:
    NotesInStepBench(const QString& sample, const QString& scaled, const QString& folder);
    ~NotesInStepBench();

    // False, with a message, when the books and journals could not be built.
    bool ready() const { return m_set != nullptr; }

    void registerBenchmarks();
    static void printRatios(const RatioSummary& summary);

    struct Set;

private:
    std::shared_ptr<Set> m_set;
};
