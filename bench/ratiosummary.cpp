// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratiosummary.h"

#include <algorithm>
#include <cstdio>

// Collects the figures of a run as the benchmark library reports them, then prints them as ratios.
// ReportRuns appends each repetition's time, in seconds, and its counters under the benchmark's
// name; the print methods fetch these lists and reduce them here to a minimum, median and maximum.
// They must therefore be called after the run. A name without figures yields an empty list, whose
// Spread is empty, and its line is left out.
Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    // Sorts the function's own copy; the caller's list keeps the order of repetitions, which
    // printRatio needs for pairing.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Of 1, 2, 4, 8 the median is (2 + 4) / 2 = 3; of three values it is the middle one.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

void RatioSummary::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // With repetitions the library also reports aggregates such as the mean, which would be
        // counted as further repetitions.
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        // The bare name, without the suffixes for iterations and repetitions that the library adds
        // to the full one.
        const std::string name = run.run_name.function_name;
        // The time comes in the run's own unit: 250 ms divided by 1,000 is stored as 0.25 s.
        m_seconds[name].push_back(run.GetAdjustedRealTime() /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit));
        for (const auto& [key, value] : run.counters)
            m_counters[name][key].push_back(value.value);
    }
    ConsoleReporter::ReportRuns(runs);
}

std::vector<double> RatioSummary::values(const std::string& name) const
{
    const auto found = m_seconds.find(name);
    return found == m_seconds.end() ? std::vector<double>() : found->second;
}

std::vector<double> RatioSummary::counterValues(const std::string& name,
                                                const std::string& counter) const
{
    const auto found = m_counters.find(name);
    if (found == m_counters.end())
        return {};
    const auto values = found->second.find(counter);
    return values == found->second.end() ? std::vector<double>() : values->second;
}

Spread RatioSummary::seconds(const std::string& name) const
{
    return spreadOf(values(name));
}

Spread RatioSummary::counter(const std::string& name, const std::string& counter) const
{
    return spreadOf(counterValues(name, counter));
}

void RatioSummary::printRatio(const std::string& label, const std::vector<double>& numerator,
                              const std::vector<double>& denominator, double goal,
                              const char* unit, double scale)
{
    const Spread top = spreadOf(numerator);
    const Spread bottom = spreadOf(denominator);
    // A median of zero counts as empty too, so the division of the medians below has a positive
    // divisor.
    if (top.empty() || bottom.empty())
        return;
    // Repetitions are paired in order; a figure repeated a different number
    // of times than its baseline is set against the baseline's median, so
    // that the spread is over all of its repetitions and holds the median.
    const bool paired = numerator.size() == denominator.size();
    std::vector<double> ratios;
    for (std::size_t i = 0; i < numerator.size(); ++i) {
        const double base = paired ? denominator[i] : bottom.median;
        if (base > 0)
            ratios.push_back(numerator[i] / base);
    }
    const Spread ratio = spreadOf(ratios);
    // The quotient of the medians, not the median of the ratios: 2, 4, 9 over 1, 4, 3 gives 4 / 3
    // = 1.333, with 1 and 3 as min and max.
    const double median = top.median / bottom.median;
    std::printf("  %-52s %10.3f / %10.3f %s = %7.3f  (min %.3f, max %.3f)", label.c_str(),
                top.median * scale, bottom.median * scale, unit, median, ratio.min, ratio.max);
    if (goal > 0)
        std::printf("  goal <= %.2f: %s", goal, median <= goal ? "met" : "NOT MET");
    std::printf("\n");
}

void RatioSummary::printRatio(const std::string& label, const std::string& numerator,
                              const std::string& denominator, double goal) const
{
    printRatio(label, values(numerator), values(denominator), goal);
}

void RatioSummary::printMilliseconds(const std::string& label, const std::string& name,
                                     double limitMs) const
{
    const Spread s = seconds(name);
    if (s.empty())
        return;
    // The stored seconds become milliseconds before the test, and a median equal to the limit does
    // not meet it.
    std::printf("  %-52s %10.6f ms  (min %.6f, max %.6f)  goal < %g ms: %s\n", label.c_str(),
                s.median * 1e3, s.min * 1e3, s.max * 1e3, limitMs,
                s.median * 1e3 < limitMs ? "met" : "NOT MET");
}
