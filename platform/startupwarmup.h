#pragma once

#include <thread>

namespace platform {

// Loads, on threads of their own, two things the first window would
// otherwise wait for on the main thread: the font database (fontconfig's
// configuration and caches, Qt's list of the installed fonts) and the image
// format plugins that the first icon looks through. Qt keeps both behind its
// own locks and shares them between threads, so a look-up that comes first
// waits for the load or does it itself. Made once the application object
// exists; the destructor waits for the threads.
class StartupWarmUp {
public:
    StartupWarmUp();
    ~StartupWarmUp();

    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

private:
    std::thread m_fonts;
    std::thread m_imageFormats;
};

} // namespace platform
