/*
 * Runs two Qt look-ups on threads only for what they load, discarding the results.
 */
#include "startupwarmup.h"

#include <QFontDatabase>
#include <QImageReader>

namespace platform {

StartupWarmUp::StartupWarmUp()
    : m_fonts([] { QFontDatabase::families(); })
    , m_imageFormats([] { QImageReader::supportedImageFormats(); })
{
}

StartupWarmUp::~StartupWarmUp()
{
    // A std::thread destroyed while still joinable calls std::terminate.
    m_fonts.join();
    m_imageFormats.join();
}

} // namespace platform
