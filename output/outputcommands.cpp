// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/outputcommands.h"

#include "output/copytext.h"
#include "output/pagetexts.h"
#include "output/printtext.h"
#include "output/savetextfile.h"
#include "output/temporarywindow.h"

#include "core/messages.h"

#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"
#include "reading/datacontrol.h"

namespace output {
namespace {

// Carries out the main window's output commands: the text boxes are read at the moment of the call
// and their text goes to the print, save and clipboard functions. Between calls the object
// remembers the copies last chosen and the temporary window. Failures to print are reported from
// here, under a common opening line; saving and copying show their own messages.
QString printFailure(const QString& reason)
{
    return QStringLiteral("The page could not be printed.\r\n\r\n") + reason;
}

} // namespace

OutputCommands::OutputCommands(reading::ReadingContext context, platform::TextBox& txtMain,
                               platform::TextBox& txtNote)
    : m_context(context)
    , m_txtMain(txtMain)
    , m_txtNote(txtNote)
{
}

OutputCommands::~OutputCommands()
{
    // The temporary window deletes itself when it is closed, which sets the QPointer to null, so
    // this affects just a window that still exists.
    delete m_temporaryWindow;
}

void OutputCommands::printPage()
{
    platform::Platform& platform = m_context.platform;
    QWidget* window = &m_context.window;
    const std::optional<platform::PrintChoice> choice =
        platform.dialogs().choosePrinter(window, m_copies);
    if (!choice)
        return;
    // Kept as soon as the dialog is confirmed, so the number is offered again even when the
    // printing below fails.
    m_copies = choice->copies;

    const platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records || !records->hasCurrent()) {
        showMessage(platform.messageBox(), window,
                    printFailure(QStringLiteral("No section is current, so the page has no "
                                                "page number for its citation.")),
                    platform::MessageIcon::None);
        return;
    }
    QString reason;
    if (!PrintText(platform.printer(), *choice, pagePrintText(m_txtMain.text(), records->page()),
                   &reason))
        showMessage(platform.messageBox(), window, printFailure(reason),
                    platform::MessageIcon::None);
}

void OutputCommands::ExportText()
{
    QWidget& window = m_context.window;
    const QString text = exportFileText(window.windowTitle(), m_txtMain.text(), m_txtNote.text());
    saveTextFile(m_context.platform, &window,
                 textFileRequest(QStringLiteral("Save current page as text")), text);
}

void OutputCommands::copyPageSelection()
{
    copyToClipboard(m_context.platform, &m_context.window, m_txtMain.selText(), CopyRefusal);
}

void OutputCommands::showTemporaryWindow()
{
    // Deleting rather than closing destroys the old window at once, with whatever was typed in it,
    // so no two are open together.
    delete m_temporaryWindow;
    m_temporaryWindow = new TemporaryWindow(m_context.platform, m_context.display, m_txtMain.text(),
                                            &m_context.window);
    m_temporaryWindow->show();
}

} // namespace output
