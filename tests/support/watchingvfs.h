// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace testsupport {

// An SQLite file layer over the default one that passes every call through
// (version 1: no shared memory, no mapping), so that a test can watch the
// writes and make them fail as a full disk would.
class WatchingVfs {
public:
    // Asked before each write, with the flags the file was opened with
    // (SQLITE_OPEN_MAIN_DB, SQLITE_OPEN_MAIN_JOURNAL, ...): SQLITE_OK lets
    // the write through, any other code is returned in its place.
    using Write = std::function<int(int openFlags, int amount)>;

    // Makes it the default, over the default there is now, with `write`.
    static void install(Write write);
    // Makes the layer it lies over the default again.
    static void remove();
};

} // namespace testsupport
