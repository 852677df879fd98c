// SPDX-License-Identifier: GPL-3.0-or-later
#include "sectionlist.h"

#include "reading/datacontrol.h"

#include "core/messages.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace reading {

SectionList::SectionList(ReadingContext context, QComboBox& cmbGoto)
    : m_context(context)
    , m_cmbGoto(cmbGoto)
{
    connect(&m_cmbGoto, &QComboBox::activated, this, &SectionList::cmbGoto_Click);
}

void SectionList::fill(const QStringList& titles)
{
    m_cmbGoto.clear();
    m_cmbGoto.addItems(titles);
    // The list is narrower than the longest title; its drop-down is not.
    m_cmbGoto.view()->setMinimumWidth(m_cmbGoto.view()->sizeHintForColumn(0) + 24);
    // The flag makes cmbGoto_Click() return at once, so selecting the first entry cannot move the
    // book.
    m_context.flags.SectionListFilling = true;
    m_cmbGoto.setCurrentIndex(0);
    m_context.flags.SectionListFilling = false;
}

void SectionList::cmbGoto_Click(int index)
{
    if (m_context.flags.SectionListFilling)
        return;
    if (m_context.flags.QueryActive) {
        showMessage(m_context.platform.messageBox(), &m_context.window, QueryRefusal,
                    platform::MessageIcon::Exclamation);
        return;
    }
    platform::RecordSet* records = m_context.datMain.Recordset();
    // A negative index means no entry, and before the book is open there is nothing to search.
    if (!records || index < 0)
        return;
    records->findFirst(platform::Criterion::romanEquals(m_cmbGoto.itemText(index).trimmed()));
}

} // namespace reading
