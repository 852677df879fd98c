// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/bookfinder.h"

#include "platform/files/locations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks which book findBook picks when several places hold one, and what name it gives back. Rows
// name places in the location table's notation; createAt turns them into files under a fresh
// temporary directory, and the result is compared with the mapped path of the expected winner. The
// current directory belongs to the whole process, so the tests enter the temporary one and leave
// it again before it is removed.
class BookFinderTest : public QObject {
    Q_OBJECT
private slots:
    void firstPlaceHoldingTheBookWins_data();
    void firstPlaceHoldingTheBookWins();
    void noBookAnywhere_givesNoName();
    void notFoundMessage_isExact();
};

namespace {

// Creates the book at a place written as in the location table.
void createAt(const platform::Locations& locations, const QString& place)
{
    // The bare file name stands for the current directory, so it is joined to that directory
    // instead of going through map().
    const QString path = place == BookFileName
                             ? QDir(locations.currentDirectory).filePath(BookFileName)
                             : locations.map(place);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    // Opening for writing creates an empty file, which is enough for findBook to choose the place.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

void BookFinderTest::firstPlaceHoldingTheBookWins_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("winner");

    QTest::newRow("c: before the current directory")
        << QStringList{"c:\\morvak\\morvak.mdb", "morvak.mdb"} << "c:\\morvak\\morvak.mdb";
    QTest::newRow("d: before the current directory")
        << QStringList{"d:\\morvak\\morvak.mdb", "morvak.mdb"} << "d:\\morvak\\morvak.mdb";
    QTest::newRow("only the current directory: the relative name")
        << QStringList{"morvak.mdb"} << "morvak.mdb";
    // The loser is created first, so the order of creation cannot explain the win.
    QTest::newRow("hvlyn on c: before ovrant on d:")
        << QStringList{"d:\\ovrant\\morvak\\morvak.mdb", "c:\\hvlyn\\morvak\\morvak.mdb"}
        << "c:\\hvlyn\\morvak\\morvak.mdb";
    QTest::newRow("only d:\\mosvar, the last place")
        << QStringList{"d:\\mosvar\\morvak\\morvak.mdb"} << "d:\\mosvar\\morvak\\morvak.mdb";
    QTest::newRow("c:\\mosvar before d:\\mosvar")
        << QStringList{"d:\\mosvar\\morvak\\morvak.mdb", "c:\\mosvar\\morvak\\morvak.mdb"}
        << "c:\\mosvar\\morvak\\morvak.mdb";
}

void BookFinderTest::firstPlaceHoldingTheBookWins()
{
    QFETCH(QStringList, present);
    QFETCH(QString, winner);

    QTemporaryDir dir;
    const platform::Locations locations{dir.filePath("user"), dir.filePath("program"),
                                        dir.filePath("cwd")};
    QVERIFY(QDir().mkpath(locations.currentDirectory));
    QVERIFY(QDir::setCurrent(locations.currentDirectory));
    for (const QString& place : present)
        createAt(locations, place);

    // For the current directory the bare name itself is expected, not a full path.
    const QString expected = winner == BookFileName ? BookFileName : locations.map(winner);
    QCOMPARE(findBook(locations), expected);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void BookFinderTest::noBookAnywhere_givesNoName()
{
    QTemporaryDir dir;
    const platform::Locations locations{dir.filePath("user"), dir.filePath("program"), dir.path()};
    QVERIFY(QDir::setCurrent(dir.path()));
    QCOMPARE(findBook(locations), QString());
    // The list of places has its full length even when none of them holds a book.
    QCOMPARE(bookPlaces(locations).size(), 10);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void BookFinderTest::notFoundMessage_isExact()
{
    QCOMPARE(bookNotFoundMessage(),
             QStringLiteral("Unable to find: morvak.mdb\r\n\r\n"
                            "Please make sure it is in the same directory as this program."));
}

QTEST_GUILESS_MAIN(BookFinderTest)
#include "bookfinder_test.moc"
