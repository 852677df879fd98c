// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Minimum, median and maximum of a figure over the repetitions of a run.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
    bool empty() const { return median <= 0; }
};

// The console reporter, keeping each benchmark's real time per iteration
// (and its counters) for every repetition, so that the figures can be
// printed after the run beside their baselines, as ratios.
class RatioSummary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Seconds per iteration of the named benchmark over its repetitions;
    // empty when it did not run.
    Spread seconds(const std::string& name) const;
    // The same for one of its counters.
    Spread counter(const std::string& name, const std::string& counter) const;

    // "label: a / b = ratio", each as min, median and max over the
    // repetitions (the ratio's spread pairs the repetitions in order, or
    // sets each against the baseline's median when their numbers differ), when
    // both ran; with the goal when one is given.
    void printRatio(const std::string& label, const std::string& numerator,
                    const std::string& denominator, double goal = 0) const;
    // The same for figures already gathered.
    static void printRatio(const std::string& label, const std::vector<double>& numerator,
                           const std::vector<double>& denominator, double goal,
                           const char* unit = "ms", double scale = 1e3);
    // "label: time in ms", against the time the reader may wait.
    void printMilliseconds(const std::string& label, const std::string& name,
                           double limitMs) const;

    std::vector<double> values(const std::string& name) const;
    std::vector<double> counterValues(const std::string& name, const std::string& counter) const;

private:
    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, std::map<std::string, std::vector<double>>> m_counters;
};

Spread spreadOf(std::vector<double> values);
