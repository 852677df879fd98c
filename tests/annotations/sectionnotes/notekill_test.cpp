// SPDX-License-Identifier: GPL-3.0-or-later
#include "notescript.h"

#include "tests/support/bookfixture.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// VELMARIN_KILL_ROUNDS sets the number of kills and VELMARIN_KILL_JOURNAL
// ("wal" or "delete") the book's journal mode, for longer runs by hand.
constexpr int DefaultRounds = 12;
constexpr int LongestRunMs = 250;

int rounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("VELMARIN_KILL_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : DefaultRounds;
}

// What a fresh connection finds in the book after the kill: SQLite rolls
// back whatever transaction the kill cut short as it opens the file.
struct BookState {
    QString integrity;
    QMap<qint64, QVariant> notes;
};

BookState inspect(const QString& path)
{
    BookState state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        state.integrity = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return state;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        state.integrity +=
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);

    sqlite3_prepare_v2(db, "SELECT ID, note FROM tblMain", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QVariant note;
        if (sqlite3_column_type(stmt, 1) != SQLITE_NULL)
            note = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        state.notes.insert(sqlite3_column_int64(stmt, 0), note);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return state;
}

// The stores the child reported, "<step> <section ID>" a line; a line the
// kill cut short was not reported.
QList<std::pair<int, qint64>> reportedStores(const QByteArray& output)
{
    QList<QByteArray> lines = output.split('\n');
    lines.removeLast(); // after the last line break: empty or cut short
    QList<std::pair<int, qint64>> stores;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            stores.append({parts[0].toInt(), parts[1].toLongLong()});
    }
    return stores;
}

} // namespace

class NoteKillTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void killedDuringMoves_bookIntactAndStoredNotesKept();
};

void NoteKillTest::killedDuringMoves_bookIntactAndStoredNotesKept()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("morvak.mdb"));
    testsupport::writeBook(path, testsupport::simpleRows(notescript::SectionCount));
    const QString journal = qEnvironmentVariable("VELMARIN_KILL_JOURNAL", QStringLiteral("delete"));
    testsupport::execSql(path, QStringLiteral("PRAGMA journal_mode = ") +
                                   (journal == QLatin1String("wal") ? "WAL" : "DELETE"));
    const int Rounds = rounds();

    // What each section's note must be: what the last round left, then
    // what this round reported stored.
    QMap<qint64, QVariant> expected = inspect(path).notes;
    QRandomGenerator random(20250607);
    int reportedTotal = 0;

    for (int round = 0; round < Rounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(NOTESTORE_CHILD), {path, QString::number(round)});
        QVERIFY2(child.waitForReadyRead(10000), qPrintable(child.readAllStandardError()));
        QTest::qWait(int(random.bounded(1, LongestRunMs)));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("the child ended by itself: ") +
                            QString::fromLocal8Bit(child.readAllStandardError())));

        const QByteArray output = child.readAllStandardOutput();
        QVERIFY(output.startsWith("ready\n"));
        int lastStep = -1;
        for (const auto& [step, id] : reportedStores(output.mid(6))) {
            QCOMPARE(step, lastStep + 1);
            expected[id] = notescript::noteText(round, step);
            lastStep = step;
        }
        reportedTotal += lastStep + 1;

        const BookState state = inspect(path);
        QCOMPARE(state.integrity, QStringLiteral("ok"));
        QCOMPARE(state.notes.keys(), expected.keys());
        // The kill may fall between a store and its line: that one store,
        // unreported, may be in the file as well.
        const QVariant unreported = notescript::noteText(round, lastStep + 1);
        int unreportedFound = 0;
        for (auto it = state.notes.cbegin(); it != state.notes.cend(); ++it) {
            if (it.value() == expected[it.key()])
                continue;
            QVERIFY2(
                it.value() == unreported,
                qPrintable(
                    QStringLiteral("round %1: section %2 lost its note").arg(round).arg(it.key())));
            ++unreportedFound;
            expected[it.key()] = it.value();
        }
        QVERIFY(unreportedFound <= 1);
    }
    QVERIFY2(reportedTotal > Rounds, "the child stored too few notes to test anything");
    qInfo("%d kills with the %s journal: %d stores reported, no note lost, integrity ok every time",
          Rounds, qPrintable(journal), reportedTotal);
}

QTEST_MAIN(NoteKillTest)
#include "notekill_test.moc"
