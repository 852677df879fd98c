// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/locations.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::FileExists;
using platform::Locations;

// Checks how paths written with drive letters are turned into paths on this system, where the
// program's folders are taken from, and what counts as an existing file. The mapping tests use
// made-up roots and need no files. The file tests share one temporary folder, which initTestCase
// fills once before the others run with an empty file and a subfolder; tests that need a special
// file add their own under another name.
class LocationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void map_givesPathHere_data();
    void map_givesPathHere();
    void forThisProgram_usesDataFoldersAndCurrentDirectory();

    void fileExists_data();
    void fileExists();
    void fileExists_readingNotPermitted_isTrue();
    void fileExists_namedPipe_answersWithoutBlocking();

private:
    QTemporaryDir m_dir;
};

void LocationsTest::initTestCase()
{
    // Test mode points QStandardPaths at locations set aside for tests, away from the user's real
    // data. It comes first so that it holds for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(QStringLiteral("morvak.mdb")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
}

// The rows show the rules: the drive letter picks the root in either case, backslashes become
// slashes, and folders below the drive are kept.
void LocationsTest::map_givesPathHere_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("path");

    QTest::newRow("c drive") << "c:\\morvak\\morvak.mdb"
                             << "/home/reader/.local/share/morvak/morvak.mdb";
    QTest::newRow("c drive, deeper") << "c:\\hvlyn\\morvak\\morvak.mdb"
                                     << "/home/reader/.local/share/hvlyn/morvak/morvak.mdb";
    QTest::newRow("capital drive letter") << "C:\\mosvar\\morvak\\morvak.mdb"
                                          << "/home/reader/.local/share/mosvar/morvak/morvak.mdb";
    QTest::newRow("d drive") << "d:\\ovrant\\morvak\\morvak.mdb"
                             << "/opt/velmarin/share/ovrant/morvak/morvak.mdb";
    QTest::newRow("capital d") << "D:\\morvak\\morvak.mdb"
                               << "/opt/velmarin/share/morvak/morvak.mdb";
    // A bare drive gives the root itself, without a slash at the end.
    QTest::newRow("drive root") << "c:\\"
                                << "/home/reader/.local/share";
    // A path without a drive comes back as it is; the current directory is not put before it.
    QTest::newRow("relative stays relative") << "morvak.mdb"
                                             << "morvak.mdb";
    QTest::newRow("current directory and backslash") << "/work/books\\morvak.mdb"
                                                     << "/work/books/morvak.mdb";
    // The root already ends in a slash, so joining must not give "//morvak.mdb".
    QTest::newRow("current directory is the root") << "/\\morvak.mdb"
                                                   << "/morvak.mdb";
    // No root stands for this letter, and the answer is an empty path, not a guess at one of the
    // two roots.
    QTest::newRow("drive without a root here") << "e:\\morvak\\morvak.mdb"
                                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void LocationsTest::map_givesPathHere()
{
    QFETCH(QString, place);
    QFETCH(QString, path);

    // The fields are filled by position: the first root answers for c:, the second for d:, and the
    // third is the current directory.
    const Locations locations{QStringLiteral("/home/reader/.local/share"),
                              QStringLiteral("/opt/velmarin/share"), QStringLiteral("/work/books")};
    QCOMPARE(locations.map(place), path);
}

void LocationsTest::forThisProgram_usesDataFoldersAndCurrentDirectory()
{
    const Locations locations = Locations::forThisProgram();
    QCOMPARE(locations.userDataRoot,
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The folder "share" beside the program's own: a program in /opt/x/bin has /opt/x/share.
    QCOMPARE(locations.programDataRoot,
             QFileInfo(programFolder).dir().filePath(QStringLiteral("share")));
    QCOMPARE(locations.currentDirectory, QDir::currentPath());
}

void LocationsTest::fileExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");

    QTest::newRow("present file") << "morvak.mdb" << true;
    QTest::newRow("missing file") << "other.mdb" << false;
    QTest::newRow("missing folder") << "nowhere/morvak.mdb" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("empty path") << "" << false;
}

void LocationsTest::fileExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);

    // An empty name is passed on as it is, since joining it to the folder would make a path that
    // is no longer empty.
    QCOMPARE(FileExists(name.isEmpty() ? name : m_dir.filePath(name)), exists);
}

// A file that may not be read is still there. A check that tries to open it for reading would
// wrongly call it missing.
void LocationsTest::fileExists_readingNotPermitted_isTrue()
{
    const QString path = m_dir.filePath(QStringLiteral("locked.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // The file has to belong to the account that does the check, and that account must not be
    // root, which may read a file whatever its mode.
    testsupport::giveToUnprivilegedUser(path);

    // The failed open is part of the condition: it proves that reading is refused here, so the
    // second half is not true for the wrong reason.
    QVERIFY(testsupport::asUnprivilegedUser(
        [&path] { return !QFile(path).open(QIODevice::ReadOnly) && FileExists(path); }));
}

// Opening a pipe for reading normally waits for a writer, and this one has none, so a check that
// opened it that way would hang.
void LocationsTest::fileExists_namedPipe_answersWithoutBlocking()
{
    const QString path = m_dir.filePath(QStringLiteral("pipe.mdb"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(FileExists(path));
}

// Needs no display, but still creates the QCoreApplication that applicationDirPath() relies on.
QTEST_GUILESS_MAIN(LocationsTest)
#include "locations_test.moc"
