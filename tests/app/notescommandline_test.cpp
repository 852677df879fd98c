// --export-notes and --import-notes, run as a reader runs them: without a
// window, with the exit status telling what happened.

#include "tests/app/programrun.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using testsupport::Row;
using testsupport::Run;
using testsupport::velmarin;

namespace {

QList<Row> edition(int shift, bool withNotes, bool withSecond = true)
{
    QList<Row> rows = {
        {1 + shift, QStringLiteral("In the beginning was the word"), 3, QStringLiteral("One"),
         withNotes ? QVariant(QStringLiteral("first\r\nnote")) : QVariant()},
        {3 + shift, QStringLiteral("And the light shone in the darkness"), 4, QStringLiteral("One"),
         withNotes ? QVariant(QStringLiteral("third \U0001F64F")) : QVariant()},
    };
    if (withSecond)
        rows.insert(1, {2 + shift, QStringLiteral("The second section, kept whole"), 3,
                        QStringLiteral("One"),
                        withNotes ? QVariant(QStringLiteral("second")) : QVariant()});
    return rows;
}

} // namespace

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
    void optionsNotTaken_exit2_data();
    void optionsNotTaken_exit2();

private:
    QTemporaryDir m_dir;
    QString m_home;
    QString path(const QString& name) const { return QDir(m_home).filePath(name); }
};

void NotesCommandLineTest::init()
{
    QVERIFY(m_dir.isValid());
    static int run = 0;
    m_home = m_dir.filePath(QString::number(++run));
    QVERIFY(QDir().mkpath(m_home));
}

void NotesCommandLineTest::exportThenImport_intoANewEdition_placesEveryNote()
{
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
    QCOMPARE(again.status, 0);
    QVERIFY2(again.out.contains(QLatin1String("3 already there")), qPrintable(again.out));
}

void NotesCommandLineTest::someNotPlaced_exits3_namingEachAndTheFileThatKeepsThem()
{
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    testsupport::writeBook(path("new.mdb"), edition(0, false, false));

    const Run run = velmarin({"--import-notes", path("old.mdb"), "--book", path("new.mdb")}, m_home);
    QCOMPARE(run.status, 3);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QStringLiteral("Not placed: section 2 (One, page 3, \"The second section, kept "
                                      "whole\"): no section of the book matches"));
    QVERIFY(lines[2].startsWith(QStringLiteral("The notes not placed are kept in %1/morvak/backups/not-placed-").arg(m_home)));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 1).toString(), QStringLiteral("first\r\nnote"));
    QVERIFY(testsupport::isOwnersAlone(m_home + "/morvak/backups"));

    // The same import again keeps the same note in the file already
    // written, and writes no other.
    const Run again = velmarin({"--import-notes", path("old.mdb"), "--book", path("new.mdb")}, m_home);
    QCOMPARE(again.status, 3);
    QCOMPARE(again.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(), lines[2]);
    QCOMPARE(QDir(m_home + "/morvak/backups").entryList({"not-placed-*"}).size(), 1);
}

void NotesCommandLineTest::textChanged_isListedWithTheOpeningBeforeAndNow()
{
    testsupport::writeBook(path("old.mdb"), edition(0, true));
    QList<Row> corrected = edition(100, false);
    corrected[2].body = QStringLiteral("And the light shone in the Darkness");
    testsupport::writeBook(path("new.mdb"), corrected);

    const Run run = velmarin({"--import-notes", path("old.mdb"), "--book", path("new.mdb")}, m_home);
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QLatin1String("2 placed, 1 placed where the text changed")), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("Placed where the text changed: section 3 (One, page 4, \"And the light "
                                      "shone in the darkness\"), now section 103: \"And the light shone in "
                                      "the Darkness\""));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 103).toString(), QStringLiteral("third \U0001F64F"));
}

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
    testsupport::writeBytes(path("bad.json"), "{\"format\": ");
    const QByteArray before = testsupport::fileBytes(path("new.mdb"));
    for (QString& argument : arguments)
        if (!argument.startsWith(QLatin1String("--")))
            argument = path(argument);

    const Run run = velmarin(arguments, m_home);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(testsupport::fileBytes(path("new.mdb")), before);
    QVERIFY(!QFileInfo::exists(m_home + "/morvak"));
    QVERIFY(!QFileInfo::exists(path("out.json")));
}

void NotesCommandLineTest::optionsNotTaken_exit2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("--book alone") << QStringList{"--book", "x.mdb"}
                                  << "velmarin: --book is given with --export-notes or --import-notes only\n"
                                     "Try 'velmarin --help'.\n";
    QTest::newRow("--export-notes without a file") << QStringList{"--export-notes"}
                                                   << "velmarin: Missing value after '--export-notes'.\n"
                                                      "Try 'velmarin --help'.\n";
    QTest::newRow("two commands") << QStringList{"--export-notes", "a.json", "--import-notes", "b.json"}
                                  << "velmarin: give one of --import, --export-notes and --import-notes\n"
                                     "Try 'velmarin --help'.\n";
}

void NotesCommandLineTest::optionsNotTaken_exit2()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = velmarin(arguments, m_home);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, message);
    QVERIFY(QDir(m_home).isEmpty());
}

QTEST_GUILESS_MAIN(NotesCommandLineTest)
#include "notescommandline_test.moc"
