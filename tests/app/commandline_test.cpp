// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, run as a reader runs it: help, version and an
// import without a window.

#include "tests/app/programrun.h"

#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using testsupport::Run;
using testsupport::velmarin;

using testsupport::checksum;

namespace {

// The slash is joined to the macro at compile time, so VELMARIN_JET_FIXTURES has to be a string
// literal.
QString fixture(const QString& name)
{
    return QStringLiteral(VELMARIN_JET_FIXTURES "/") + name;
}

} // namespace

// Runs the program through velmarin() with a list of arguments and a home folder, then judges it
// by exit status, both output streams and the files it leaves. init() hands over a new, empty home
// before each test row, so a book written by one row cannot be found by the next.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void helpAndVersion_needNoDisplay_data();
    void helpAndVersion_needNoDisplay();
    void import_toTheNamedBook();
    void import_toALinkToNothingYet_saysWhereTheBookIs();
    void import_byDefaultToThePerUserPlace_keepingAJetFileThere();
    void failures_sayWhatIsWrongWithAStatus_data();
    void failures_sayWhatIsWrongWithAStatus();
    void window_withoutADisplay_saysSoAndEndsWithOne_data();
    void window_withoutADisplay_saysSoAndEndsWithOne();

private:
    QTemporaryDir m_dir;
    QString m_home;
};

void CommandLineTest::init()
{
    QVERIFY(m_dir.isValid());
    // The counter is static and m_dir lasts as long as the test object, so homes are numbered 1,
    // 2, 3 and so on inside one temporary directory and no two rows share one.
    static int run = 0;
    m_home = m_dir.filePath(QString::number(++run));
    QVERIFY(QDir().mkpath(m_home));
}

void CommandLineTest::helpAndVersion_needNoDisplay_data()
{
    // "shown" is a piece of the expected output, not the whole of it, so the help text can grow
    // without breaking these rows.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("shown");
    QTest::newRow("--help") << "--help"
                            << "--import <FILE>";
    QTest::newRow("-h") << "-h"
                        << "--to <BOOK>";
    QTest::newRow("-v") << "-v"
                        << "Velmarin 1.0\n";
    QTest::newRow("--version") << "--version"
                               << "Velmarin 1.0\n";
}

void CommandLineTest::helpAndVersion_needNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, shown);
    const Run run = velmarin({option}, m_home);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(shown), qPrintable(run.out));
    // Help and version belong on standard output; a warning on standard error fails the row too.
    QCOMPARE(run.err, QString());
}

void CommandLineTest::import_toTheNamedBook()
{
    // The folder "books" does not exist yet, so the import has to create it as well as the file.
    const QString book = m_home + "/books/mine.mdb";
    const QByteArray before = checksum(fixture("morvak-jet4.mdb"));
    const Run run = velmarin({"--import", fixture("morvak-jet4.mdb"), "--to", book}, m_home);
    QCOMPARE(run.status, 0);
    // This form of arg() puts both paths in at once, filling %2 in both lines, and a percent sign
    // inside a path is not taken for another marker.
    QCOMPARE(run.out, QStringLiteral("Importing %1 into %2 ...\nImported 6 sections and 3 notes "
                                     "into %2.\n")
                          .arg(fixture("morvak-jet4.mdb"), book));
    QVERIFY(QFileInfo(book).isFile());
    QCOMPARE(checksum(fixture("morvak-jet4.mdb")), before);
    // With --to given, the default place under the home must not even get its folder.
    QVERIFY(!QFileInfo::exists(m_home + "/morvak"));
}

// A link to nothing yet at the book's place: the book goes where it leads,
// the link stays, and the summary says where the book is; no Jet file is
// said to be kept.
void CommandLineTest::import_toALinkToNothingYet_saysWhereTheBookIs()
{
    const QString real = m_home + "/shelf/mine.mdb";
    const QString link = m_home + "/mine.mdb";
    // Just the folder of the target is made. The target file stays absent, which is what makes the
    // link lead to nothing.
    QVERIFY(QDir().mkpath(m_home + "/shelf"));
    QVERIFY(QFile::link(real, link));
    const Run run = velmarin({"--import", fixture("morvak-jet4.mdb"), "--to", link}, m_home);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("Importing %1 into %2 ...\nImported 6 sections and 3 notes "
                                     "into %2.\nThe book is at %3, where the link leads.\n")
                          .arg(fixture("morvak-jet4.mdb"), link, real));
    // isSymLink() looks at the link itself, so this fails if the import replaced the link with a
    // plain file.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(real).isFile());
}

void CommandLineTest::import_byDefaultToThePerUserPlace_keepingAJetFileThere()
{
    // The same path is both the file to import and, without --to, the place the new book goes, so
    // the Jet file has to make way.
    const QString place = m_home + "/morvak/morvak.mdb";
    QVERIFY(QDir().mkpath(m_home + "/morvak"));
    QVERIFY(QFile::copy(fixture("morvak-jet3.mdb"), place));
    const QByteArray before = checksum(place);

    const Run run = velmarin({"--import", place}, m_home);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.endsWith(QStringLiteral("Imported 6 sections and 3 notes into %1.\nThe Jet "
                                             "file is kept, unchanged, as %2.\n")
                                  .arg(place, m_home + "/morvak/morvak-jet.mdb")),
             qPrintable(run.out));
    // The old checksum now belongs to morvak-jet.mdb, while the original path holds different
    // bytes: the file was set aside and a new book written in its place.
    QCOMPARE(checksum(m_home + "/morvak/morvak-jet.mdb"), before);
    QVERIFY(checksum(place) != before);
}

void CommandLineTest::failures_sayWhatIsWrongWithAStatus_data()
{
    // Status 2 goes with a command line that cannot be understood and adds the hint about --help;
    // status 1 goes with a file that cannot be imported and names that file.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2
                                       << "velmarin: Unknown option 'bogus'.\n"
                                          "Try 'velmarin --help'.\n";
    QTest::newRow("Qt's help, which would promise its window options")
        << QStringList{"--help-all"} << 2
        << "velmarin: Unknown option 'help-all'.\n"
           "Try 'velmarin --help'.\n";
    // The message has to name "style" as a whole, not its first letter, and the valid --version
    // behind it must not turn the run into a success.
    QTest::newRow("a window option of Qt's, read as one word")
        << QStringList{"-style", "fusion", "--version"} << 2
        << "velmarin: Unknown option 'style'.\n"
           "Try 'velmarin --help'.\n";
    QTest::newRow("--to alone") << QStringList{"--to", "x.mdb"} << 2
                                << "velmarin: --to is given with --import only\n"
                                   "Try 'velmarin --help'.\n";
    QTest::newRow("--import without a file") << QStringList{"--import"} << 2
                                             << "velmarin: Missing value after '--import'.\n"
                                                "Try 'velmarin --help'.\n";
    QTest::newRow("a missing file")
        << QStringList{"--import", "/nonexistent/morvak.mdb"} << 1
        << "velmarin: /nonexistent/morvak.mdb: the file does not exist\n";
    QTest::newRow("not a Jet file")
        << QStringList{"--import", QStringLiteral(VELMARIN_JET_FIXTURES "/README.txt")} << 1
        << "velmarin: " VELMARIN_JET_FIXTURES "/README.txt: this file is not a Jet database\n";
    QTest::newRow("a Jet file without tblMain")
        << QStringList{"--import", fixture("broken-no-tblmain.mdb")} << 1
        << "velmarin: " + fixture("broken-no-tblmain.mdb") +
               ": The Jet file has no table tblMain.\n";
}

void CommandLineTest::failures_sayWhatIsWrongWithAStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run run = velmarin(arguments, m_home);
    QCOMPARE(run.status, status);
    // Compared as a whole, so one extra line on standard error fails the row.
    QCOMPARE(run.err, message);
    // A failed run leaves no half-made book or folder behind, though the default place for an
    // import lies under this home.
    QVERIFY(QDir(m_home).isEmpty());
}

void CommandLineTest::window_withoutADisplay_saysSoAndEndsWithOne_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("message");
    // The desktop's own platform, as a reader starts the program.
    QTest::newRow("DISPLAY not set") << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE="}
                                     << "velmarin: no display could be opened: DISPLAY is not set\n";
    QTest::newRow("DISPLAY names no server")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:9999"}
        << "velmarin: no display could be opened: DISPLAY=:9999 did not answer\n";
}

void CommandLineTest::window_withoutADisplay_saysSoAndEndsWithOne()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, message);
    // No arguments at all asks for the window, which is the path that needs a display.
    const Run run = velmarin({}, m_home, environment);
    // Ended by itself with 1, not aborted by Qt.
    QCOMPARE(run.status, 1);
    // Looked for inside the output, since other lines may be written to standard error beside it.
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // It names every option that works without one.
    QVERIFY2(run.err.contains(QLatin1String("velmarin: the window needs one; --help, --version, "
                                            "--import, --export-notes and --import-notes work "
                                            "without.\n")),
             qPrintable(run.err));
    // Qt's own report of a platform plugin that will not start advises reinstalling the
    // application; that text must not reach the reader.
    QVERIFY(!run.err.contains(QLatin1String("Reinstalling")));
}

// The program runs as a separate process, so the test itself needs no display and no GUI
// application object.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandline_test.moc"
