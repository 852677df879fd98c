// SPDX-License-Identifier: GPL-3.0-or-later
#include "notesearchdialog.h"

#include "reading/datacontrol.h"

#include "core/centerform.h"
#include "core/listtext.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"
#include "platform/desktop/windowfocus.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace annotations {
namespace {

using platform::RecordSet;


struct ButtonDesign {
    const char* caption;
    QRect place; // twips
};

// Indexed by the control array's index.
const std::array<ButtonDesign, 4> Buttons = {{
    {QT_TR_NOOP("Find &First"), {1050, 105, 1080, 375}},
    {QT_TR_NOOP("&Close"), {3360, 525, 1110, 375}},
    {QT_TR_NOOP("Find &Next"), {2205, 105, 1080, 375}},
    {QT_TR_NOOP("Find &Previous"), {3360, 105, 1110, 375}},
}};

// The buttons in the order they stand on screen, which is the tab order.
constexpr std::array<int, 4> TabOrder = {NoteSearchDialog::FindFirst, NoteSearchDialog::FindNext,
                                         NoteSearchDialog::FindPrevious, NoteSearchDialog::Close};

RecordSet::Direction directionOf(int index)
{
    switch (index) {
    case NoteSearchDialog::FindNext: return RecordSet::Direction::Next;
    case NoteSearchDialog::FindPrevious: return RecordSet::Direction::Previous;
    default: return RecordSet::Direction::First;
    }
}

} // namespace

// A dialog, not a tool window: the shortcuts of a tool window's parent stay
// live while the tool window is active, and the main window's "&Next",
// "&Previous" and "&First" would take this window's access keys.
NoteSearchDialog::NoteSearchDialog(reading::ReadingContext context, platform::TextBox& txtNote)
    : QDialog(&context.window, NoCloseBoxDialogFlags)
    , m_context(context)
    , m_txtNote(txtNote)
    , m_lblNoteSearch(new QLabel(tr("Find what:"), this))
    , m_txtNoteSearch(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmNoteSearch"));
    setWindowTitle(tr("Search Notes"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, SizeTwips);

    m_lblNoteSearch->setObjectName(QStringLiteral("lblNoteSearch"));
    platform::setGeometryTwips(m_lblNoteSearch, {105, 630, 840, 255});
    m_txtNoteSearch->setObjectName(QStringLiteral("txtNoteSearch"));
    platform::setGeometryTwips(m_txtNoteSearch, {945, 600, 2325, 285});
    platform::nameAfterLabel(m_lblNoteSearch, m_txtNoteSearch);

    for (const int i : TabOrder) {
        m_cmdNoteSearch[i] = new QPushButton(tr(Buttons[i].caption), this);
        m_cmdNoteSearch[i]->setObjectName(QStringLiteral("cmdNoteSearch(%1)").arg(i));
        // Enter always clicks "Find First", wherever the focus is.
        m_cmdNoteSearch[i]->setAutoDefault(false);
        platform::setGeometryTwips(m_cmdNoteSearch[i], Buttons[i].place);
        connect(m_cmdNoteSearch[i], &QPushButton::clicked, this,
                [this, i] { cmdNoteSearch_Click(i); });
    }
    m_cmdNoteSearch[FindFirst]->setDefault(true);
    // Esc rejects the dialog, which closes it like "&Close".

    // Load: the top right corner of the screen.
    const platform::Desktop& desktop = m_context.platform.desktop();
    PlaceForm(this, desktop, [&desktop](QSize outer) {
        return QPoint(desktop.screenWidthTwips() - outer.width(), 0);
    });
    m_txtNoteSearch->setFocus();
    platform::setUpDesignedWindow(this);
}

void NoteSearchDialog::cmdNoteSearch_Click(int index)
{
    if (index == Close) {
        close();
        return;
    }
    const QString text = m_txtNoteSearch->text();
    if (text.isEmpty()) {
        showMessage(m_context.platform.messageBox(), this, EmptyTextMessage);
        platform::giveFocus(m_txtNoteSearch);
        return;
    }
    const QString failure = findNote(index, text);
    m_context.platform.desktop().setBusyPointer(false);
    if (!failure.isEmpty()) {
        showMessage(m_context.platform.messageBox(), this,
                    ErrorMessage + QStringLiteral("\n\n") + failure, platform::MessageIcon::None);
        close();
    }
}

QString NoteSearchDialog::findNote(int index, const QString& text)
{
    RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return tr("The book is not open.");
    if (!records->hasCurrent())
        return tr("There is no current section to search from.");
    // The search must not move away from a note that cannot be stored; the
    // note box has then told the reader, and nothing moves.
    if (!records->storePendingNote())
        return {};

    const RecordSet::Bookmark saved = records->bookmark();
    if (!records->find(directionOf(index), platform::Criterion::noteContains(text))) {
        // The reposition handling has reported the failed find and shown the
        // same page again.
        showMessage(m_context.platform.messageBox(), this,
                    NoMoreNotesMessage + QStringLiteral("\n\n") + text);
        records->setBookmark(saved);
        return {};
    }
    selectInNote(text);
    return {};
}

void NoteSearchDialog::selectInNote(const QString& text)
{
    platform::giveFocus(&m_txtNote);
    // The search ignored case; the selection prefers the exact-case text
    // and falls back to as much of the note's start, never half a
    // character.
    const QString note = m_txtNote.text();
    const qsizetype exact = note.indexOf(text, 0, Qt::CaseSensitive);
    if (exact >= 0)
        m_txtNote.select(int(exact), int(text.size()));
    else
        m_txtNote.select(0, int(characterCut(note, text.size())));
}

NoteSearchDialog* showNoteSearch(reading::ReadingContext context, platform::TextBox& txtNote)
{
    // A window that was closed is hidden until its deletion runs.
    NoteSearchDialog* dialog = nullptr;
    for (NoteSearchDialog* open :
         context.window.findChildren<NoteSearchDialog*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible())
            dialog = open;
    }
    if (!dialog)
        dialog = new NoteSearchDialog(context, txtNote);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace annotations
