#include "ratiosummary.h"

#include <cstdio>

void RatioSummary::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            m_seconds[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioSummary::seconds(const std::string& name) const
{
    const auto found = m_seconds.find(name);
    return found == m_seconds.end() ? 0.0 : found->second;
}

void RatioSummary::printRatio(const std::string& label, const std::string& numerator,
                              const std::string& denominator, Unit unit) const
{
    const double top = seconds(numerator);
    const double bottom = seconds(denominator);
    if (top <= 0 || bottom <= 0)
        return;
    const bool ms = unit == Unit::Milliseconds;
    const double scale = ms ? 1e3 : 1e6;
    const char* symbol = ms ? "ms" : "us";
    std::printf("  %-48s %9.3f %s / %9.3f %s = %6.2f\n", label.c_str(), top * scale, symbol,
                bottom * scale, symbol, top / bottom);
}

void RatioSummary::printMilliseconds(const std::string& label, const std::string& name,
                                     double limitMs) const
{
    const double ms = seconds(name) * 1e3;
    if (ms <= 0)
        return;
    std::printf("  %-48s %9.3f ms (%s %.0f ms)\n", label.c_str(), ms,
                ms < limitMs ? "under" : "NOT under", limitMs);
}
