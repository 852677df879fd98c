// SPDX-License-Identifier: GPL-3.0-or-later
#include "unsavednote.h"

#include "annotations/sectionnotes/notebox.h"
#include "reading/datacontrol.h"

#include "core/messages.h"
#include "platform/files/noterecoveryfile.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/textbox.h"

#include <QDir>
#include <QRegularExpression>

namespace annotations {
namespace {

// Settles what becomes of a note text left in the recovery file. offerUnsavedNote() reads the
// file, moves the records to the note's section and asks before the text goes through the note box
// into the book. The file is removed once the text is stored, declined or found to be in the
// section already; it is moved aside when it cannot be used, and left in place when storing fails.
const QString Lead = QStringLiteral("A note you were typing when Velmarin last ended");

// Either character ends the line, so "one\r\ntwo" gives "one"; a text that starts with a line
// break gives an empty line.
QString firstLine(const QString& text)
{
    return text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
}

QString movedAsideMessage(const QString& problem, const QString& aside)
{
    return Lead + u' ' + problem + QStringLiteral("\r\n\r\n") +
           (aside.isEmpty() ? QStringLiteral("Its recovery file could not be moved aside.")
                            : QStringLiteral("Its recovery file was moved to:\r\n") +
                                  QDir::toNativeSeparators(aside));
}

} // namespace

void offerUnsavedNote(const reading::ReadingContext& context, NoteBox& noteBox,
                      platform::TextBox& txtNote)
{
    const platform::NoteRecoveryFile& file = noteBox.recoveryFile();
    platform::RecordSet* records = context.datMain.Recordset();
    platform::UnsavedNote note;
    const platform::NoteRecoveryFile::State state = file.read(&note);
    // Without a record set the file stays where it is, so the note is not lost.
    if (state == platform::NoteRecoveryFile::State::Absent || !records)
        return;
    platform::MessageBox& box = context.platform.messageBox();
    if (state == platform::NoteRecoveryFile::State::Damaged) {
        // moveAside() runs while the message is being built, so the file has already been dealt
        // with when the box appears.
        showMessage(box, &context.window,
                    movedAsideMessage(QStringLiteral("could not be recovered: the file that kept "
                                                     "it is damaged."),
                                      file.moveAside()),
                    platform::MessageIcon::Exclamation);
        return;
    }

    const platform::RecordSet::Bookmark start = records->bookmark();
    if (!records->setBookmark(note.sectionId)) {
        // The note's line is filled in last, so a "%1" typed in it is not taken for a placeholder.
        showMessage(box, &context.window,
                    movedAsideMessage(QStringLiteral("belongs to section %1, which is not in this "
                                                     "book:\r\n\r\n%2")
                                          .arg(note.sectionId)
                                          .arg(firstLine(note.text)),
                                      file.moveAside()),
                    platform::MessageIcon::Exclamation);
        return;
    }
    // The page now shows the note's section, where the reader sees it.
    const bool alreadyStored = records->note().toString() == note.text;
    if (!alreadyStored &&
        askYesNo(box, &context.window,
                 Lead + QStringLiteral(" was not stored:\r\n\r\n") + firstLine(note.text) +
                     QStringLiteral("\r\n\r\nStore it now?"))) {
        // storePendingNote() is given no text, so the box must hold it first.
        txtNote.setEditedText(note.text);
        // On a failure the reader is told, the text stays in the box and the
        // recovery file keeps it for another try.
        if (!noteBox.storePendingNote())
            return;
    }
    file.remove();
    records->setBookmark(start);
}

} // namespace annotations
