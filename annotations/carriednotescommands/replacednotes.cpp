// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotescommands/replacednotes.h"

#include "annotations/carriednotes/notesfile.h"
#include "annotations/carriednotes/notesources.h"
#include "core/messages.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"
#include "platform/desktop/platform.h"
#include "platform/files/privatefiles.h"
#include "reading/datacontrol.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QTimer>

namespace annotations {

// Registers a function with BookDatabase that saves a replaced note to a file of its own. The
// registration is static, not tied to one book, so keep() looks up the section in whichever book
// is open when it is called. It answers true only once the file is written, and the message to the
// reader follows later from the event loop.
ReplacedNotesKeeper::ReplacedNotesKeeper(reading::ReadingContext context)
    : m_context(context)
{
    platform::BookDatabase::setReplacedNoteKeeper(keeper());
}

platform::KeepReplacedNote ReplacedNotesKeeper::keeper()
{
    return [this](const platform::NoteChange& replaced, QString* error) { return keep(replaced, error); };
}

ReplacedNotesKeeper::~ReplacedNotesKeeper()
{
    // The registered function captures `this`; left in place, it would point to a destroyed
    // object.
    platform::BookDatabase::setReplacedNoteKeeper({});
}

bool ReplacedNotesKeeper::keep(const platform::NoteChange& replaced, QString* error)
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    const std::optional<std::size_t> index =
        records ? records->database()->indexOfId(replaced.id) : std::nullopt;
    // `error` stays untouched here, unlike after a failed write, which fills it with a reason.
    if (!index)
        return false; // the reader's note is not of this book
    const platform::BookDatabase& book = *records->database();
    const QString folder = platform::backupsFolder(m_context.platform.locations().userDataRoot);
    // The entry takes its text from `replaced.seen`, not from the reader's new note. The file
    // names no book identity, and its time of writing also goes into the file name.
    NotesFile kept{QDateTime::currentDateTimeUtc(), std::nullopt,
                   {openBookEntry(book, *index, replaced.seen.toString())}};
    const QString path = platform::timestampedPath(folder, QStringLiteral("replaced"), kept.written);
    QString reason;
    // The write is tried only when the folder could be made, so `reason` comes from the step that
    // failed.
    if (!platform::makeBackupsFolder(folder, &reason) ||
        !platform::writePrivateFile(path, notesFileBytes(kept), &reason)) {
        if (error)
            *error = QStringLiteral("The note could not be stored: another program stored a "
                                    "different note there while you typed, and it could not be "
                                    "kept aside: %1")
                         .arg(reason);
        return false;
    }
    // Told once the store and the move it belongs to are done.
    QTimer::singleShot(0, &m_context.window, [context = m_context, path] {
        // Works on copies of the context and path, since keep() has returned by now. With the
        // window as the timer's context object, the message is dropped if the window is destroyed
        // first.
        showMessage(context.platform.messageBox(), &context.window,
                    KeptMessage + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path),
                    platform::MessageIcon::Information);
    });
    return true;
}

} // namespace annotations
