// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/syncterminal.h"

#include "annotations/carriednotes/importsummary.h"
#include "platform/book/bookfile.h"
#include "platform/files/privatefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace annotations {
namespace {

// Runs one sync for the terminal and puts its outcome into words. The folder, this machine's
// identity and the book are checked in that order before the merge starts, and the first step to
// fail writes its reason to the error stream and ends with status 1. Results go to the output
// stream, warnings to the error stream. The folder check also serves the window's keeper, so it
// returns a sentence rather than printing one.
enum Status { Done = 0, Failed = 1, ConflictsKept = 3 };

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The tests go from existence to kind to write access, so the sentence names the first cause met.
// An empty book path, as when no book is open, skips the clash test.
QString checkNotesFolder(const QString& folder, const QString& bookPath)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("%1: the folder does not exist.").arg(native(folder));
    if (!info.isDir())
        return QStringLiteral("%1: this is not a folder.").arg(native(folder));
    if (!info.isWritable())
        return QStringLiteral("%1: the folder cannot be written to.").arg(native(folder));
    return bookPath.isEmpty() ? QString() : bookAndFolderClash(bookPath, folder);
}

// Bookmarks are added before the full stop, as part of the first sentence; conflicts and refused
// notes follow as sentences of their own, each with its leading space. With 1 change recorded, no
// bookmarks and 2 conflicts, the text has "1 change", then the full stop, then " 2 notes were
// changed on two machines".
QString syncSummary(const SyncReport& report)
{
    QString summary = QStringLiteral("%1 stored from the other machines, %2 of this machine taken "
                                     "into its journal")
                          .arg(notesCount(report.applied))
                          .arg(report.recorded == 1 ? QStringLiteral("1 change")
                                                    : QStringLiteral("%1 changes").arg(report.recorded));
    if (report.bookmarksApplied > 0)
        summary += report.bookmarksApplied == 1
                       ? QStringLiteral(", 1 bookmark changed")
                       : QStringLiteral(", %1 bookmarks changed").arg(report.bookmarksApplied);
    summary += QLatin1Char('.');
    if (report.conflictCount() > 0)
        summary += QStringLiteral(" %1 changed on two machines: both texts are kept until you "
                                  "choose in \"Notes Changed on Two Machines\".")
                       .arg(report.conflictCount() == 1 ? QStringLiteral("1 note was")
                                                        : QStringLiteral("%1 notes were")
                                                              .arg(report.conflictCount()));
    if (report.refused > 0)
        summary += QStringLiteral(" %1 changed in the book meanwhile; the next sync takes them.")
                       .arg(notesCount(report.refused));
    return summary;
}

int syncInTerminal(const SyncPlaces& places, BookmarkSlots* bookmarks, QTextStream& out,
                   QTextStream& err)
{
    // An empty path would fail the folder check too, but with a message that names no folder; this
    // one names the option to use.
    if (places.folder.isEmpty()) {
        err << "velmarin: no notes folder is set; set one with --notes-folder DIR" << Qt::endl;
        return Failed;
    }
    if (const QString why = checkNotesFolder(places.folder, places.bookPath); !why.isEmpty()) {
        err << "velmarin: " << why << Qt::endl;
        return Failed;
    }
    ThisMachine machine;
    QString error;
    if (!thisMachine(places.userDataRoot, &machine, &error)) {
        err << "velmarin: " << error << Qt::endl;
        return Failed;
    }
    platform::BookFile book;
    platform::BookOpenError openError;
    if (!book.open(places.bookPath, true, &openError)) {
        err << "velmarin: " << openError.fileName << ": " << openError.reason << Qt::endl;
        return Failed;
    }
    NotesInStep inStep(places.folder, machine, platform::backupsFolder(places.userDataRoot));
    SyncReport report;
    if (!inStep.sync(book, storeInBookFile(book), bookmarks, &report, &error)) {
        err << "velmarin: " << error << Qt::endl;
        return Failed;
    }
    // Problems do not make the sync a failure: they are warnings, and the status below does not
    // depend on them.
    for (const QString& problem : report.problems)
        err << "velmarin: warning: " << problem << Qt::endl;
    out << syncSummary(report) << "\n";
    for (const NoteConflict& conflict : report.conflicts)
        out << "Changed on two machines: section " << conflict.sectionId << "\n";
    if (!report.notPlacedPath.isEmpty())
        out << "The notes that could not be placed are kept in " << native(report.notPlacedPath)
            << ".\n";
    return report.conflictCount() > 0 ? ConflictsKept : Done;
}

} // namespace annotations
