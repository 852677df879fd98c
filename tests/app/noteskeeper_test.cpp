// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic backups and the new-edition question as the reader meets
// them: a running window over a small book, with the platform doubles.

#include "annotations/carriednotescommands/importreportwindow.h"
#include "annotations/carriednotes/notesbackups.h"
#include "annotations/carriednotescommands/noteskeeper.h"

#include "app/mainwindow.h"
#include "app/session.h"

#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/textbox.h"
#include "tests/app/loadedwindow.h"
#include "tests/support/bookfixture.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using platform::MessageAnswer;
using testsupport::Row;

namespace {

// The edition's name goes into the body of section 1 alone: book("first") and book("second")
// differ there by one word and agree in sections 2 and 3. The default note is a null QVariant, a
// section without a note, which is not the same as the " " that one test passes.
QList<Row> book(const QString& edition, const QVariant& firstNote = {})
{
    return {
        {1, QStringLiteral("The opening section of the book, in which the reader begins, %1 edition.").arg(edition), 3, {}, firstNote},
        {2, QStringLiteral("The second section."), 3, {}, {}},
        {3, QStringLiteral("The third section."), 4, {}, {}},
    };
}

} // namespace

// Each test writes a book, starts a window over it and looks at two outcomes: the files in the
// backups folder and the messages the platform double recorded. The platform lives for the whole
// test while start() renews the session, so whatever must be remembered from one start to the next
// has to survive in the platform or in files.
class NotesKeeperTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void atStart_aBackupOnceTheBookIsRead_neverBeforeTheFirstPage();
    void atExit_aBackupWithTheNoteJustTyped();
    void atExit_aBackupWithWhatAnotherProgramStored();
    void newEdition_yes_bringsTheBackupsNotesIn();
    void newEdition_no_isNotAskedAgain();
    void bookWithNotes_isNotAsked();
    void emptyNote_isNoNote_noBackupAndNoOffer();
    void failedBackup_isToldOnce_andStopsNothing();
    void damagedBook_backsUpTheNotesItCanRead_andTellsOnlyOfTheDamage();

private:
    std::unique_ptr<MainWindow> start(const QList<Row>& rows);
    // Lists the folder afresh on each call, so QTRY_COMPARE sees a backup as soon as it is there.
    // The tests rely on the newest coming first: after closing, front() is the backup made on
    // exit.
    std::vector<annotations::BackupFile> backups() const { return annotations::listBackups(m_backups); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bookPath;
    QString m_backups;
    std::unique_ptr<platform::TestPlatform> m_platform;
    // The window is not a member but a local of each test, so it is gone before cleanup() resets
    // the session it was built on.
    std::unique_ptr<Session> m_session;
};

void NotesKeeperTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_platform = std::make_unique<platform::TestPlatform>();
    m_platform->setLocations({m_dir->filePath("user"), m_dir->filePath("program"), m_dir->path()});
    m_bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    // This spells out where backups are expected, under the "user" location given above; changing
    // that location means changing this path with it.
    m_backups = m_dir->filePath("user/morvak/backups");
    QVERIFY(QDir().mkpath(QFileInfo(m_bookPath).absolutePath()));
    m_session = std::make_unique<Session>(*m_platform);
}

void NotesKeeperTest::cleanup()
{
    // The session goes first, because it was built on a reference to the platform.
    m_session.reset();
    m_platform.reset();
}

// Writes the book, then makes a new session and a window over it, as a fresh start of the program
// would. The assignment destroys the previous session, so a window from an earlier start() must
// already be gone; the tests close it with an inner block or with reset().
std::unique_ptr<MainWindow> NotesKeeperTest::start(const QList<Row>& rows)
{
    testsupport::writeBook(m_bookPath, rows);
    m_session = std::make_unique<Session>(*m_platform);
    return loadMainWindow(*m_session);
}

void NotesKeeperTest::atStart_aBackupOnceTheBookIsRead_neverBeforeTheFirstPage()
{
    auto window = start(book("first", QStringLiteral("a note")));
    QVERIFY(window);
    // Checked at once and without waiting, so a backup made while the window was loading would
    // fail here.
    QVERIFY(backups().empty()); // the first page came first
    QTRY_COMPARE(backups().size(), std::size_t(1));
    QVERIFY(testsupport::isOwnersAlone(m_backups));
    QVERIFY(testsupport::isOwnersAlone(backups().front().path));
    // The match is on the raw bytes, so it holds the file to this exact spacing, one blank after
    // the colon.
    QVERIFY(testsupport::fileBytes(backups().front().path).contains("\"note\": \"a note\""));
    QVERIFY(m_platform->messageBox().shown().isEmpty());

    // The next start finds the same notes: no second backup.
    window.reset();
    // Assigning alone would not do: the old window would live until the new one had been built,
    // past the end of its session.
    window = start(book("first", QStringLiteral("a note")));
    // That nothing happens can only be shown by letting time pass. The wait has to be longer than
    // the start takes to reach its backup, or the check would prove nothing.
    QTest::qWait(600);
    QCOMPARE(backups().size(), std::size_t(1));
}

void NotesKeeperTest::atExit_aBackupWithTheNoteJustTyped()
{
    auto window = start(book("first", QStringLiteral("a note")));
    QVERIFY(window);
    QTRY_COMPARE(backups().size(), std::size_t(1));
    window->txtNote().setFocus();
    // The text is put in the box and no page is turned, so nothing but close() can store it. The
    // new backup holds it only if the note is stored first and the backup made afterwards.
    window->txtNote().setPlainText(QStringLiteral("typed at the end"));
    window->close();
    // Compared without waiting: the backup must be complete when close() returns, since a program
    // that is ending has no later moment for it.
    QCOMPARE(backups().size(), std::size_t(2));
    QVERIFY(testsupport::fileBytes(backups().front().path).contains("\"note\": \"typed at the end\""));
}

// The backup comes from the book file, not from what the window read.
void NotesKeeperTest::atExit_aBackupWithWhatAnotherProgramStored()
{
    auto window = start(book("first", QStringLiteral("a note")));
    QVERIFY(window);
    QTRY_COMPARE(backups().size(), std::size_t(1));
    // The row is changed in the file while the window stays on section 1, where it has no reason
    // to read section 3 again.
    testsupport::execSql(m_bookPath,
                         QStringLiteral("UPDATE tblMain SET note = 'stored elsewhere' WHERE ID = 3"));
    window->close();
    QCOMPARE(backups().size(), std::size_t(2));
    const QByteArray backup = testsupport::fileBytes(backups().front().path);
    QVERIFY(backup.contains("\"note\": \"stored elsewhere\""));
    // The note the window did know is there as well: the backup is a whole one, not just the
    // change.
    QVERIFY(backup.contains("\"note\": \"a note\""));
}

void NotesKeeperTest::newEdition_yes_bringsTheBackupsNotesIn()
{
    {
        auto window = start(book("first", QStringLiteral("my note")));
        QTRY_COMPARE(backups().size(), std::size_t(1));
    }
    // A new edition arrives at the book's place, without notes.
    m_platform->messageBox().answerNextQuestion(MessageAnswer::Yes);
    auto window = start(book("second"));
    QVERIFY(window);
    QTRY_COMPARE(m_platform->messageBox().shown().size(), 1);
    const auto question = m_platform->messageBox().shown().at(0);
    QCOMPARE(question.title, QStringLiteral("Velmarin"));
    QCOMPARE(question.buttons, platform::MessageButtons::YesNo);
    QVERIFY2(question.text.contains(QLatin1String("holds 1 note made in another copy of the book")),
             qPrintable(question.text));
    // The opening section reads "second edition" instead of "first edition", and its note must
    // still find it.
    QCOMPARE(testsupport::storedNote(m_bookPath, 1).toString(), QStringLiteral("my note"));
    // The page already on screen shows the imported note without the reader moving away and back.
    QCOMPARE(window->txtNote().toPlainText(), QStringLiteral("my note"));
    QVERIFY(window->findChild<annotations::ImportReportWindow*>());
}

void NotesKeeperTest::newEdition_no_isNotAskedAgain()
{
    {
        auto window = start(book("first", QStringLiteral("my note")));
        QTRY_COMPARE(backups().size(), std::size_t(1));
    }
    m_platform->messageBox().answerNextQuestion(MessageAnswer::No);
    {
        auto window = start(book("second"));
        QTRY_COMPARE(m_platform->messageBox().shown().size(), 1);
        // After No the section must hold null, not an empty text.
        QVERIFY(testsupport::storedNote(m_bookPath, 1).isNull());
    }
    auto window = start(book("second"));
    QTest::qWait(600);
    // The double has counted since init(), so 1 is the question of the previous start and this one
    // added none. The refusal outlived its session.
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    // Still the backup of the first edition: a book without notes adds none.
    QCOMPARE(backups().size(), std::size_t(1));
}

void NotesKeeperTest::bookWithNotes_isNotAsked()
{
    {
        auto window = start(book("first", QStringLiteral("my note")));
        QTRY_COMPARE(backups().size(), std::size_t(1));
    }
    auto window = start(book("second", QStringLiteral("a note of this edition")));
    // The second backup is the sign that this start has got as far as its work on notes; a short
    // wait is then enough to show that no question follows.
    QTRY_COMPARE(backups().size(), std::size_t(2));
    QTest::qWait(100);
    QVERIFY(m_platform->messageBox().shown().isEmpty());
}

void NotesKeeperTest::emptyNote_isNoNote_noBackupAndNoOffer()
{
    // What Tab through a fresh book leaves: the program's empty note.
    {
        auto window = start(book("first", QStringLiteral(" ")));
        QVERIFY(window);
        QTest::qWait(600);
        window->close();
    }
    // Neither the start nor the exit made a backup of the single blank.
    QVERIFY(backups().empty());
    // And an older backup that holds the empty note beside no other is
    // offered to no book.
    {
        // The folder is made by hand, since no backup was written before this point.
        QVERIFY(QDir().mkpath(m_backups));
        annotations::NotesFile old;
        old.written = QDateTime::currentDateTimeUtc();
        // An identity with 4 sections, while book() has 3, so this backup belongs to another book
        // and nothing but its blank note stands against offering it.
        old.book = annotations::BookIdentity{4, QByteArray(64, 'e')};
        annotations::NoteEntry blank;
        blank.id = 1;
        blank.note = QStringLiteral(" ");
        old.notes.push_back(blank);
        testsupport::writeBytes(m_backups + "/notes-20260101-000000.json", annotations::notesFileBytes(old));
    }
    // A book without notes, the very case in which newEdition_yes is asked; here the question has
    // to stay away.
    auto window = start(book("second"));
    QVERIFY(window);
    QTest::qWait(600);
    QVERIFY(m_platform->messageBox().shown().isEmpty());
}

void NotesKeeperTest::failedBackup_isToldOnce_andStopsNothing()
{
    QVERIFY(QDir().mkpath(m_dir->filePath("user/morvak")));
    // A plain file under the folder's name makes every attempt to put a backup inside it fail. Its
    // parent is created first so that this file can be written at all.
    testsupport::writeBytes(m_backups, "a file where the folder should be");
    auto window = start(book("first", QStringLiteral("a note")));
    QVERIFY(window);
    QTRY_COMPARE(m_platform->messageBox().shown().size(), 1);
    QVERIFY(m_platform->messageBox().shown().at(0).text.startsWith(annotations::NotesKeeper::FailedMessage));
    window->txtNote().setFocus();
    window->txtNote().setPlainText(QStringLiteral("another"));
    // Closing after a changed note calls for a backup again, and that fails like the first. The
    // count below stays at 1, so the second failure is silent.
    window->close();
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    // The failed backup must not cost the reader the note itself.
    QCOMPARE(testsupport::storedNote(m_bookPath, 1).toString(), QStringLiteral("another"));
}


// start() would write an ordinary book over the damaged one, so its other two steps, session and
// window, are repeated here.
void NotesKeeperTest::damagedBook_backsUpTheNotesItCanRead_andTellsOnlyOfTheDamage()
{
    testsupport::writeBookDamagedInTheMiddle(m_bookPath,
                                             QStringLiteral("kept in spite of the damage"));

    m_session = std::make_unique<Session>(*m_platform);
    auto window = loadMainWindow(*m_session);
    QVERIFY(window);
    QTRY_COMPARE(backups().size(), std::size_t(1));
    const QByteArray backup = testsupport::fileBytes(backups().front().path);
    QVERIFY(backup.contains("\"note\": \"kept in spite of the damage\""));
    // The file is written without an identity for the book, as null, while the note that could be
    // read is still in it.
    QVERIFY(backup.contains("\"book\": null"));
    QTest::qWait(300);
    // Waiting first gives a second message time to come up. The one that is there speaks of the
    // damage, so the incomplete backup was not reported separately.
    QCOMPARE(m_platform->messageBox().shown().size(), 1);
    QVERIFY(m_platform->messageBox().shown()[0].text.contains(QStringLiteral("damaged")));
}

QTEST_MAIN(NotesKeeperTest)
#include "noteskeeper_test.moc"
