// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagecomposer.h"

#include "reading/caption.h"
#include "reading/datacontrol.h"
#include "reading/pagetext.h"

#include "platform/desktop/platform.h"
#include "platform/book/pagevalue.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"

#include <QLineEdit>

namespace reading {
namespace {

// Holds the hourglass and the composing flag for the length of a
// composition and clears both however it ends.
class CompositionScope {
public:
    CompositionScope(platform::Desktop& desktop, bool& composing)
        : m_desktop(desktop)
        , m_composing(composing)
    {
        m_desktop.setBusyPointer(true);
        m_composing = true;
    }
    ~CompositionScope()
    {
        m_composing = false;
        m_desktop.setBusyPointer(false);
    }
    CompositionScope(const CompositionScope&) = delete;
    CompositionScope& operator=(const CompositionScope&) = delete;

private:
    platform::Desktop& m_desktop;
    bool& m_composing;
};

} // namespace

PageComposer::PageComposer(ReadingContext context, platform::TextBox& txtMain, QLineEdit& txtFind)
    : m_context(context)
    , m_txtMain(txtMain)
    , m_txtFind(txtFind)
{
}

void PageComposer::WriteTextToScreen()
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (m_context.flags.ComposingPage || !records || !records->hasCurrent())
        return;

    QString caption;
    {
        CompositionScope scope(m_context.platform.desktop(), m_context.flags.ComposingPage);
        // Only the first section's note is shown: the others are not laid
        // out on the way through the page.
        const platform::RecordSet::NoteDisplayHold noteShownOnce(*records);
        m_txtMain.setText(QString());

        const platform::RecordSet::Bookmark first = records->bookmark();
        const QString FromPage = platform::pageText(records->page());
        QString pageText;
        for (int i = 1; i <= m_context.display.ParagraphsPerPage; ++i) {
            pageText += records->body() + SectionBreak;
            if (!records->moveNext())
                break; // the note of the first section could not be stored: stay on it
            if (records->eof()) {
                records->movePrevious();
                break;
            }
        }
        m_txtMain.setText(pageTextForDisplay(pageText));

        const QString ToPage = platform::pageText(records->page());
        records->setBookmark(first);
        caption = AssignCaption(FromPage, ToPage, records->roman(), m_context.flags.QueryActive);
    }
    m_context.window.setWindowTitle(caption);

    const int start = findSelectionStart(m_txtMain.text(), m_txtFind.text());
    if (start >= 0) {
        m_txtMain.setFocus();
        m_txtMain.select(start, int(m_txtFind.text().size()));
    }
}

} // namespace reading
