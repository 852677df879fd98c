// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's --notes-folder and --sync, run as a reader runs them
// from a terminal: two homes on one machine share one notes folder.

#include "tests/app/programrun.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the program for two homes on one machine and checks its exit status, its output, the
// settings it stores and the notes in each book. Each home has its own book and settings file, and
// the shared notes folder is the one thing that can carry a change between them. A home is first
// given the folder with --notes-folder, which the later --sync runs find in that home's settings.
// The books and settings are also edited directly between runs, to stand for a reader's changes.
struct Home {
    QString root;
    QString book() const { return root + QStringLiteral("/morvak.mdb"); }
    // Must agree with the XDG_CONFIG_HOME that run() passes, or the tests would look for settings
    // where the program did not write them.
    QString config() const { return root + QStringLiteral("/config/morvak/morvak.conf"); }

    // Both variables point below root, so a run keeps to this home's settings and leaves those of
    // whoever runs the tests alone.
    testsupport::Run run(QStringList arguments) const
    {
        return testsupport::velmarin(arguments, root + QStringLiteral("/data"),
                                     {QStringLiteral("HOME=") + root,
                                      QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/config")});
    }
    testsupport::Run sync() const { return run({QStringLiteral("--sync"), QStringLiteral("--book"), book()}); }
    QString setting(const QString& key) const
    {
        // A new QSettings for each call picks up what the last run wrote. A missing key reads as
        // empty text, just like a key stored empty.
        return QSettings(config(), QSettings::IniFormat).value(QStringLiteral("Settings/") + key).toString();
    }
};

} // namespace

class SyncCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void notesFolder_setAndStopped_aClashRefused_data();
    void notesFolder_setAndStopped_aClashRefused();
    void sync_carriesNotesAndBookmarks_conflictsExitThree();
    void sync_withoutAFolder_failsAndWritesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    Home m_one;
    Home m_two;
    QString m_folder;
};

// Qt Test calls this before each test function and each data row, so no row sees settings left by
// another.
void SyncCommandLineTest::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    m_one = {m_dir->filePath(QStringLiteral("one"))};
    m_two = {m_dir->filePath(QStringLiteral("two"))};
    m_folder = m_dir->filePath(QStringLiteral("notes"));
    QDir().mkpath(m_folder);
    for (const Home* home : {&m_one, &m_two}) {
        QDir().mkpath(home->root);
        // Both books get the same rows, so an ID names the same section in each.
        testsupport::writeBook(home->book(), testsupport::simpleRows(5));
    }
}

void SyncCommandLineTest::notesFolder_setAndStopped_aClashRefused_data()
{
    QTest::addColumn<QString>("folder"); // relative to the temporary folder; "-" for none
    QTest::addColumn<int>("status");
    // Empty means that no settings file may exist afterwards, "-" that the setting reads as empty,
    // and other text is a folder below the temporary one.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");

    QTest::newRow("a folder of its own is set") << "notes" << 0 << "notes" << "kept in step through";
    QTest::newRow("an empty name stops it") << "-" << 0 << "-" << "no longer kept in step";
    QTest::newRow("the folder holding the book is refused") << "one" << 1 << "" << "inside the notes folder";
    QTest::newRow("a folder inside the book's folder is refused")
        << "one/sub" << 1 << "" << "inside the folder of the book";
    QTest::newRow("a missing folder is refused") << "nowhere" << 1 << "" << "does not exist";
}

void SyncCommandLineTest::notesFolder_setAndStopped_aClashRefused()
{
    QFETCH(QString, folder);
    QFETCH(int, status);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    // The folder has to exist, or the "one/sub" row would be refused as missing and not for where
    // it lies.
    QDir().mkpath(m_dir->filePath(QStringLiteral("one/sub")));
    const QString path = folder == QLatin1String("-") ? QString() : m_dir->filePath(folder);
    const testsupport::Run run =
        m_one.run({QStringLiteral("--notes-folder"), path, QStringLiteral("--book"), m_one.book()});
    QCOMPARE(run.status, status);
    QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
    // init() gave this home no settings file, so one found here could only come from this run.
    if (stored.isEmpty())
        QVERIFY(!QFile::exists(m_one.config())); // nothing written on a refusal
    else
        QCOMPARE(m_one.setting(QStringLiteral("NotesFolder")),
                 stored == QLatin1String("-") ? QString() : m_dir->filePath(stored));
}

void SyncCommandLineTest::sync_carriesNotesAndBookmarks_conflictsExitThree()
{
    for (const Home* home : {&m_one, &m_two})
        QCOMPARE(home->run({QStringLiteral("--notes-folder"), m_folder}).status, 0);
    testsupport::execSql(m_one.book(), QStringLiteral("UPDATE tblMain SET note = 'from one' WHERE ID = 2"));
    {
        // The block ends the life of the QSettings, which writes its changes to the file before
        // the program reads it.
        QSettings settings(m_one.config(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/BookMarkText0"), QStringLiteral("Desk"));
        settings.setValue(QStringLiteral("Settings/BookMarkID0"), QStringLiteral("2"));
    }
    // The first home syncs first, so its note and bookmark are in the folder when the second one
    // looks.
    QCOMPARE(m_one.sync().status, 0);
    const testsupport::Run two = m_two.sync();
    QCOMPARE(two.status, 0);
    QCOMPARE(testsupport::storedNote(m_two.book(), 2).toString(), QStringLiteral("from one"));
    QCOMPARE(m_two.setting(QStringLiteral("BookMarkText0")), QStringLiteral("Desk"));
    QCOMPARE(m_two.setting(QStringLiteral("BookMarkID0")), QStringLiteral("2"));

    // The same note changed in both before either synced: one conflict,
    // both texts kept in the folder, the later shown in both books.
    testsupport::execSql(m_one.book(), QStringLiteral("UPDATE tblMain SET note = 'one says' WHERE ID = 3"));
    testsupport::execSql(m_two.book(), QStringLiteral("UPDATE tblMain SET note = 'two says' WHERE ID = 3"));
    // Still 0: the second home has not synced its change yet, so the folder holds nothing that
    // clashes.
    QCOMPARE(m_one.sync().status, 0);
    const testsupport::Run conflict = m_two.sync();
    QCOMPARE(conflict.status, 3);
    QVERIFY2(conflict.out.contains(QStringLiteral("section 3")), qPrintable(conflict.out));
    // The first home learns of the clash only now, and reports it with status 3 as well.
    QCOMPARE(m_one.sync().status, 3);
    QCOMPARE(testsupport::storedNote(m_one.book(), 3).toString(), QStringLiteral("two says"));
    QCOMPARE(testsupport::storedNote(m_two.book(), 3).toString(), QStringLiteral("two says"));
    QByteArray journals;
    for (const QString& name : QDir(m_folder).entryList(QDir::Files)) {
        journals += testsupport::fileBytes(QDir(m_folder).filePath(name));
        QVERIFY(testsupport::isOwnersAlone(QDir(m_folder).filePath(name)));
    }
    // Neither book shows this text any longer, so the folder is where it must survive.
    QVERIFY(journals.contains("one says"));
    QVERIFY(journals.contains("two says"));
}

void SyncCommandLineTest::sync_withoutAFolder_failsAndWritesNothing()
{
    // Taken before the first run, so the comparison at the end covers both failed syncs and the
    // setting of the folder.
    const QByteArray book = testsupport::checksum(m_one.book());
    const testsupport::Run none = m_one.sync();
    QCOMPARE(none.status, 1);
    QVERIFY2(none.err.contains(QStringLiteral("no notes folder is set")), qPrintable(none.err));
    // A folder set, then gone (an unplugged stick): told, the book untouched.
    QCOMPARE(m_one.run({QStringLiteral("--notes-folder"), m_folder}).status, 0);
    QVERIFY(QDir(m_folder).removeRecursively());
    const testsupport::Run gone = m_one.sync();
    QCOMPARE(gone.status, 1);
    QVERIFY2(gone.err.contains(QStringLiteral("does not exist")), qPrintable(gone.err));
    QCOMPARE(testsupport::checksum(m_one.book()), book);
}

QTEST_GUILESS_MAIN(SyncCommandLineTest)
#include "synccommandline_test.moc"
