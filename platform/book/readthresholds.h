// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace platform {

// The sizes by which the book engine shares out its reads of the file. The
// defaults suit the machine the program runs on; the tests set smaller ones
// so that a small book takes the paths a large one takes on a machine of
// many cores (many chunks of rows in a range, a scan split into parts).
struct ReadThresholds {
    // Rows read per statement. Each statement is a read transaction of its
    // own, so a note written meanwhile waits a few milliseconds at most.
    int rowsPerChunk = 4096;
    // Below this size a book is scanned on one connection: the others would
    // cost more to open than they save.
    qint64 partedScanBytes = 8 << 20;
    // A scan is split into as many parts as there are processors, up to
    // this many: the reads are mostly copies from the disk cache.
    unsigned mostScanParts = 8;
    // The processors the reads are shared out by; 0 for the machine's own.
    unsigned processors = 0;
};

// The thresholds every read uses. Set them before a book is opened: the
// readers take them as they start, on threads of their own.
const ReadThresholds& readThresholds();
void setReadThresholds(const ReadThresholds& thresholds);

// readThresholds().processors, or the machine's processors (at least 1).
unsigned readingProcessors();

} // namespace platform
