// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

class QLineEdit;

namespace platform {
class TextBox;
}

namespace reading {

// Composes the page that starts at the main record set's current record
// into the main text box, sets the window caption and selects the find text
// in the new page.
class PageComposer {
public:
    PageComposer(ReadingContext context, platform::TextBox& txtMain, QLineEdit& txtFind);

    void WriteTextToScreen();

private:
    ReadingContext m_context;
    platform::TextBox& m_txtMain;
    QLineEdit& m_txtFind;
};

} // namespace reading
