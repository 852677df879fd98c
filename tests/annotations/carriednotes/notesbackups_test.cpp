// The automatic backups of the notes: which are kept, when one is written,
// and the offer of the newest backup to a new edition of the book.

#include "tests/support/testfiles.h"

#include "annotations/carriednotes/notesbackups.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using annotations::BackupFile;
using annotations::BackupResult;
using annotations::NotesFile;

namespace {

const QDateTime Now(QDate(2026, 12, 25), QTime(12, 0), Qt::UTC);

NotesFile notesOf(const QString& note, const QByteArray& book = QByteArray(64, 'a'))
{
    NotesFile notes;
    notes.book = annotations::BookIdentity{3, book};
    annotations::NoteEntry entry;
    entry.id = 1;
    entry.note = note;
    entry.bodySha256 = QByteArray(64, 'c');
    if (!note.isEmpty())
        notes.notes.push_back(entry);
    return notes;
}

} // namespace

class NotesBackupsTest : public QObject {
    Q_OBJECT
private slots:
    void rotation_keepsTwentyAndOnePerMonth_data();
    void rotation_keepsTwentyAndOnePerMonth();
    void backup_writtenOnlyWhenTheNotesDiffer_ownersAlone();
    void backup_removesNoOtherFile();
    void backup_failure_isReturnedWithTheReason();
    void newEditionOffer_onlyForAnotherBooksBackup_untilDeclined();

private:
    QTemporaryDir m_dir;
};

void NotesBackupsTest::rotation_keepsTwentyAndOnePerMonth_data()
{
    QTest::addColumn<QList<QDateTime>>("taken");
    QTest::addColumn<QList<int>>("removed"); // indexes into taken

    QList<QDateTime> hourly;
    for (int i = 0; i < 25; ++i)
        hourly.append(Now.addSecs(-3600 * i));
    // All in this month: the 20 newest stay, the newest of the month among them.
    QTest::newRow("25 backups of one day") << hourly << QList<int>{20, 21, 22, 23, 24};

    QList<QDateTime> monthly;
    for (int i = 0; i < 20; ++i)
        monthly.append(Now.addSecs(-60 * i)); // 20 in the last hour
    for (int m = 1; m <= 30; ++m) {
        monthly.append(Now.addMonths(-m));                  // the newest of month m ago
        monthly.append(Now.addMonths(-m).addDays(-1 - (m % 2 ? 0 : 3))); // an older one that month
    }
    QList<int> removed;
    for (int m = 1; m <= 30; ++m) {
        const int newest = 20 + 2 * (m - 1);
        if (m >= 24)
            removed.append(newest); // month 24 ago and beyond is no longer among the last 24
        removed.append(newest + 1);
    }
    QTest::newRow("two a month for 30 months") << monthly << removed;
    QTest::newRow("fewer than twenty") << QList<QDateTime>{Now, Now.addYears(-5)} << QList<int>{};
    QTest::newRow("two in one second")
        << QList<QDateTime>{Now, Now} << QList<int>{};
}

void NotesBackupsTest::rotation_keepsTwentyAndOnePerMonth()
{
    QFETCH(QList<QDateTime>, taken);
    QFETCH(QList<int>, removed);
    std::vector<BackupFile> backups;
    for (int i = 0; i < taken.size(); ++i)
        backups.push_back({QString::number(i), taken[i], 1 + (i > 0 && taken[i] == taken[i - 1])});
    QStringList expected;
    for (const int i : removed)
        expected.append(QString::number(i));
    QStringList actual;
    for (const QString& path : annotations::backupsToRemove(backups, Now))
        actual.append(path);
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);
}

void NotesBackupsTest::backup_writtenOnlyWhenTheNotesDiffer_ownersAlone()
{
    const QString folder = m_dir.filePath("first/backups");
    QCOMPARE(annotations::backUpNotes(notesOf({}), folder, Now).outcome, BackupResult::Outcome::NoNotes);
    QVERIFY(!QFileInfo::exists(folder));

    const BackupResult first = annotations::backUpNotes(notesOf("one"), folder, Now);
    QCOMPARE(first.outcome, BackupResult::Outcome::Written);
    QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("notes-20261225-120000.json"));
    QVERIFY(testsupport::isOwnersAlone(folder));
    QVERIFY(testsupport::isOwnersAlone(first.path));

    QCOMPARE(annotations::backUpNotes(notesOf("one"), folder, Now.addSecs(5)).outcome,
             BackupResult::Outcome::Unchanged);
    const BackupResult second = annotations::backUpNotes(notesOf("two"), folder, Now);
    QCOMPARE(second.outcome, BackupResult::Outcome::Written);
    QCOMPARE(QFileInfo(second.path).fileName(), QStringLiteral("notes-20261225-120000-2.json"));
    const std::vector<BackupFile> backups = annotations::listBackups(folder);
    QCOMPARE(backups.size(), std::size_t(2));
    QCOMPARE(backups.front().path, second.path); // newest first
}

void NotesBackupsTest::backup_removesNoOtherFile()
{
    const QString folder = m_dir.filePath("other/backups");
    QVERIFY(QDir().mkpath(folder));
    testsupport::writeBytes(folder + "/not-placed-20200101-000000.json", "kept");
    testsupport::writeBytes(folder + "/notes-mine.json", "kept");
    testsupport::writeBytes(folder + "/notes-20100101-000000.json.bak", "kept");
    for (int i = 0; i < 25; ++i)
        QCOMPARE(annotations::backUpNotes(notesOf(QString::number(i)), folder, Now.addSecs(i)).outcome,
                 BackupResult::Outcome::Written);
    QCOMPARE(annotations::listBackups(folder).size(), std::size_t(20));
    for (const char* kept : {"/not-placed-20200101-000000.json", "/notes-mine.json",
                             "/notes-20100101-000000.json.bak"})
        QCOMPARE(testsupport::fileBytes(folder + kept), QByteArray("kept"));
}

void NotesBackupsTest::backup_failure_isReturnedWithTheReason()
{
    // A file where the folder should be.
    testsupport::writeBytes(m_dir.filePath("blocked/backups"), "a file");
    const BackupResult result = annotations::backUpNotes(notesOf("one"), m_dir.filePath("blocked/backups"), Now);
    QCOMPARE(result.outcome, BackupResult::Outcome::Failed);
    QVERIFY2(result.error.contains(QLatin1String("not a folder")), qPrintable(result.error));
}

void NotesBackupsTest::newEditionOffer_onlyForAnotherBooksBackup_untilDeclined()
{
    const QString folder = m_dir.filePath("offer/backups");
    const annotations::BookIdentity thisBook{3, QByteArray(64, 'a')};
    const annotations::BookIdentity newEdition{4, QByteArray(64, 'e')};
    QVERIFY(!annotations::newEditionOffer(newEdition, folder)); // no backup at all
    QCOMPARE(annotations::backUpNotes(notesOf("one"), folder, Now).outcome, BackupResult::Outcome::Written);

    QVERIFY(!annotations::newEditionOffer(thisBook, folder)); // the same book lost its notes
    const std::optional<annotations::NewEditionOffer> offer = annotations::newEditionOffer(newEdition, folder);
    QVERIFY(offer);
    QCOMPARE(offer->notes, 1);
    QVERIFY(annotations::newEditionQuestion(*offer).startsWith(
        QLatin1String("This book holds no notes, but your notes backup of ")));
    QVERIFY(annotations::newEditionQuestion(*offer).endsWith(
        QLatin1String(" holds 1 note made in another copy of the book. Bring them into this book now?")));

    QString error;
    QVERIFY2(annotations::declineNewEdition(newEdition, *offer, folder, &error), qPrintable(error));
    QVERIFY(!annotations::newEditionOffer(newEdition, folder));
    // A newer backup is offered again.
    QCOMPARE(annotations::backUpNotes(notesOf("two"), folder, Now.addSecs(60)).outcome,
             BackupResult::Outcome::Written);
    QVERIFY(annotations::newEditionOffer(newEdition, folder));
}

QTEST_GUILESS_MAIN(NotesBackupsTest)
#include "notesbackups_test.moc"
