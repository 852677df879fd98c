// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotescommands/notesterminal.h"

#include "annotations/carriednotes/notesexport.h"
#include "annotations/carriednotes/notesimport.h"
#include "annotations/carriednotes/notesources.h"
#include "annotations/carriednotes/importsummary.h"

#include "platform/book/bookfile.h"
#include "platform/files/keptfiles.h"
#include "platform/files/replacefile.h"
#include "platform/jet/jetreader.h"

#include <QDir>
#include <QTextStream>

namespace annotations {
namespace {

// Runs the export and the import of notes from the command line, with results on `out` and errors
// on `err`. Both functions turn away a Jet book before they read or open it, then stop at the
// first step that fails, print its reason and return Failed. Past that point the export has one
// good ending, while the import reads its report to choose between Done and SomeNotPlaced. The
// values are exit statuses, so scripts may depend on the numbers.
enum Status { Done = 0, Failed = 1, SomeNotPlaced = 3 };

// For messages only: the functions that read and write files get the path as it was given.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// False, saying why, when `bookPath` is a Jet book, which holds its notes
// only once imported.
bool isSqliteBook(const QString& bookPath, QTextStream& err)
{
    if (!platform::isJetFile(bookPath))
        return true;
    err << "velmarin: " << native(bookPath)
        << ": this is a Jet database; import it as a book first with --import" << Qt::endl;
    return false;
}

} // namespace

int exportNotesInTerminal(const QString& file, const QString& bookPath, QTextStream& out,
                          QTextStream& err)
{
    // Asked before the book is looked at, so a refused target ends the command without reading any
    // notes. An empty refusal means the file may be written.
    if (const QString refusal = platform::refusalToWrite(file, bookPath); !refusal.isEmpty()) {
        err << "velmarin: " << native(file) << ": " << refusal << " Nothing was written." << Qt::endl;
        return Failed;
    }
    if (!isSqliteBook(bookPath, err))
        return Failed;
    NotesFile notes;
    QString error;
    if (!readBookNotes(bookPath, &notes, &error)) {
        err << "velmarin: " << error << Qt::endl;
        return Failed;
    }
    if (!writeNotesExport(file, notes, &error)) {
        err << "velmarin: " << native(file) << ": " << error << " " << platform::keptWholeNotice()
            << Qt::endl;
        return Failed;
    }
    out << exportSummary(int(notes.notes.size()), bookPath, file) << "\n";
    return Done;
}

int importNotesInTerminal(const QString& file, const QString& bookPath,
                          const QString& backupsFolder, QTextStream& out, QTextStream& err)
{
    if (!isSqliteBook(bookPath, err))
        return Failed;
    platform::BookFile book;
    platform::BookOpenError openError;
    if (!book.open(bookPath, true, &openError)) {
        err << "velmarin: " << openError.fileName << ": " << openError.reason << Qt::endl;
        return Failed;
    }
    ImportReport report;
    QString error;
    // `book` is passed both as the book to place notes in and, through storeInto, as the place
    // they are stored, so it has to stay open until this returns.
    if (!importNotes(file, book, backupsFolder, storeInto(book), &report, &error)) {
        err << "velmarin: " << error << Qt::endl;
        return Failed;
    }
    out << importSummary(report, bookPath) << "\n";
    // Changed placements and missed notes are listed one to a line after the summary; with both
    // lists empty only the summary is printed.
    for (const ChangedPlacement& changed : report.changed)
        out << changedLine(changed) << "\n";
    for (const NoteEntry& missed : report.missed)
        out << missedLine(missed) << "\n";
    if (!report.missedPath.isEmpty())
        out << "The notes not placed are kept in " << native(report.missedPath) << ".\n";
    // A partial import gets its own status: a script that sees 3 knows the import ran, where 1
    // means it stopped on an error.
    return report.allPlaced() ? Done : SomeNotPlaced;
}

} // namespace annotations
