// SPDX-License-Identifier: GPL-3.0-or-later
// --export-notes and --import-notes, run as a reader runs them: without a
// window, with the exit status telling what happened.

#include "tests/app/programrun.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using testsupport::Row;
using testsupport::Run;
using testsupport::velmarin;

namespace {

// Builds the sections most tests share. Shift is added to the IDs alone, so edition(100, false)
// holds the same texts as edition(0, true) under 101, 102 and 103. The notes are picked for what
// they could lose on the way: a line break of two characters, and an emoji beyond the 16-bit
// range.
QList<Row> edition(int shift, bool withNotes, bool withSecond = true)
{
    QList<Row> rows = {
        {1 + shift, QStringLiteral("In the beginning was the word"), 3, QStringLiteral("One"),
         withNotes ? QVariant(QStringLiteral("first\r\nnote")) : QVariant()},
        {3 + shift, QStringLiteral("And the light shone in the darkness"), 4, QStringLiteral("One"),
         withNotes ? QVariant(QStringLiteral("third \U0001F64F")) : QVariant()},
    };
    // Inserted at index 1, not appended, so the rows stay in ID order. Tests rely on this: with
    // the second section present, index 2 is the section with ID 3 + shift; without it the list
    // has two rows, with a gap in the IDs.
    if (withSecond)
        rows.insert(1, {2 + shift, QStringLiteral("The second section, kept whole"), 3,
                        QStringLiteral("One"),
                        withNotes ? QVariant(QStringLiteral("second")) : QVariant()});
    return rows;
}

// What each entry of the folder is: its kind and, for a file, its bytes'
// checksum; a link gives where it leads.
QMap<QString, QByteArray> folderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    // The System flag is what makes the listing include pipes, device nodes and broken links, and
    // Hidden adds dot files. Without them a changed node or a stray hidden file would go
    // unnoticed.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        struct stat info {};
        // lstat describes a link itself; stat would follow it and report the book it leads to, so
        // a link replaced by a plain file could look unchanged.
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0)
            continue; // gone as it was listed: the two states then differ
        // Just the file type goes in, in octal; a regular file gives "100000". Permission bits and
        // times are left out, so a change to those alone does not make two states differ.
        QByteArray kind = QByteArray::number(info.st_mode & S_IFMT, 8);
        // The contents are read for regular files alone. Opening a pipe with no writer would
        // block, and reading a device might not end, so a device is told by its number and a pipe
        // or folder by its type.
        if (S_ISREG(info.st_mode))
            kind += ' ' + testsupport::checksum(entry);
        else if (S_ISLNK(info.st_mode))
            kind += ' ' + QFile::encodeName(QFileInfo(entry).symLinkTarget());
        else if (S_ISCHR(info.st_mode))
            kind += ' ' + QByteArray::number(quint64(info.st_rdev));
        state.insert(entry, kind);
    }
    return state;
}

} // namespace

// The exit statuses checked here are 0 for done, 1 for a failure or refusal, 2 for a command line
// not taken, and 3 for an import that left some note unplaced. Qt Test runs the private slots, and
// a slot with a _data partner runs once for each row of that table.
class NotesCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void exportThenImport_intoANewEdition_placesEveryNote();
    void someNotPlaced_exits3_namingEachAndTheFileThatKeepsThem();
    void textChanged_isListedWithTheOpeningBeforeAndNow();
    void textExport_isTheTextForm();
    void byDefault_theBookTheProgramOpens();
    void failures_exit1WithNothingWritten_data();
    void failures_exit1WithNothingWritten();
    void refusals_exit1WithEveryFileAsItWas_data();
    void refusals_exit1WithEveryFileAsItWas();
    void nonUtf8Names_exit2WithNothingWritten_data();
    void nonUtf8Names_exit2WithNothingWritten();
    void optionsNotTaken_exit2_data();
    void optionsNotTaken_exit2();

private:
    // Shared by the tests, which work in numbered folders inside it; it is removed with its
    // contents when the test object goes.
    QTemporaryDir m_dir;
    // The current test's own folder, set by init(). The program is run with it as its data home,
    // so its own files land in "morvak" beneath it.
    QString m_home;
    QString path(const QString& name) const { return QDir(m_home).filePath(name); }
};

// Qt Test calls this before each test function and again before each row of a data table. The
// static counter therefore gives a new empty folder, "1", then "2" and so on, and no row sees
// files left by an earlier one.
void NotesCommandLineTest::init()
{
    QVERIFY(m_dir.isValid());
    static int run = 0;
    m_home = m_dir.filePath(QString::number(++run));
    QVERIFY(QDir().mkpath(m_home));
}

void NotesCommandLineTest::exportThenImport_intoANewEdition_placesEveryNote()
{
    // The two books share their texts but not their IDs, so a note can reach its section only by
    // something other than its number: the note of section 1 must turn up at 101, and that of
    // section 3 at 103.
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    testsupport::writeBook(path("new.mdb"), edition(100, false));

    const Run exported = velmarin({"--export-notes", path("notes.json"), "--book", path("old.mdb")}, m_home);
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out, QStringLiteral("Wrote 3 notes of %1 to %2.\n").arg(path("old.mdb"), path("notes.json")));
    const Run imported = velmarin({"--import-notes", path("notes.json"), "--book", path("new.mdb")}, m_home);
    QCOMPARE(imported.status, 0);
    QVERIFY2(imported.out.contains(QLatin1String("3 placed")), qPrintable(imported.out));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 101).toString(), QStringLiteral("first\r\nnote"));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 103).toString(), QStringLiteral("third \U0001F64F"));

    // Again: every note is already there, which is no failure.
    const Run again = velmarin({"--import-notes", path("notes.json"), "--book", path("new.mdb")}, m_home);
    // Placing nothing new still gives 0; status 3 is kept for notes that found no section.
    QCOMPARE(again.status, 0);
    QVERIFY2(again.out.contains(QLatin1String("3 already there")), qPrintable(again.out));
}

void NotesCommandLineTest::someNotPlaced_exits3_namingEachAndTheFileThatKeepsThem()
{
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    // Same IDs as the old book but without section 2, so its note has nowhere to go while the
    // other two do. The notes come straight from a book here, not from an exported file.
    testsupport::writeBook(path("new.mdb"), edition(0, false, false));

    const Run run = velmarin({"--import-notes", path("old.mdb"), "--book", path("new.mdb")}, m_home);
    QCOMPARE(run.status, 3);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checked before the lines are indexed: a failed QCOMPARE returns from the test, so lines[1]
    // and lines[2] are not read past the end. The three are a summary, the one unplaced note and
    // the file that keeps it.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QStringLiteral("Not placed: section 2 (One, page 3, \"The second section, kept "
                                      "whole\"): no section of the book matches"));
    // Matched by its start, as the rest of the file's name is not fixed by the test. The second
    // run below compares the whole line, and so the whole name.
    QVERIFY(lines[2].startsWith(QStringLiteral("The notes not placed are kept in %1/morvak/backups/not-placed-").arg(m_home)));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 1).toString(), QStringLiteral("first\r\nnote"));
    QVERIFY(testsupport::isOwnersAlone(m_home + "/morvak/backups"));

    // The same import again keeps the same note in the file already
    // written, and writes no other.
    const Run again = velmarin({"--import-notes", path("old.mdb"), "--book", path("new.mdb")}, m_home);
    QCOMPARE(again.status, 3);
    QCOMPARE(again.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(), lines[2]);
    // Counts the files as well as comparing the printed name, since a second file could be written
    // while the first is still the one named.
    QCOMPARE(QDir(m_home + "/morvak/backups").entryList({"not-placed-*"}).size(), 1);
}

void NotesCommandLineTest::textChanged_isListedWithTheOpeningBeforeAndNow()
{
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    QList<Row> corrected = edition(100, false);
    // Index 2 is section 103, and a single letter differs: "darkness" becomes "Darkness". That is
    // enough for the note to be reported as placed where the text changed, yet the status stays 0,
    // since it was placed.
    corrected[2].body = QStringLiteral("And the light shone in the Darkness");
    testsupport::writeBook(path("new.mdb"), corrected);

    const Run run = velmarin({"--import-notes", path("old.mdb"), "--book", path("new.mdb")}, m_home);
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines, the summary and the changed section. The two notes whose texts match are counted
    // but not listed, and no line about a keeping file follows.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QLatin1String("2 placed, 1 placed where the text changed")), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("Placed where the text changed: section 3 (One, page 4, \"And the light "
                                      "shone in the darkness\"), now section 103: \"And the light shone in "
                                      "the Darkness\""));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 103).toString(), QStringLiteral("third \U0001F64F"));
}

// The expected bytes fix the whole layout: a heading line, the note with its own line break kept
// as one CR LF, and an empty line after each note, the last included. The second section is left
// out to keep them short.
void NotesCommandLineTest::textExport_isTheTextForm()
{
    testsupport::writeBook(path("old.mdb"), edition(0, true, false));
    const Run run = velmarin({"--export-notes", path("notes.txt"), "--book", path("old.mdb")}, m_home);
    QCOMPARE(run.status, 0);
    // The emoji has no place in Windows-1252: UTF-8 with a byte-order mark.
    QCOMPARE(testsupport::fileBytes(path("notes.txt")),
             QByteArray("\xEF\xBB\xBFOne, page 3, \"In the beginning was the word\"\r\nfirst\r\nnote\r\n\r\n"
                        "One, page 4, \"And the light shone in the darkness\"\r\nthird \xF0\x9F\x99\x8F\r\n\r\n"));
}

// With no --book, the program must find morvak/morvak.mdb under its data home, so the book is put
// there and its path is looked for in the output.
void NotesCommandLineTest::byDefault_theBookTheProgramOpens()
{
    QVERIFY(QDir().mkpath(m_home + "/morvak"));
    testsupport::writeBook(m_home + "/morvak/morvak.mdb", edition(0, true));
    const Run run = velmarin({"--export-notes", path("notes.json")}, m_home);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(m_home + "/morvak/morvak.mdb"), qPrintable(run.out));
}

void NotesCommandLineTest::failures_exit1WithNothingWritten_data()
{
    // The names in the rows are relative, because this function runs before init() makes the
    // folder for a row; the test puts the folder in front of them. The column names must match
    // those given to QFETCH.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("a malformed notes file")
        << QStringList{"--import-notes", "bad.json", "--book", "new.mdb"} << "malformed";
    QTest::newRow("a missing notes file")
        << QStringList{"--import-notes", "none.json", "--book", "new.mdb"} << "none.json";
    QTest::newRow("a missing book")
        << QStringList{"--import-notes", "old.mdb", "--book", "none.mdb"} << "The file does not exist.";
    QTest::newRow("a book that is not one")
        << QStringList{"--export-notes", "out.json", "--book", "bad.json"} << "not a book database";
    QTest::newRow("an export that cannot be written")
        << QStringList{"--export-notes", "no/such/folder/out.json", "--book", "old.mdb"} << "out.json";
}

void NotesCommandLineTest::failures_exit1WithNothingWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    testsupport::writeBook(path("new.mdb"), edition(0, false));
    // Cut off after the colon, so it is neither valid JSON nor a database. One row imports it as
    // notes and another opens it as a book.
    testsupport::writeBytes(path("bad.json"), "{\"format\": ");
    const QByteArray before = testsupport::fileBytes(path("new.mdb"));
    // Arguments that begin with "--" are options and stay as they are; the others are file names
    // and become paths in this row's folder.
    for (QString& argument : arguments)
        if (!argument.startsWith(QLatin1String("--")))
            argument = path(argument);

    const Run run = velmarin(arguments, m_home);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(testsupport::fileBytes(path("new.mdb")), before);
    // The data folder must not appear at all: a failed run may not leave backups or a file of
    // unplaced notes behind.
    QVERIFY(!QFileInfo::exists(m_home + "/morvak"));
    QVERIFY(!QFileInfo::exists(path("out.json")));
}

void NotesCommandLineTest::refusals_exit1WithEveryFileAsItWas_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("an export onto the book it reads")
        << QStringList{"--export-notes", "old.mdb", "--book", "old.mdb"}
        << "This file is the book the notes are read from (";
    // The same command as the row above, checking the other half of the message. The path printed
    // between the two halves differs from run to run, so the text cannot be matched as one piece.
    QTest::newRow("an export onto the book, told why")
        << QStringList{"--export-notes", "old.mdb", "--book", "old.mdb"}
        << ". Velmarin keeps it, and writes nothing over it. Nothing was written.";
    // SQLite names its rollback journal and its write-ahead log by adding "-journal" and "-wal" to
    // the database's name. Writing over either could lose changes not yet in the book itself.
    QTest::newRow("an export onto the book's journal")
        << QStringList{"--export-notes", "old.mdb-journal", "--book", "old.mdb"}
        << "This file is the one SQLite keeps beside the book the notes are read from";
    QTest::newRow("an export onto the book's write-ahead log")
        << QStringList{"--export-notes", "old.mdb-wal", "--book", "old.mdb"}
        << "This file is the one SQLite keeps beside the book the notes are read from";
    QTest::newRow("an export onto a link to the book")
        << QStringList{"--export-notes", "link-to-old.json", "--book", "old.mdb"}
        << "This file is the book the notes are read from (";
    // A hard link has no target to resolve: both names are equally the file. Comparing paths, even
    // resolved ones, would miss that this is the book.
    QTest::newRow("an export onto another name of the book")
        << QStringList{"--export-notes", "hard-link-to-old.json", "--book", "old.mdb"}
        << "This file is the book the notes are read from (";
    QTest::newRow("an export onto the settings file")
        << QStringList{"--export-notes", "config/morvak/morvak.conf", "--book", "old.mdb"}
        << "This file is the settings file (";
    QTest::newRow("an export onto a backup")
        << QStringList{"--export-notes", "morvak/backups/notes-20260101-000000.json", "--book",
                       "old.mdb"}
        << "This file is in the folder of Velmarin's own files (";
    // Opening a pipe to write waits until something reads it, so the kind of file has to be found
    // out before it is opened, or the program would hang here.
    QTest::newRow("an export onto a named pipe")
        << QStringList{"--export-notes", "pipe", "--book", "old.mdb"}
        << "pipe: This is a named pipe, not a file.";
    QTest::newRow("an export onto a device that takes bytes without end")
        << QStringList{"--export-notes", "full", "--book", "old.mdb"}
        << "full: This is a device, not a file.";
    QTest::newRow("an export onto a folder")
        << QStringList{"--export-notes", "morvak", "--book", "old.mdb"}
        << "morvak: This is a folder, not a file.";
    QTest::newRow("an import from a device that gives bytes without end")
        << QStringList{"--import-notes", "zero", "--book", "old.mdb"}
        << "zero: This is a device, not a file.";
    QTest::newRow("an import from a named pipe no one writes")
        << QStringList{"--import-notes", "pipe", "--book", "old.mdb"}
        << "pipe: This is a named pipe, not a file.";
    QTest::newRow("an import from a notes file over the limit")
        << QStringList{"--import-notes", "huge.json", "--book", "old.mdb"}
        << "huge.json: The file is larger than 256 MB, more than Velmarin reads.";
    QTest::newRow("an export from a book with pages out of place")
        << QStringList{"--export-notes", "out.json", "--book", "misplaced.mdb"}
        << "The book file is damaged: its sections are not all in ID order. Velmarin read ";
    QTest::newRow("an export from a book with a page copied over another")
        << QStringList{"--export-notes", "out.json", "--book", "duplicated.mdb"}
        << "The book file is damaged: its sections are not all in ID order. Velmarin read ";
    QTest::newRow("an export from a book keyed by text")
        << QStringList{"--export-notes", "out.json", "--book", "text-keyed.mdb"}
        << "The field ID of tblMain is not the table's integer key: it is declared \"ID TEXT "
           "PRIMARY KEY\".";
}

// Each refused with its reason before anything is read whole or written:
// the book, the files beside it, the program's own, the nodes and the
// pipe are all as they were.
void NotesCommandLineTest::refusals_exit1WithEveryFileAsItWas()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    QList<Row> rows;
    // Bodies of 400 to 480 characters, about 140,000 together, spread the table over many database
    // pages, so there are pages to misplace. Every third section has a note, 100 in all; page
    // numbers run from 3 (3 + 1/2) to 153 (3 + 300/2).
    for (int id = 1; id <= 300; ++id)
        rows.append({id, QStringLiteral("Section %1 ").arg(id).repeated(40), 3 + id / 2,
                     QStringLiteral("Part"), id % 3 ? QVariant() : QVariant(QStringLiteral("n"))});
    testsupport::writeBook(path("misplaced.mdb"), rows);
    testsupport::misplacePage(path("misplaced.mdb"), 4, 30);
    testsupport::writeBook(path("duplicated.mdb"), rows);
    testsupport::misplacePage(path("duplicated.mdb"), 12, 13, true);
    // As text, '10' sorts before '9', so a reader that counts on integer order would go wrong on
    // these two rows.
    testsupport::execSql(path("text-keyed.mdb"),
                         "CREATE TABLE tblMain (ID TEXT PRIMARY KEY, body TEXT, note TEXT, "
                         "page INTEGER, roman TEXT); INSERT INTO tblMain VALUES "
                         "('10', 'b', 'n', 4, ''), ('9', 'a', 'n', 3, '')");
    QVERIFY(QFile::link(path("old.mdb"), path("link-to-old.json")));
    // Qt's link() makes a symbolic link, so the second name of the same file needs the system
    // call. The book must exist by now for it to succeed.
    QVERIFY(::link(QFile::encodeName(path("old.mdb")).constData(),
                   QFile::encodeName(path("hard-link-to-old.json")).constData()) == 0);
    testsupport::writeBytes(path("config/morvak/morvak.conf"), "[Settings]\nFontSize=12\n");
    testsupport::writeBytes(path("morvak/backups/notes-20260101-000000.json"), "{}");
    QVERIFY(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600) == 0);
    // The test's own nodes, never the machine's: made as root, which CI runs as.
    QVERIFY2(::mknod(QFile::encodeName(path("full")).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0 &&
                 ::mknod(QFile::encodeName(path("zero")).constData(), S_IFCHR | 0666,
                         makedev(1, 5)) == 0,
             "device nodes are made as root");
    // Made for its row alone: its checksum takes a while.
    if (arguments.contains(QStringLiteral("huge.json"))) {
        QFile huge(path("huge.json"));
        // One byte over 256,000,000, so the limit in the message is in decimal megabytes; 256
        // times 1024 times 1024 would be 268,435,456, and this file would pass. Resizing sets the
        // length without writing the bytes out.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(256'000'001));
    }
    for (QString& argument : arguments)
        if (!argument.startsWith(QLatin1String("--")))
            argument = path(argument);
    // Taken once the fixtures are complete and before the program starts, so a difference
    // afterwards comes from the run.
    const QMap<QString, QByteArray> before = folderState(m_home);

    // Points the program at the morvak.conf written above, so that the row exporting onto
    // config/morvak/morvak.conf really aims at its settings file.
    const Run run = velmarin(arguments, m_home,
                             {QStringLiteral("XDG_CONFIG_HOME=") + path(QStringLiteral("config"))});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // Covers new files as well as changed ones: an out.json, a journal left beside a book or
    // another backup would add an entry.
    QCOMPARE(folderState(m_home), before);
}

void NotesCommandLineTest::nonUtf8Names_exit2WithNothingWritten_data()
{
    // Bytes, not QString, since a QString could not carry these names unchanged. 0xFF and 0xFE do
    // not occur in UTF-8 at any position.
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("an export to a name of other bytes") << QByteArray("--export-notes")
                                                        << QByteArray("out\xff.json");
    QTest::newRow("a book of such a name") << QByteArray("--book") << QByteArray("b\xfe.mdb");
}

// A name whose bytes are not UTF-8 would reach the system as another name
// (the bytes made U+FFFD): it is refused, saying so, and nothing is made.
void NotesCommandLineTest::nonUtf8Names_exit2WithNothingWritten()
{
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, name);
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    QVERIFY(QFile::copy(path("old.mdb"), path("copy")));
    const QByteArray home = QFile::encodeName(m_home);
    // The copy gets its odd name through the system call, as Qt's file functions take a QString.
    // The book must be there under that name, so that a refusal cannot be put down to a missing
    // file.
    QVERIFY(::rename((home + "/copy").constData(), (home + '/' + "b\xfe.mdb").constData()) == 0);
    const QMap<QString, QByteArray> before = folderState(m_home);
    QList<QByteArray> arguments = {QByteArray(VELMARIN_PROGRAM), "--export-notes",
                                   home + "/out.json", "--book", home + "/old.mdb"};
    // Replaces the value after the option under test: "--export-notes" is at index 1, so index 2
    // changes; "--book" is at 3, so index 4 does. An option not in the list would give -1 and
    // overwrite the program's name.
    arguments[arguments.indexOf(option) + 1] = home + '/' + name;
    // The pointers lead into the byte arrays of the list, which must stay alive and unchanged
    // until execv has used them. The null pointer at the end is how execv finds where the list
    // stops.
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int err[2];
    QVERIFY(::pipe(err) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // In the child, standard error goes into the pipe. If execv fails, _exit gives 127, which the
    // check for 2 catches, and leaves without running the exit handlers copied from the test.
    if (child == 0) {
        ::dup2(err[1], 2);
        ::setenv("XDG_DATA_HOME", home.constData(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    QByteArray said;
    char buffer[4096];
    // Ends when read gives 0, which needs the write end closed everywhere; that is why the parent
    // closes its own copy first. Otherwise this would wait on even after the child had gone.
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(err[0]);
    int status = 0;
    // Waited for after the pipe is drained. The other way round, a child with more to say than the
    // pipe holds would block on writing while the test waited for it.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so a crash is caught here first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 2);
    QVERIFY2(said.contains(": this name is not UTF-8 text"), said.constData());
    QCOMPARE(folderState(m_home), before);
}

void NotesCommandLineTest::optionsNotTaken_exit2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // File names stay as given in this table, without a folder in front, because the command line
    // is refused for its options.
    QTest::newRow("--book alone") << QStringList{"--book", "x.mdb"}
                                  << "velmarin: --book is given with --export-notes, --import-notes, --notes-folder or "
                                     "--sync only\n"
                                     "Try 'velmarin --help'.\n";
    QTest::newRow("--export-notes without a file") << QStringList{"--export-notes"}
                                                   << "velmarin: Missing value after '--export-notes'.\n"
                                                      "Try 'velmarin --help'.\n";
    QTest::newRow("two commands") << QStringList{"--export-notes", "a.json", "--import-notes", "b.json"}
                                  << "velmarin: give one of --import, --export-notes, --import-notes, --notes-folder and "
                                     "--sync\n"
                                     "Try 'velmarin --help'.\n";
}

void NotesCommandLineTest::optionsNotTaken_exit2()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = velmarin(arguments, m_home);
    QCOMPARE(run.status, 2);
    // The whole error output is compared, not searched, so an extra warning or a change of wording
    // fails the row.
    QCOMPARE(run.err, message);
    QVERIFY(QDir(m_home).isEmpty());
}

// Gives a main() with a QCoreApplication, so the test itself needs no display. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(NotesCommandLineTest)
#include "notescommandline_test.moc"
