// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>
#include <vector>

class RatioSummary;

// The walk through the book with the find tool's "&Next", named
// "<what>/<label>", beside the bare record-set find making the same walk.
// The reading views the walks drive are widgets: this object owns them, and
// must end before the application object does.
class FindBenchmarks {
public:
    FindBenchmarks();
    ~FindBenchmarks();
    FindBenchmarks(const FindBenchmarks&) = delete;
    FindBenchmarks& operator=(const FindBenchmarks&) = delete;

    void registerOn(const QString& label, const QString& book);

    // Prints the time per step of the walk against the bare find's.
    static void printRatios(const RatioSummary& summary, const QString& label);

    // The main window's reading view and find tool over one book.
    struct Walk;

private:
    std::vector<std::unique_ptr<Walk>> m_walks;
};
