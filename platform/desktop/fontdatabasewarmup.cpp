// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontdatabasewarmup.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

// Lists the font families on a thread and drops the result, since only the loading matters.
FontDatabaseWarmUp::FontDatabaseWarmUp()
    : m_thread([] { QFontDatabase::families(); })
{
}

FontDatabaseWarmUp::~FontDatabaseWarmUp()
{
    // Destroying a thread that is still joinable would terminate the program.
    m_thread.join();
}

} // namespace platform
