// SPDX-License-Identifier: GPL-3.0-or-later
#include "notebox.h"

#include "reading/datacontrol.h"

#include "core/messages.h"
#include "platform/book/bookdatabase.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/textbox.h"

#include <QGuiApplication>

namespace annotations {

NoteBox::NoteBox(reading::ReadingContext context, platform::TextBox& txtNote)
    : QObject(&txtNote)
    , m_context(context)
    , m_txtNote(txtNote)
    , m_datMain(&context.datMain)
    , m_recovery(platform::NoteRecoveryFile::defaultPath(context.platform.locations().userDataRoot))
{
    m_txtNote.setText(DesignText);
    connect(&m_txtNote, &platform::TextBox::focusLost, this, &NoteBox::applyBlankRule);
    connect(&m_txtNote, &platform::TextBox::mouseMoved, this, &NoteBox::applyBlankRule);
    connect(&m_txtNote, &QPlainTextEdit::textChanged, this, &NoteBox::holdEdit);
    m_recoveryTimer.setSingleShot(true);
    m_recoveryTimer.setInterval(RecoveryDelayMs);
    connect(&m_recoveryTimer, &QTimer::timeout, this, &NoteBox::writeRecoveryFile);
    m_lookAgain.setInterval(LookAgainMs);
    connect(&m_lookAgain, &QTimer::timeout, this, &NoteBox::lookForOtherWriters);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive) {
                    m_lookAgain.stop();
                    return;
                }
                lookForOtherWriters();
                if (m_bound)
                    m_lookAgain.start();
            });
}

void NoteBox::lookForOtherWriters()
{
    if (platform::RecordSet* records = boundRecords())
        records->noticeOtherWriters();
}

NoteBox::~NoteBox()
{
    if (platform::RecordSet* records = boundRecords()) {
        records->bindNote(nullptr);
        records->setNoteWriteFailedHandler({});
    }
}

void NoteBox::bind()
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    if (!records)
        return;
    m_readOnly = records->database()->isReadOnly();
    m_txtNote.setReadOnly(m_readOnly);
    reportStoreFailures(*records);
    records->bindNote(this);
    m_bound = true;
    if (qGuiApp->applicationState() == Qt::ApplicationActive)
        m_lookAgain.start();
}

bool NoteBox::storePendingNote()
{
    platform::RecordSet* records = boundRecords();
    if (!records)
        return true;
    // The window stays open on a failure, so the reader is told why even
    // when this very edit was reported before.
    m_reportedEdit.reset();
    return records->storePendingNote();
}

bool NoteBox::storePendingNoteQuietly()
{
    platform::RecordSet* records = boundRecords();
    if (!records)
        return true;
    records->setNoteWriteFailedHandler({});
    const bool stored = records->storePendingNote();
    reportStoreFailures(*records);
    return stored;
}

bool NoteBox::storeHeldNote()
{
    platform::RecordSet* records = boundRecords();
    if (!records)
        return true;
    m_widgetsGone = true;
    records->setNoteWriteFailedHandler({});
    if (records->storePendingNote())
        return true;
    // The book would not take it: the recovery file keeps it for the next
    // start, with the typing of the last moment too.
    m_recoveryTimer.stop();
    writeRecoveryFile();
    return false;
}

void NoteBox::showNote(const QString& note)
{
    m_txtNote.setText(note);
    m_reportedEdit.reset();
    m_heldEdit.reset();
    m_recoveryTimer.stop();
}

bool NoteBox::isNoteEdited() const
{
    return m_widgetsGone ? m_heldEdit.has_value() : m_txtNote.isEdited();
}

QString NoteBox::editedNote() const
{
    return m_widgetsGone ? m_heldEdit.value_or(QString()) : m_txtNote.text();
}

void NoteBox::noteStored()
{
    // Still on the record the edit was stored in: the move comes after.
    if (const platform::RecordSet* records = boundRecords(); records && records->hasCurrent())
        emit noteStoredIn(records->id(), editedNote());
    if (!m_widgetsGone)
        m_txtNote.clearEdited();
    m_reportedEdit.reset();
    m_heldEdit.reset();
    m_recoveryTimer.stop();
    m_recovery.remove();
}

void NoteBox::holdEdit()
{
    if (!m_bound || !m_txtNote.isEdited())
        return;
    m_heldEdit = m_txtNote.text();
    m_recoveryTimer.start();
}

bool NoteBox::writeRecoveryFile()
{
    const platform::RecordSet* records = boundRecords();
    if (!records || !records->hasCurrent() || !m_heldEdit)
        return false;
    const QVariant bookNote = records->note();
    // Typed back to what the book holds: nothing to recover.
    if (*m_heldEdit == bookNote.toString()) {
        m_recovery.remove();
        return false;
    }
    // A failed write costs only the safety net; the note box still holds the
    // text and the next key tries again.
    return m_recovery.write({records->id(), *m_heldEdit, bookNote});
}

bool NoteBox::keepInRecoveryFile()
{
    if (!isNoteEdited())
        return false;
    m_heldEdit = editedNote();
    m_recoveryTimer.stop();
    return writeRecoveryFile();
}

void NoteBox::applyBlankRule()
{
    // A read-only book could never store the blank, and without a current
    // section there is no record for it.
    const platform::RecordSet* records = boundRecords();
    if (!records || m_readOnly || !records->hasCurrent())
        return;
    if (m_txtNote.text().isEmpty())
        m_txtNote.setEditedText(EmptyNote);
}

void NoteBox::reportStoreFailures(platform::RecordSet& records)
{
    records.setNoteWriteFailedHandler(
        [this](const QString& reason) { reportStoreFailure(reason); });
}

void NoteBox::reportStoreFailure(const QString& reason)
{
    const QString edit = m_txtNote.text();
    if (m_reportedEdit == edit)
        return;
    m_reportedEdit = edit;
    showMessage(m_context.platform.messageBox(), &m_context.window,
                StoreFailedMessage + QStringLiteral("\r\n\r\n") + reason,
                platform::MessageIcon::Critical);
}

platform::RecordSet* NoteBox::boundRecords() const
{
    return m_bound && m_datMain ? m_datMain->Recordset() : nullptr;
}

} // namespace annotations
