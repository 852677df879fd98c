// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups of the notes: which are kept, when one is written,
// and the offer of the newest backup to a new edition of the book.

#include "tests/support/testfiles.h"

#include "annotations/carriednotes/notesbackups.h"
#include "annotations/carriednotes/notplacedfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using annotations::BackupFile;
using annotations::BackupResult;
using annotations::NotesFile;

namespace {

// The tests pass this moment in wherever the code takes the current time, so file names and months
// come out the same on any day: a backup taken at it is named notes-20261225-120000.json.
const QDateTime Now(QDate(2026, 12, 25), QTime(12, 0), Qt::UTC);

// Builds the notes of a book of 3 sections holding one note, or none when the text is empty. Two
// calls with the same text give equal notes, so a second backup of them counts as unchanged. The
// default fingerprint is the one `thisBook` has in the offer test.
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

// Notes not placed, one per text, each on the section of its number.
NotesFile notPlaced(const QStringList& texts, const QDateTime& written)
{
    NotesFile notes;
    notes.written = written;
    for (const QString& text : texts) {
        annotations::NoteEntry entry;
        // The text must be a decimal number, because the rotation test turns the ID read back from
        // a file into text again and compares it with the row; anything else would become 0.
        entry.id = text.toLongLong();
        entry.note = QStringLiteral("note ") + text;
        entry.reason = QStringLiteral("no section of the book matches");
        notes.notes.push_back(entry);
    }
    return notes;
}

using NotPlacedFiles = QList<QStringList>; // the notes of each, oldest first

} // namespace

// QTest runs each test slot once for every row of the `_data` slot of the same name. The temporary
// folder is shared by the whole run, so each test that writes files works in a subfolder of its
// own.
class NotesBackupsTest : public QObject {
    Q_OBJECT
private slots:
    void rotation_keepsTwentyAndOnePerMonth_data();
    void rotation_keepsTwentyAndOnePerMonth();
    void backup_writtenOnlyWhenTheNotesDiffer_ownersAlone();
    void backup_removesNoOtherFile();
    void backup_failure_isReturnedWithTheReason();
    void newEditionOffer_onlyForAnotherBooksBackup_untilDeclined();
    void notPlaced_writtenOnlyWhenNew_rotatedWithoutLosingANote_data();
    void notPlaced_writtenOnlyWhenNew_rotatedWithoutLosingANote();

private:
    QTemporaryDir m_dir;
};

void NotesBackupsTest::rotation_keepsTwentyAndOnePerMonth_data()
{
    QTest::addColumn<QList<QDateTime>>("taken");
    QTest::addColumn<QList<int>>("removed"); // indexes into taken
    QTest::addColumn<QDateTime>("now");

    // Index 0 is the newest, 25 December 12:00, and index 24 the oldest, 24 December 12:00, so
    // indexes 20 to 24 are the five past the newest twenty.
    QList<QDateTime> hourly;
    for (int i = 0; i < 25; ++i)
        hourly.append(Now.addSecs(-3600 * i));
    // All in this month: the 20 newest stay, the newest of the month among them.
    QTest::newRow("25 backups of one day") << hourly << QList<int>{20, 21, 22, 23, 24} << Now;

    // The twenty of the last hour fill the places of the newest twenty, so each older entry stays
    // or goes by the rule for months alone.
    QList<QDateTime> monthly;
    for (int i = 0; i < 20; ++i)
        monthly.append(Now.addSecs(-60 * i)); // 20 in the last hour
    for (int m = 1; m <= 30; ++m) {
        monthly.append(Now.addMonths(-m));                  // the newest of month m ago
        // One day earlier for an odd month and four for an even one. As `Now` falls on the 25th,
        // that is the 24th or the 21st, still in the same month as the entry before it.
        monthly.append(Now.addMonths(-m).addDays(-1 - (m % 2 ? 0 : 3))); // an older one that month
    }
    QList<int> removed;
    for (int m = 1; m <= 30; ++m) {
        // Each month adds two entries after the first twenty: month 1 has indexes 20 and 21, month
        // 24 has 66 and 67. The second of a pair goes in every month, the first from month 24 on,
        // since the 24 months kept count the current one as month 0.
        const int newest = 20 + 2 * (m - 1);
        if (m >= 24)
            removed.append(newest); // month 24 ago and beyond is no longer among the last 24
        removed.append(newest + 1);
    }
    QTest::newRow("two a month for 30 months") << monthly << removed << Now;
    // The backup of five years ago stays although its month is long past, since it is among the
    // newest twenty.
    QTest::newRow("fewer than twenty") << QList<QDateTime>{Now, Now.addYears(-5)} << QList<int>{} << Now;
    QTest::newRow("two in one second")
        << QList<QDateTime>{Now, Now} << QList<int>{} << Now;

    // A dead clock battery: 20 recent backups and 23 monthly ones from
    // 2024-07 to 2026-05, and a start with the clock at 2024-01-05.
    QList<QDateTime> kept;
    for (int i = 0; i < 20; ++i)
        kept.append(QDateTime(QDate(2026, 6, 20), QTime(12, 0), Qt::UTC).addSecs(-3600 * i));
    // The 23 months run back from May 2026 to July 2024; with June 2026 they make 24, so by the
    // dates of the backups themselves all 43 are to be kept.
    for (int m = 0; m < 23; ++m)
        kept.append(QDateTime(QDate(2026, 5, 10), QTime(9, 0), Qt::UTC).addMonths(-m));
    const QDateTime deadBattery(QDate(2024, 1, 5), QTime(8, 0), Qt::UTC);
    QTest::newRow("clock set back before every backup") << kept << QList<int>{} << deadBattery;
    // The same with old backups the rotation would remove: only as many go
    // as the run adds, the oldest.
    QList<QDateTime> withOld = kept;
    // These take indexes 43 to 47, from 20 down to 16 March 2020. The run adds one backup, so one
    // goes: index 47, the oldest.
    for (int d = 0; d < 5; ++d)
        withOld.append(QDateTime(QDate(2020, 3, 20 - d), QTime(9, 0), Qt::UTC));
    QTest::newRow("clock set back, old backups beside")
        << withOld << QList<int>{47} << QDateTime(QDate(2024, 1, 5), QTime(8, 0), Qt::UTC);
}

void NotesBackupsTest::rotation_keepsTwentyAndOnePerMonth()
{
    QFETCH(QList<QDateTime>, taken);
    QFETCH(QList<int>, removed);
    QFETCH(QDateTime, now);
    std::vector<BackupFile> backups;
    // The index serves as the path, so the result can be matched with `removed`. The last value is
    // the number within the second: for two entries of the same time it is 1 and then 2. It looks
    // one entry back, so a row with three equal times would give the third a 2 as well.
    for (int i = 0; i < taken.size(); ++i)
        backups.push_back({QString::number(i), taken[i], 1 + (i > 0 && taken[i] == taken[i - 1])});
    QStringList expected;
    for (const int i : removed)
        expected.append(QString::number(i));
    QStringList actual;
    for (const QString& path : annotations::backupsToRemove(backups, now))
        actual.append(path);
    // The order in which the files would be removed is left open; both lists are sorted as text
    // only to compare them as sets.
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);
}

void NotesBackupsTest::backup_writtenOnlyWhenTheNotesDiffer_ownersAlone()
{
    const QString folder = m_dir.filePath("first/backups");
    // Notes without an entry must not even create the folder, which the next line checks; the
    // first real backup creates it.
    QCOMPARE(annotations::backUpNotes(notesOf({}), folder, Now).outcome, BackupResult::Outcome::NoNotes);
    QVERIFY(!QFileInfo::exists(folder));

    const BackupResult first = annotations::backUpNotes(notesOf("one"), folder, Now);
    QCOMPARE(first.outcome, BackupResult::Outcome::Written);
    QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("notes-20261225-120000.json"));
    QVERIFY(testsupport::isOwnersAlone(folder));
    QVERIFY(testsupport::isOwnersAlone(first.path));

    // Five seconds later but with the same note: the comparison goes by the notes, not by the
    // time.
    QCOMPARE(annotations::backUpNotes(notesOf("one"), folder, Now.addSecs(5)).outcome,
             BackupResult::Outcome::Unchanged);
    // Taken in the same second as the first, so the plain name is in use and the file gets the
    // ending -2. In the list that number decides which of the two is newer.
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
    // Three near misses of a backup's name: another prefix, no date after the prefix, and an
    // ending after .json. The dates are old, so a looser match on the names would count the first
    // or third as a backup and remove it first.
    testsupport::writeBytes(folder + "/not-placed-20200101-000000.json", "kept");
    testsupport::writeBytes(folder + "/notes-mine.json", "kept");
    testsupport::writeBytes(folder + "/notes-20100101-000000.json.bak", "kept");
    // Each text differs from the one before, so each call writes a file. All 25 fall in one month,
    // which leaves twenty.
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
    // Equal to the identity `notesOf` gives its notes by default, so a backup made from them is
    // one of this very book.
    const annotations::BookIdentity thisBook{3, QByteArray(64, 'a')};
    const annotations::BookIdentity newEdition{4, QByteArray(64, 'e')};
    QVERIFY(!annotations::newEditionOffer(newEdition, folder)); // no backup at all
    QCOMPARE(annotations::backUpNotes(notesOf("one"), folder, Now).outcome, BackupResult::Outcome::Written);

    // The identities match, so no new edition is involved and nothing is offered, though a backup
    // with a note is there.
    QVERIFY(!annotations::newEditionOffer(thisBook, folder)); // the same book lost its notes
    const std::optional<annotations::NewEditionOffer> offer = annotations::newEditionOffer(newEdition, folder);
    QVERIFY(offer);
    QCOMPARE(offer->notes, 1);
    // Only the beginning and the end are compared; the time of the backup stands between them and
    // its wording is not fixed here.
    QVERIFY(annotations::newEditionQuestion(*offer).startsWith(
        QLatin1String("This book holds no notes, but your notes backup of ")));
    QVERIFY(annotations::newEditionQuestion(*offer).endsWith(
        QLatin1String(" holds 1 note made in another copy of the book. Bring it into this book now?")));

    QString error;
    // The refusal holds for the backup in this offer, not for the book for good: the same question
    // stays away until a newer backup exists.
    QVERIFY2(annotations::declineNewEdition(newEdition, *offer, folder, &error), qPrintable(error));
    QVERIFY(!annotations::newEditionOffer(newEdition, folder));
    // A newer backup is offered again.
    QCOMPARE(annotations::backUpNotes(notesOf("two"), folder, Now.addSecs(60)).outcome,
             BackupResult::Outcome::Written);
    QVERIFY(annotations::newEditionOffer(newEdition, folder));
}

void NotesBackupsTest::notPlaced_writtenOnlyWhenNew_rotatedWithoutLosingANote_data()
{
    QTest::addColumn<NotPlacedFiles>("before");
    QTest::addColumn<QStringList>("incoming");
    // An index into `before` means every incoming note is already kept, and no file may be
    // written.
    QTest::addColumn<int>("keptIn"); // the file of `before` named, or -1 for a new one
    QTest::addColumn<NotPlacedFiles>("after");

    QTest::newRow("none yet") << NotPlacedFiles{} << QStringList{"1"} << -1 << NotPlacedFiles{{"1"}};
    QTest::newRow("the same import again")
        << NotPlacedFiles{{"1", "2"}} << QStringList{"1", "2"} << 0 << NotPlacedFiles{{"1", "2"}};
    // Note 1 is in the first file and note 2 in the second, so nothing needs writing although no
    // single file holds both. The path given is that of index 1, the newer of the two.
    QTest::newRow("notes kept in two files: the newer named")
        << NotPlacedFiles{{"1"}, {"2"}, {"3"}} << QStringList{"1", "2"} << 1
        << NotPlacedFiles{{"1"}, {"2"}, {"3"}};
    // One unknown note is enough for the whole list to be written, note 1 included; the older file
    // stays, being among the newest twenty.
    QTest::newRow("one note more")
        << NotPlacedFiles{{"1"}} << QStringList{"1", "2"} << -1 << NotPlacedFiles{{"1"}, {"1", "2"}};
    // 25 files of the same note and a new one: past the newest 20 (of one
    // month), every older one holds only what a newer one holds.
    NotPlacedFiles same(25, {"7"});
    // With the new file there are 26: the newest twenty are that one and 19 of the old, and six
    // go.
    QTest::newRow("many files of one note")
        << same << QStringList{"8"} << -1 << NotPlacedFiles(19, {"7"}) + NotPlacedFiles{{"8"}};
    // Each holds a note found nowhere else: none goes.
    NotPlacedFiles distinct;
    for (int i = 0; i < 25; ++i)
        distinct.append({QString::number(100 + i)});
    QTest::newRow("many files of notes found nowhere else")
        << distinct << QStringList{"8"} << -1 << distinct + NotPlacedFiles{{"8"}};
}

void NotesBackupsTest::notPlaced_writtenOnlyWhenNew_rotatedWithoutLosingANote()
{
    QFETCH(NotPlacedFiles, before);
    QFETCH(QStringList, incoming);
    QFETCH(int, keptIn);
    QFETCH(NotPlacedFiles, after);
    // The row's name gives each row a folder of its own; files left by an earlier row would
    // otherwise count as notes already kept.
    const QString folder = m_dir.filePath(QStringLiteral("not-placed/") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    QStringList paths;
    for (int i = 0; i < before.size(); ++i) {
        // Index 0 is written the most hours before `Now` and the last one hour before, so `before`
        // runs from oldest to newest and all of its files are older than the one the test may add.
        const QDateTime written = Now.addSecs(-3600 * (before.size() - i));
        paths.append(QDir(folder).filePath(
            QStringLiteral("not-placed-%1.json").arg(written.toString(QStringLiteral("yyyyMMdd-HHmmss")))));
        testsupport::writeBytes(paths.back(), annotations::notesFileBytes(notPlaced(before[i], written)));
    }
    annotations::KeptNotPlaced kept;
    QString error;
    QVERIFY2(annotations::keepNotPlaced(notPlaced(incoming, Now), folder, &kept, &error), qPrintable(error));
    // `keepNotPlaced` does not rotate by itself here; the caller does so after a write, and a run
    // that wrote nothing removes nothing.
    if (kept.written)
        annotations::rotateNotPlaced(folder, Now);
    QCOMPARE(kept.written, keptIn < 0);
    if (keptIn >= 0)
        QCOMPARE(kept.path, paths[keptIn]);
    else
        QVERIFY(testsupport::isOwnersAlone(kept.path));

    NotPlacedFiles left;
    const std::vector<BackupFile> files = annotations::listBackups(folder, annotations::NotPlacedPrefix);
    // `listBackups` gives the newest first, while the rows name the files oldest first, hence the
    // walk from the end.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        NotesFile read;
        QVERIFY(annotations::parseNotesFile(testsupport::fileBytes(file->path), &read, &error));
        QStringList notes;
        for (const annotations::NoteEntry& entry : read.notes)
            notes.append(QString::number(entry.id));
        left.append(notes);
    }
    QCOMPARE(left, after);
}

QTEST_GUILESS_MAIN(NotesBackupsTest)
#include "notesbackups_test.moc"
