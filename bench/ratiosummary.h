#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console reporter, keeping each benchmark's real time per iteration so
// that the figures can be printed after the run as ratios to their
// baselines.
class RatioSummary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Seconds per iteration of the named benchmark, or 0 when it did not run.
    double seconds(const std::string& name) const;

    enum class Unit { Milliseconds, Microseconds };

    // Prints "label: a / b = ratio" when both ran, the times in `unit`.
    void printRatio(const std::string& label, const std::string& numerator,
                    const std::string& denominator, Unit unit = Unit::Milliseconds) const;
    void printMilliseconds(const std::string& label, const std::string& name, double limitMs) const;

private:
    std::map<std::string, double> m_seconds;
};
