// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagenavigator.h"

#include "reading/datacontrol.h"
#include "reading/pagecomposer.h"

#include "core/messages.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"

namespace reading {

PageNavigator::PageNavigator(ReadingContext context, PageComposer& composer)
    : m_context(context)
    , m_composer(composer)
{
}

void PageNavigator::onReposition()
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return;
    ViewFlags& flags = m_context.flags;
    // Success is assumed; only a failed find during a page search clears it.
    flags.PageFound = true;
    if (records->notifyingFailedFind()) {
        if (flags.PageSearchActive) {
            flags.PageFound = false;
            return;
        }
        showMessage(m_context.platform.messageBox(), &m_context.window, NoMoreTextMessage);
    }
    if (records->bof() && records->eof()) {
        // An empty query result: the whole book comes back. An empty book
        // has nothing to come back to.
        if (records->isTableSource())
            return;
        showMessage(m_context.platform.messageBox(), &m_context.window, EmptyResultMessage);
        records->setTableSource();
        records->refresh();
        return;
    }
    // The composer itself moves through the records while it gathers a page, and those moves must
    // not start another composition.
    if (!flags.ComposingPage)
        m_composer.WriteTextToScreen();
}

void PageNavigator::changePage(int page)
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return; // the book is not open yet
    m_context.flags.PageSearchActive = true;
    if (!records->isTableSource())
        showMessage(m_context.platform.messageBox(), &m_context.window, UnQueryFirstMessage);
    else
        searchPage(page);
    m_context.flags.PageSearchActive = false;
}

bool PageNavigator::searchPage(qint64 page)
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return false;
    records->findFirst(platform::Criterion::pageEquals(page));
    // Tries up to ten following pages and stops at the first hit: if sections start on 52 but not
    // on 50 or 51, asking for 50 ends at k = 2.
    for (int k = 1; k <= 10 && !m_context.flags.PageFound; ++k)
        records->findFirst(platform::Criterion::pageEquals(page + k));
    return m_context.flags.PageFound;
}

} // namespace reading
