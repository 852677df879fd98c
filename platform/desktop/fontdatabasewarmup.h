// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace platform {

// Loads the font database (fontconfig's configuration and caches, Qt's list
// of the installed fonts) on a thread of its own, which the first text box
// would otherwise wait some milliseconds for on the main thread. Qt keeps
// the database behind its own lock and shares it between threads, so a
// look-up that comes first waits for the load. Made once the application
// object exists; the destructor waits for the thread.
class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();

    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace platform
