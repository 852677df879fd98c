// SPDX-License-Identifier: GPL-3.0-or-later
#include "findtool.h"

#include "search/findtext.h"
#include "search/pagesearch.h"

#include "reading/datacontrol.h"

#include "core/listtext.h"
#include "core/messages.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace search {
namespace {

using platform::RecordSet;

RecordSet::Direction directionOf(int index)
{
    switch (index) {
    case FindTool::Previous: return RecordSet::Direction::Previous;
    case FindTool::First: return RecordSet::Direction::First;
    case FindTool::Last: return RecordSet::Direction::Last;
    default: return RecordSet::Direction::Next;
    }
}

} // namespace

FindTool::FindTool(reading::ReadingContext context, platform::TextBox& txtMain,
                   const FindControls& controls)
    : QObject(&controls.txtFind)
    , m_context(context)
    , m_txtMain(txtMain)
    , m_txtFind(controls.txtFind)
    , m_optFind(controls.optFind)
    , m_cmdFind(controls.cmdFind)
{
    for (int i = 0; i < int(m_cmdFind.size()); ++i)
        connect(m_cmdFind[i], &QPushButton::clicked, this, [this, i] { cmdFind_Click(i); });
    m_txtFind.installEventFilter(this);
}

void FindTool::cmdFind_Click(int index)
{
    // The widened text stays in the box, where the reader sees it; the next
    // find strips it again, so it never widens further.
    m_txtFind.setText(findTextFor(m_txtFind.text(), m_optFind[WholeWord]->isChecked()));
    const QString findText = m_txtFind.text();
    if (trimBlanks(findText).isEmpty()) {
        showMessage(m_context.platform.messageBox(), &m_context.window, EmptyTextMessage);
        return;
    }
    m_txtMain.setFocus();
    if (index == Next && SearchCurrentTxtBox(m_txtMain, findText))
        return;
    findSection(index, findText);
}

void FindTool::findSection(int index, const QString& findText)
{
    RecordSet* records = m_context.datMain.Recordset();
    if (!records || !records->hasCurrent())
        return;
    // A find never leaves a note that cannot be stored: the note box has
    // told the reader, and the page stays.
    if (!records->storePendingNote())
        return;
    const RecordSet::Bookmark saved = records->bookmark();
    if (!records->find(directionOf(index), platform::Criterion::bodyContains(findText))) {
        // The failed find's notification has reported it and shown the page
        // again.
        records->setBookmark(saved);
        showMessage(m_context.platform.messageBox(), &m_context.window, NoMoreParagraphsMessage);
        return;
    }
    selectFirstOccurrence(m_txtMain, findText);
}

bool FindTool::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_txtFind || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A modifier alone types nothing; Ctrl+C in the box must still find the
    // page's selection to copy.
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
        key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter)
        m_cmdFind[Next]->click();
    // After Enter the caret stands at the start of the found text.
    m_txtMain.setSelLength(0);
    return enter;
}

} // namespace search
