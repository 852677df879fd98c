// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "app/bookfinder.h"
#include "app/jetbookoffer.h"

#include "annotations/carriednotescommands/notesterminal.h"
#include "annotations/notesinstep/syncterminal.h"
#include "annotations/notesinstepwindows/syncedbookmarks.h"
#include "core/usersettings.h"
#include "platform/files/privatefiles.h"
#include "platform/settings/inisettingsstore.h"

#include "platform/jet/bookimport.h"
#include "platform/jet/jetreader.h"
#include "platform/files/keptfiles.h"
#include "platform/files/leftoverwrites.h"
#include "platform/files/locations.h"
#include "platform/files/replacefile.h"
#include "platform/settings/inisettingsstore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Decides whether the arguments ask for work in the terminal, and does that work: importing a Jet
// book, exporting or placing notes, setting the notes folder, or merging through it once. Options
// declares the options, and its parse() refuses combinations that make no sense. runCommandLine()
// parses first, answers help and version, prepares the record of file writes, then chooses the
// book and hands over to one command, whose result it returns as the status. ImportFailed also
// stands for failures of the other commands, and the notes commands can return statuses of their
// own.
enum Status { Done = 0, ImportFailed = 1, BadArguments = 2 };

// The parser with every option the program takes. Help is the program's
// own option rather than Qt's, which would add a --help-all promising Qt's
// window options (-style and the like): those are taken by the window
// alone, never with an option here.
struct Options {
    // Must stay the first member: members are initialised in the order they are declared, and
    // `version` calls addVersionOption() on the parser.
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Displays these options and exits.")};
    QCommandLineOption version = parser.addVersionOption();
    QCommandLineOption import{QStringLiteral("import"),
                              QStringLiteral("Imports a book kept as a Microsoft Jet database "
                                             "(morvak.mdb with its notes) without opening a "
                                             "window. The Jet file is not changed."),
                              QStringLiteral("FILE")};
    QCommandLineOption to{QStringLiteral("to"),
                          QStringLiteral("Where --import writes the book (by default the "
                                         "per-user book place, where Velmarin looks first)."),
                          QStringLiteral("BOOK")};

    QCommandLineOption exportNotes{
        QStringLiteral("export-notes"),
        QStringLiteral("Writes every note of the book to FILE without opening a window: a "
                       "notes file (JSON), or text when FILE ends in .txt."),
        QStringLiteral("FILE")};
    QCommandLineOption importNotes{
        QStringLiteral("import-notes"),
        QStringLiteral("Places the notes of FILE (a notes file, or another book) in the book "
                       "without opening a window. Exits 3 when some could not be placed."),
        QStringLiteral("FILE")};
    QCommandLineOption book{QStringLiteral("book"),
                            QStringLiteral("The book --export-notes, --import-notes, --sync and "
                                           "--notes-folder work on (by default the book Velmarin "
                                           "opens)."),
                            QStringLiteral("BOOK")};
    QCommandLineOption notesFolder{
        QStringLiteral("notes-folder"),
        QStringLiteral("Keeps the notes and bookmarks in step with your other machines through "
                       "DIR, a folder a sync tool keeps the same on each; \"\" stops it."),
        QStringLiteral("DIR")};
    QCommandLineOption sync{QStringLiteral("sync"),
                            QStringLiteral("Merges the book's notes and the bookmarks with the "
                                           "notes folder once, without opening a window. Exits 3 "
                                           "when notes changed on two machines are kept for you "
                                           "to choose between.")};

    Options()
    {
        parser.setApplicationDescription(
            QStringLiteral("Velmarin: a study tool for reading one book of scripture. "
                           "Run without options, it opens the book in its window."));
        // "-style" reads as one option, not as -s -t -y -l -e.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // `version` is not in this list because addVersionOption() has already added it. Another
        // option declared above but not added here would be refused by parse() as unknown.
        parser.addOption(help);
        parser.addOption(import);
        parser.addOption(to);
        parser.addOption(exportNotes);
        parser.addOption(importNotes);
        parser.addOption(book);
        parser.addOption(notesFolder);
        parser.addOption(sync);
    }

    // False, printing why, when the arguments are not the program's.
    bool parse(const QStringList& arguments, QTextStream& err)
    {
        // QCommandLineParser::parse() only reports failure, where process() would print its own
        // message and end the program. That leaves the wording, the stream and the exit status to
        // the callers.
        if (!parser.parse(arguments)) {
            err << "velmarin: " << parser.errorText() << "\n" << hint() << Qt::flush;
            return false;
        }
        if (!parser.positionalArguments().isEmpty()) {
            err << "velmarin: unexpected argument: " << parser.positionalArguments().constFirst()
                << "\n"
                << hint() << Qt::flush;
            return false;
        }
        if (parser.isSet(to) && !parser.isSet(import)) {
            err << "velmarin: --to is given with --import only\n" << hint() << Qt::flush;
            return false;
        }
        // Counts the commands given: "--sync --import FILE" makes 2 and is refused. A count of 0
        // passes, since help, version and a plain start of the window name no command.
        const int commands = int(parser.isSet(import)) + int(parser.isSet(exportNotes)) +
                             int(parser.isSet(importNotes)) + int(parser.isSet(notesFolder)) +
                             int(parser.isSet(sync));
        if (commands > 1) {
            err << "velmarin: give one of --import, --export-notes, --import-notes, "
                   "--notes-folder and --sync\n"
                << hint() << Qt::flush;
            return false;
        }
        // --import is not among the commands accepted here, because it names its target with --to;
        // "--import FILE --book BOOK" is therefore refused.
        if (parser.isSet(book) && !parser.isSet(exportNotes) && !parser.isSet(importNotes) &&
            !parser.isSet(notesFolder) && !parser.isSet(sync)) {
            err << "velmarin: --book is given with --export-notes, --import-notes, "
                   "--notes-folder or --sync only\n"
                << hint() << Qt::flush;
            return false;
        }
        return true;
    }

    static QString hint() { return QStringLiteral("Try 'velmarin --help'.\n"); }
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The target, the Jet file's existence and its format are checked in turn, each with its own
// message, before the import begins. `bookPath` is empty when --to was not given and there is no
// per-user place.
int importBook(const QString& jetPath, const QString& bookPath, QTextStream& out, QTextStream& err)
{
    if (bookPath.isEmpty()) {
        err << "velmarin: there is no per-user folder to import the book into; name one with "
               "--to BOOK"
            << Qt::endl;
        return ImportFailed;
    }
    if (!QFileInfo(jetPath).isFile()) {
        err << "velmarin: " << native(jetPath) << ": the file does not exist" << Qt::endl;
        return ImportFailed;
    }
    if (!platform::isJetFile(jetPath)) {
        err << "velmarin: " << native(jetPath) << ": this file is not a Jet database" << Qt::endl;
        return ImportFailed;
    }
    // Qt::endl flushes the stream, so this line is on screen before the import starts.
    out << "Importing " << native(jetPath) << " into " << native(bookPath) << " ..." << Qt::endl;
    platform::JetImport result;
    platform::BookOpenError error;
    if (!platform::importJetBook(jetPath, bookPath, &result, &error)) {
        err << "velmarin: " << error.fileName << ": " << error.reason << Qt::endl;
        return ImportFailed;
    }
    out << "Imported " << sectionsAndNotes(result.count) << " into " << native(bookPath) << ".\n";
    if (QFileInfo(bookPath).isSymLink())
        out << "The book is at " << native(platform::linkedFile(bookPath))
            << ", where the link leads.\n";
    if (!result.keptJetPath.isEmpty())
        out << "The Jet file is kept, unchanged, as " << native(result.keptJetPath) << ".\n";
    return Done;
}

// --notes-folder: sets the folder once it is checked, or stops it ("").
int setNotesFolder(const QString& folder, const QString& bookPath, QTextStream& out,
                   QTextStream& err)
{
    // An empty name stays empty, as that is the value that stops the syncing. Other names are made
    // absolute because the setting is read by later runs, which may start in another directory:
    // "notes" given in /home/reader is stored as /home/reader/notes.
    const QString chosen = folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath();
    if (!chosen.isEmpty()) {
        // Stopping skips this check, so it works even when the old folder is gone. When the check
        // fails, the setting is left as it was.
        if (const QString why = annotations::checkNotesFolder(chosen, bookPath); !why.isEmpty()) {
            err << "velmarin: " << why << Qt::endl;
            return ImportFailed;
        }
    }
    platform::IniSettingsStore store(platform::IniSettingsStore::userConfigFolder());
    if (!SaveNotesFolder(store, chosen)) {
        err << "velmarin: the settings could not be written: " << store.syncError() << Qt::endl;
        return ImportFailed;
    }
    if (chosen.isEmpty())
        out << "The notes are no longer kept in step through a folder.\n";
    else
        out << "The notes and bookmarks are kept in step through " << native(chosen) << ".\n";
    return Done;
}

// --sync: the notes of the book and the bookmarks of the settings, merged
// with the notes folder the settings name.
int syncOnce(const QString& bookPath, const platform::Locations& locations, QTextStream& out,
             QTextStream& err)
{
    platform::IniSettingsStore store(platform::IniSettingsStore::userConfigFolder());
    UserSettings settings;
    LoadSettings(store, settings);
    annotations::BookmarkSlots bookmarks = annotations::syncedBookmarks(settings.bookmarks);
    // Kept for comparison, because syncInTerminal() changes `bookmarks` in place.
    const annotations::BookmarkSlots before = bookmarks;
    const int status = annotations::syncInTerminal({settings.NotesFolder, bookPath, locations.userDataRoot},
                                                   &bookmarks, out, err);
    // The settings are written only when the merge changed a bookmark. This does not depend on
    // `status`, so changed bookmarks are saved even when the merge returns something other than
    // Done.
    if (bookmarks != before) {
        annotations::takeSyncedBookmarks(bookmarks, settings.bookmarks);
        if (!writeSettings(store, settings)) {
            err << "velmarin: the bookmarks could not be written to the settings: "
                << store.syncError() << Qt::endl;
            // The failed write takes precedence over the status of the merge, which is not
            // returned in this case.
            return ImportFailed;
        }
    }
    return status;
}

} // namespace

bool runsInTerminal(const QStringList& arguments)
{
    Options options;
    // The result is ignored on purpose: arguments with mistakes still belong in the terminal if
    // they name one of these options, and runCommandLine() parses them again and prints the error.
    options.parser.parse(arguments);
    if (options.parser.isSet(options.help) || options.parser.isSet(options.version) ||
        options.parser.isSet(options.import) || options.parser.isSet(options.to) ||
        options.parser.isSet(options.exportNotes) || options.parser.isSet(options.importNotes) ||
        options.parser.isSet(options.book) || options.parser.isSet(options.notesFolder) ||
        options.parser.isSet(options.sync))
        return true;
    // Qt's own window options take one dash ("-style"); a long option the
    // program does not know is answered in the terminal.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Argument 0 is the program's name and is skipped. A mistyped "--snyc" returns true here,
        // while "-style" does not and leaves the start to the window.
        if (arguments[i].startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}

int runCommandLine(const QStringList& arguments, const platform::Locations& locations,
                   QTextStream& out, QTextStream& err)
{
    Options options;
    // Parsing comes before help and version, so "--help" together with a wrong argument reports
    // the mistake instead of printing the help. Nothing on disk has been touched yet.
    if (!options.parse(arguments, err))
        return BadArguments;
    QCommandLineParser& parser = options.parser;
    if (parser.isSet(options.help)) {
        out << parser.helpText();
        return Done;
    }
    if (parser.isSet(options.version)) {
        out << "Velmarin " << VELMARIN_VERSION << "\n";
        return Done;
    }
    // What whole-file writes killed on the way left is removed, and the
    // writes from now on are recorded so that it can be.
    platform::recordWritesIn(platform::writesRecordFolder(locations.userDataRoot));
    // This call is given no folder, so it has to follow the one above that names it.
    platform::removeLeftoverWrites();
    // No export writes over the files the program keeps.
    const platform::KeptFile ownFolder = platform::keepOwnFolder(locations.userDataRoot);
    // Neither this object nor `ownFolder` is used again by name. They are local variables so that
    // they last until the chosen command has returned; as unnamed temporaries they would be gone
    // before it ran.
    const platform::KeptFile settingsFile(
        platform::IniSettingsStore(platform::IniSettingsStore::userConfigFolder())
            .filePath(QStringLiteral("morvak")),
        platform::KeptFile::Kind::File, QStringLiteral("the settings file"));
    // Handled apart from the commands below because a missing book is no error here: an empty
    // `book` is passed on to the folder check.
    if (parser.isSet(options.notesFolder)) {
        const QString book =
            parser.isSet(options.book) ? parser.value(options.book) : findBook(locations);
        return setNotesFolder(parser.value(options.notesFolder), book, out, err);
    }
    if (parser.isSet(options.exportNotes) || parser.isSet(options.importNotes) ||
        parser.isSet(options.sync)) {
        const QString book =
            parser.isSet(options.book) ? parser.value(options.book) : findBook(locations);
        // An explicit --book is taken as given, without looking for the file, so this catches a
        // search that found nothing as well as an empty name.
        if (book.isEmpty()) {
            err << "velmarin: no book was found; name one with --book BOOK" << Qt::endl;
            return ImportFailed;
        }
        if (parser.isSet(options.sync))
            return syncOnce(book, locations, out, err);
        if (parser.isSet(options.exportNotes))
            return annotations::exportNotesInTerminal(parser.value(options.exportNotes), book, out,
                                                      err);
        return annotations::importNotesInTerminal(parser.value(options.importNotes), book,
                                                  platform::backupsFolder(locations.userDataRoot),
                                                  out, err);
    }
    // Arguments can pass parse() without naming any command, as a lone "--" does; they get the
    // hint and status 2.
    if (!parser.isSet(options.import)) {
        err << Options::hint() << Qt::flush;
        return BadArguments;
    }
    // The first entry is the per-user place that findBook() tries first, so a book imported
    // without --to is the one found on the next start. It is empty when there is no per-user
    // folder, which importBook() reports.
    const QString book =
        parser.isSet(options.to) ? parser.value(options.to) : bookPlaces(locations).constFirst();
    return importBook(parser.value(options.import), book, out, err);
}

// Works on the raw bytes because converting them to QString already replaces what cannot be
// decoded, and the name could then no longer be matched to its file. It stops at the first bad
// argument.
bool checkArgumentBytes(int argc, char* argv[], QTextStream& err)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // Text that survives decoding and encoding unchanged is accepted. In UTF-8 a lone byte E9
        // decodes to the replacement character and comes back as EF BF BD, so the two differ.
        if (QString::fromLocal8Bit(bytes).toLocal8Bit() == bytes)
            continue;
        QByteArray shown;
        // Bytes 0x20 to 0x7f are shown as they are and the others as two hex digits: E9 becomes
        // \xe9 and a tab \x09. The result is plain ASCII, so fromLatin1() below cannot garble it.
        for (const char c : bytes)
            shown += uchar(c) < 0x80 && uchar(c) >= 0x20
                         ? QByteArray(1, c)
                         : "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        err << "velmarin: " << QString::fromLatin1(shown)
            << ": this name is not UTF-8 text, and Velmarin names files only in UTF-8; "
               "nothing was read or written. Rename the file, or give another name."
            << Qt::endl;
        return false;
    }
    return true;
}

// Applies the same rules as the terminal commands, so a stray "foo" is refused here too. Options
// does not declare Qt's own window options, so `arguments` must come with those already taken out,
// or "-style" would be refused.
bool checkWindowArguments(const QStringList& arguments, QTextStream& err)
{
    Options options;
    return options.parse(arguments, err);
}
