// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include <QPointer>

namespace platform {
class TextBox;
}

namespace output {

class TemporaryWindow;

// The main window's output commands: printing and exporting the page on
// screen, copying the page's selection and the temporary window.
class OutputCommands {
public:
    OutputCommands(reading::ReadingContext context, platform::TextBox& txtMain,
                   platform::TextBox& txtNote);
    ~OutputCommands();

    // File > "&Print": the print dialog, then the page with its citation
    // line. A cancel is silent; a page that cannot be printed is reported
    // with the reason.
    void printPage();
    // File > "&Export to Text File": the caption, the page and the note
    // into a text file the reader names.
    void ExportText();
    // Edit > "&Copy": the page's selection onto the clipboard.
    void copyPageSelection();
    // View > "&This text in new window...": closes the temporary window if
    // one is open and opens a fresh one on the page.
    void showTemporaryWindow();

    static inline const QString CopyRefusal = QStringLiteral("Please highlight some text first");

private:
    reading::ReadingContext m_context;
    platform::TextBox& m_txtMain;
    platform::TextBox& m_txtNote;
    // The print dialog offers the copies last chosen in it.
    int m_copies = 1;
    QPointer<TemporaryWindow> m_temporaryWindow;
};

} // namespace output
