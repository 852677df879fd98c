// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotescommands/notescommands.h"

#include "annotations/carriednotescommands/importreportwindow.h"
#include "annotations/sectionnotes/notebox.h"
#include "annotations/carriednotes/notesexport.h"
#include "annotations/carriednotes/notesimport.h"
#include "annotations/carriednotes/notesources.h"
#include "platform/files/privatefiles.h"
#include "annotations/carriednotes/importsummary.h"

#include "core/messages.h"
#include "output/savetextfile.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/bookfile.h"
#include "platform/book/recordset.h"
#include "platform/desktop/platform.h"
#include "reading/datacontrol.h"

#include <QDate>

namespace annotations {
namespace {

// The busy pointer for the length of a scope.
class Busy {
public:
    // The pointer goes back in the destructor, so each way out of the scope restores it, early
    // returns included. The object holds only a reference, so the desktop must outlive it.
    explicit Busy(platform::Desktop& desktop)
        : m_desktop(desktop)
    {
        m_desktop.setBusyPointer(true);
    }
    ~Busy() { m_desktop.setBusyPointer(false); }
    // A copy would set the pointer back a second time, possibly while the work still goes on.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    platform::Desktop& m_desktop;
};

} // namespace

NotesCommands::NotesCommands(reading::ReadingContext context, NoteBox& noteBox)
    : m_context(context)
    , m_noteBox(noteBox)
{
}

void NotesCommands::exportAllNotes()
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    // The note still being typed is stored first, or the export would lack it. When that does not
    // succeed the export stops here without a message of its own. The test for a book comes first,
    // as there may be none open.
    if (!records || !m_noteBox.storePendingNote())
        return;
    platform::Platform& platform = m_context.platform;
    NotesFile notes;
    QString error;
    bool read = false;
    {
        Busy busy(platform.desktop());
        // The bodies were hashed as the book was read. A book damaged in
        // places cannot be known whole; reading it again says why.
        const std::shared_ptr<platform::BookDatabase> book = records->database();
        if (const std::optional<BookIdentity> identity = openBookIdentity(*book)) {
            notes = openBookNotes(*book, identity);
            read = true;
        } else {
            // Should this second reading succeed, its notes are exported like the others; only
            // when it fails does `error` hold the reason shown below.
            read = readBookNotes(book->fileName(), &notes, &error);
        }
    }
    // Told after the scope above has closed, so the message does not appear under a busy pointer.
    if (!read) {
        showMessage(platform.messageBox(), &m_context.window,
                    QStringLiteral("The notes could not be read from the book.\r\n\r\n") + error,
                    platform::MessageIcon::None);
        return;
    }
    platform::SaveFileRequest request{ExportTitle, platform::homeFolder(), ExportFilter};
    request.proposedName = defaultExportName(platform.desktop().today());
    request.addsExtension = true;
    const std::optional<QString> written =
        output::saveFileWith(platform, &m_context.window, request,
                             [&notes](const QString& path, QString* why) {
                                 return writeNotesExport(path, notes, why);
                             });
    // The reader is told what was written and where, as on the command line.
    if (written)
        showMessage(platform.messageBox(), &m_context.window,
                    exportSummary(int(notes.notes.size()), records->database()->fileName(), *written),
                    platform::MessageIcon::Information);
}

void NotesCommands::importNotes()
{
    // Asked before the dialog opens, so the reader does not choose a file for which there is no
    // book.
    if (!m_context.datMain.Recordset())
        return;
    const std::optional<QString> path = m_context.platform.dialogs().openFileName(
        &m_context.window, {ImportTitle, platform::homeFolder(), ImportFilter});
    if (path)
        importFrom(*path);
}

// Returns true once the import has run, even if some or all notes found no place; that is told in
// the report window. False means that there was no book, that the pending note was not stored, or
// that the import failed.
bool NotesCommands::importFrom(const QString& path)
{
    platform::RecordSet* records = m_context.datMain.Recordset();
    // The note being typed has to be in the book before the notes are placed, so that the import
    // compares with it and counts a different incoming note for that section as a conflict.
    if (!records || !m_noteBox.storePendingNote())
        return false;
    platform::Platform& platform = m_context.platform;
    // Holding the shared pointer keeps the database alive for the whole import, and the store
    // below uses it.
    const std::shared_ptr<platform::BookDatabase> database = records->database();
    const auto tell = [&](const QString& reason) {
        showMessage(platform.messageBox(), &m_context.window,
                    QStringLiteral("The notes could not be imported.\r\n\r\n") + reason,
                    platform::MessageIcon::None);
        return false;
    };
    // Refused before the source is read, since the placing would be work for nothing.
    if (database->isReadOnly())
        return tell(QStringLiteral("The book is open read-only, so no note can be stored in it."));

    ImportReport report;
    QString error;
    bool imported = false;
    {
        Busy busy(platform.desktop());
        // A second opening of the same file, used for reading and placing; the notes themselves
        // are written through the database that the window has open.
        platform::BookFile book;
        platform::BookOpenError openError;
        if (!book.open(database->fileName(), false, &openError))
            return tell(openError.message());
        // Stands in for storeInto, which is meant for a book open on no window. Notes that another
        // writer changed meanwhile come back in `heldOther`, for the import to count.
        const auto store = [&database](const std::vector<platform::NoteChange>& notes,
                                       std::vector<platform::NoteChange>* heldOther, QString* why) {
            return database->writeNoteChanges(notes, heldOther, why);
        };
        // The namespace is needed: inside this class the bare name finds the member function
        // without parameters, which opens the dialog.
        imported = annotations::importNotes(path, book, platform::backupsFolder(platform.locations().userDataRoot),
                                            store, &report, &error);
    }
    if (!imported)
        return tell(error);
    // The page on screen shows a note just placed in it.
    if (records->hasCurrent())
        records->setBookmark(records->bookmark());
    // The window is modeless, so this returns at once, and the local report may end while the
    // window is still open.
    showImportReport(report, m_context.window);
    return true;
}

} // namespace annotations
