// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <memory>

// What most baselines of the bench do: every body of the book at `path`,
// stepped through in ID order with SQLite's own C API and nothing more; the
// bytes read.
std::size_t readEveryBody(const QString& path);

// The two books the benchmarks read: the sample book and the same book
// scaled up a hundredfold. Paths given on the command line are used as they
// are; a book not given is written by the sample book generator into a
// temporary folder that lives as long as this object.
class BenchBooks {
public:
    static constexpr int ScaleFactor = 100;

    // Takes "--book PATH" and "--scaled PATH" out of the arguments, leaving
    // the rest for the benchmark library.
    BenchBooks(int& argc, char** argv);

    // Empty with a message on standard error when a book cannot be had.
    QString sampleBook();
    QString scaledBook();
    // A copy of the scaled book in which one section, 99 % of the way in,
    // ends with `text`: a find for it from the start hits far in the book.
    QString lateHitBook(const char* text);

private:
    QString generate(int scale, const QString& fileName);

    QString m_sample;
    QString m_scaled;
    std::unique_ptr<QTemporaryDir> m_folder;
};
