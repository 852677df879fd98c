// SPDX-License-Identifier: GPL-3.0-or-later
#include "querymode.h"

#include "search/headersindex.h"
#include "search/querydialog.h"

#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "reading/datacontrol.h"

#include <QWidget>

namespace search {

QueryMode::QueryMode(reading::ReadingContext context, QLineEdit& txtFind)
    : m_context(context)
    , m_txtFind(txtFind)
{
}

void QueryMode::showDialog()
{
    QueryDialog* dialog = findOpenDialog<QueryDialog>(m_context.window);
    if (!dialog)
        dialog = new QueryDialog(*this);
    platform::bringToFront(dialog);
}

bool QueryMode::open(const platform::BodyQuery& query)
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return false;
    // Set before refresh(), so that the reposition handling composes the first page with the flag
    // already up.
    m_context.flags.QueryActive = true;
    records->setQuerySource(query);
    // On failure the flag and the new query source stay set, while m_shown still names the query
    // before; UnQuery() starts from this state.
    if (!records->refresh())
        return false;
    if (records->isTableSource()) {
        // Nothing matched, and the whole book is back.
        m_context.flags.QueryActive = false;
        m_shown.reset();
    } else {
        m_shown = query;
    }
    // Reached with matches and without, since both have replaced the rows an open index lists.
    refillOpenHeadersIndex(m_context);
    return true;
}

void QueryMode::UnQuery()
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return;
    m_context.flags.QueryActive = false;
    records->setTableSource();
    if (records->refresh()) {
        m_shown.reset();
        refillOpenHeadersIndex(m_context);
        return;
    }
    // Nothing was reopened: the record set still holds the last query's
    // sections, or the whole book.
    if (m_shown) {
        // No refresh() here: only the source and the flag are turned back to match rows that never
        // changed. If query B failed to open over query A, m_shown is still A, and A becomes the
        // source again. With m_shown empty, the table source and the lowered flag set above
        // already describe the whole book.
        records->setQuerySource(*m_shown);
        m_context.flags.QueryActive = true;
    }
}

QString numberFoundMessage(int count)
{
    return QStringLiteral("Query Results:\r\n\r\nThere were ") + QString::number(count) +
           QStringLiteral(" paragraph/sections found.\r\n\r\nTo see a nice list of their headers "
                          "choose the VIEW menu then the HEADERS INDEX option.");
}

void ShowNumberFound(const reading::ReadingContext& context)
{
    const platform::RecordSet* records = context.datMain.Recordset();
    // A query that matched nothing has gone back to the table source by now, so no count of zero
    // is shown from here.
    if (!records || records->isTableSource())
        return;
    showMessage(context.platform.messageBox(), &context.window,
                numberFoundMessage(records->recordCount()));
}

} // namespace search
