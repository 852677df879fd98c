// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/readthresholds.h"

#include <algorithm>
#include <thread>

namespace platform {
namespace {

// Keeps one set of thresholds for the process in a local static, built on first use and shared by
// the functions below.
ReadThresholds& current()
{
    static ReadThresholds thresholds;
    return thresholds;
}

} // namespace

const ReadThresholds& readThresholds()
{
    return current();
}

void setReadThresholds(const ReadThresholds& thresholds)
{
    current() = thresholds;
}

unsigned readingProcessors()
{
    const unsigned set = current().processors;
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
    return set ? set : std::max(1u, std::thread::hardware_concurrency());
}

} // namespace platform
