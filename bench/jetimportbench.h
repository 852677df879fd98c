// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class RatioSummary;

// The import of a reader's Jet book of BenchRows rows, and of one of as
// many rows of short text, each beside mdb-export of the same file in the
// same run, and the import's peak memory.
class JetImportBench {
public:
    static constexpr int BenchRows = 100000;

    // Takes "--jet PATH" (a Jet book to use instead of writing one) out of
    // the arguments.
    JetImportBench(int& argc, char** argv);

    // Writes the Jet books not given and registers the benchmarks; false
    // with a message on standard error when a book cannot be had.
    bool registerBenchmarks();

    // Prints the ratio of import to mdb-export, and the peak memory of an
    // import of a tenth of the book and of the whole book.
    void printResults(const RatioSummary& summary) const;

private:
    QString write(int rows, const QString& fileName, bool shortBodies = false);

    QString m_book;
    QString m_tenth;
    QString m_shortRows;
    std::unique_ptr<QTemporaryDir> m_folder;
};
