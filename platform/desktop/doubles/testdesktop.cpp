// SPDX-License-Identifier: GPL-3.0-or-later
#include "testdesktop.h"

namespace platform {

// Records clipboard and event calls in members for a test to read back, with a hook that runs
// during event processing.
void TestDesktop::clearClipboard()
{
    m_clipboardText.clear();
    ++m_clipboardClears;
}

void TestDesktop::setClipboardText(const QString& text)
{
    m_clipboardText = text;
}

void TestDesktop::setScreenSizeTwips(int width, int height)
{
    m_screenWidth = width;
    m_screenHeight = height;
}

void TestDesktop::processEvents()
{
    ++m_processEventsCalls;
    // Calling an empty std::function would throw.
    if (onProcessEvents)
        onProcessEvents();
}

void TestDesktop::showPendingWindows()
{
    processEvents();
}

} // namespace platform
