// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/readthresholds.h"

#include <QtGlobal>

namespace testsupport {

// ctest runs some tests a second time with VELMARIN_SMALL_READS set: their
// small books are then read as a large book is on a machine of many cores,
// in chunks of a few rows and in several parts at once, so that those paths
// are tried whatever the machine running the tests.
inline void takeSmallReadsWhenAsked()
{
    if (!qEnvironmentVariableIsSet("VELMARIN_SMALL_READS"))
        return;
    platform::ReadThresholds small;
    small.rowsPerChunk = 7;
    small.partedScanBytes = 0;
    small.processors = 5;
    platform::setReadThresholds(small);
}

} // namespace testsupport
