// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/reading/readingview.h"
#include "tests/support/bookfixture.h"

#include "annotations/sectionnotes/notebox.h"
#include "annotations/sectionnotes/unsavednote.h"
#include "platform/book/bookdatabase.h"
#include "platform/files/noterecoveryfile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::MessageAnswer;
using platform::NoteRecoveryFile;
using platform::UnsavedNote;

namespace {

// Checks that a note typed but not yet stored survives in a recovery file, and that the file is
// dealt with at the next start. RecoveryView joins the reading view, a note box and a temporary
// per-user folder; tests type into the box or write the recovery file by hand, then look at the
// file, the book and the messages. The rows matter to the expectations: section 1, where the view
// opens, has no note, and section 2 has "old".
QList<testsupport::Row> rows()
{
    return {
        {1, QStringLiteral("Section one"), 3, QStringLiteral("Part A"), {}},
        {2, QStringLiteral("Section two"), 4, QStringLiteral("Part A"), QStringLiteral("old")},
        {3, QStringLiteral("Section three"), 5, QStringLiteral("Part A"), {}},
    };
}

// The reading view and note box with the per-user data folder in a
// temporary folder, where the recovery file goes.
struct RecoveryView {
    // The per-user folder is set before the note box is made, since the box's recovery file lies
    // under it. That order is why the box is held by pointer: a plain member would be constructed
    // before this body runs.
    explicit RecoveryView(const QString& userData)
        : view(1)
    {
        view.platform.setLocations({userData, {}, {}});
        noteBox = std::make_unique<annotations::NoteBox>(view.context(), txtNote);
    }

    // The box is bound and the reposition handler set before the refresh, so that the arrival at
    // the first section fills the note box and composes the page. Returns false, with nothing
    // bound, if the book cannot be opened.
    bool open(const QString& path)
    {
        auto database = platform::BookDatabase::open(path, nullptr);
        if (!database)
            return false;
        view.datMain.setDatabaseName(path);
        view.datMain.open(std::move(database));
        noteBox->bind();
        view.records().setRepositionHandler([this] { view.navigator.onReposition(); });
        view.records().refresh();
        return true;
    }

    const NoteRecoveryFile& file() const { return noteBox->recoveryFile(); }

    ReadingView view;
    platform::TextBox txtNote{&view.window};
    // Declared last and so destroyed first, while the text box and the view it was built on still
    // exist.
    std::unique_ptr<annotations::NoteBox> noteBox;
};

// Replaces the whole note by real key events, so the box counts it as an edit just as it would for
// a reader. Each character is a change of its own: typing "old" passes through "o" and "ol".
void typeNote(platform::TextBox& box, const QString& text)
{
    box.selectAll();
    QTest::keyClicks(&box, text);
}

// Puts a recovery file in place as an earlier run would have left it, damaged content included.
// The folder is made first, since nothing has written there yet, and the file closes on return, so
// its bytes are readable straight away.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class UnsavedNoteTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void typing_keepsTheNoteInTheFileUntilItIsStored();
    void typingBackToTheBooksNote_removesTheFile();
    void lastMomentStoreRefused_keepsTheNoteInTheFileAtOnce();
    void recoveryFile_roundTripsEveryText_data();
    void recoveryFile_roundTripsEveryText();
    void atStart_fileIsOfferedOrSetAside_data();
    void atStart_fileIsOfferedOrSetAside();

private:
    QString bookPath() const { return m_dir->filePath(QStringLiteral("book.mdb")); }
    QString userData() const { return m_dir->filePath(QStringLiteral("user")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void UnsavedNoteTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    testsupport::writeBook(bookPath(), rows());
}

void UnsavedNoteTest::typing_keepsTheNoteInTheFileUntilItIsStored()
{
    RecoveryView view(userData());
    QVERIFY(view.open(bookPath()));
    QCOMPARE(view.file().path(), userData() + "/morvak/unsaved-note.json");

    typeNote(view.txtNote, QStringLiteral("a first thought"));
    // The file is written a little after the typing, not on the key itself, so it cannot exist
    // yet. The check below therefore polls for up to three seconds, reading the file anew each
    // time.
    QVERIFY(!QFile::exists(view.file().path()));
    UnsavedNote kept;
    QTRY_COMPARE_WITH_TIMEOUT(view.file().read(&kept), NoteRecoveryFile::State::Read, 3000);
    QCOMPARE(kept.sectionId, 1);
    QCOMPARE(kept.text, "a first thought");
    // Section 1 has no note in the book, and the file records that as null beside the typed text.
    QVERIFY(kept.bookNote.isNull());

    // Leaving the section stores the note in the book, and only then is the file no longer needed.
    QVERIFY(view.view.records().moveNext());
    QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), "a first thought");
    QVERIFY(!QFile::exists(view.file().path()));
}

void UnsavedNoteTest::typingBackToTheBooksNote_removesTheFile()
{
    RecoveryView view(userData());
    QVERIFY(view.open(bookPath()));
    QVERIFY(view.view.records().moveNext());
    typeNote(view.txtNote, QStringLiteral("older"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(view.file().path()), 3000);
    // Section 2 already has "old", so typing it again leaves nothing unsaved and the file must go,
    // though no store took place.
    typeNote(view.txtNote, QStringLiteral("old"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(view.file().path()), 3000);
}

void UnsavedNoteTest::lastMomentStoreRefused_keepsTheNoteInTheFileAtOnce()
{
    RecoveryView view(userData());
    QVERIFY(view.open(bookPath()));
    typeNote(view.txtNote, QStringLiteral("typed just now"));
    // The section goes from the file under the program, so the store fails.
    testsupport::execSql(bookPath(), QStringLiteral("DELETE FROM tblMain WHERE ID = 1"));

    // Here the read follows at once, without polling: when the last store is refused the program
    // may be about to end, so the delayed write would come too late.
    QVERIFY(!view.noteBox->storeHeldNote());
    UnsavedNote kept;
    QCOMPARE(view.file().read(&kept), NoteRecoveryFile::State::Read);
    QCOMPARE(kept.sectionId, 1);
    QCOMPARE(kept.text, "typed just now");
}

void UnsavedNoteTest::recoveryFile_roundTripsEveryText_data()
{
    QTest::addColumn<UnsavedNote>("note");
    QTest::newRow("NULL in the book") << UnsavedNote{7, QStringLiteral("text"), {}};
    QTest::newRow("a blank note") << UnsavedNote{1, QStringLiteral(" "), QStringLiteral("")};
    QTest::newRow("quotes, line breaks, emoji")
        << UnsavedNote{42, QStringLiteral("\"a\"\r\nb\\ \u00e9\U0001F600"), QStringLiteral("x")};
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through one would
    // bring it back as 9007199254740992.
    QTest::newRow("an ID past 2^53") << UnsavedNote{9007199254740993LL, QStringLiteral("t"), {}};
}

void UnsavedNoteTest::recoveryFile_roundTripsEveryText()
{
    QFETCH(UnsavedNote, note);
    // The folders a and b do not exist, so the write has to create them itself.
    const NoteRecoveryFile file(m_dir->filePath(QStringLiteral("a/b/note.json")));
    QVERIFY(file.write(note));
    UnsavedNote read;
    QCOMPARE(file.read(&read), NoteRecoveryFile::State::Read);
    QCOMPARE(read.sectionId, note.sectionId);
    QCOMPARE(read.text, note.text);
    QCOMPARE(read.bookNote, note.bookNote);
}

// An empty message means that nothing may be shown. The question quotes only the first line of the
// note, "new thought", though the stored text must include "more" as well. In the row already in
// the book the text equals the current note, so there is nothing to ask and the file is simply
// removed. Only a file that cannot be used, damaged or for an unknown section, is moved aside.
void UnsavedNoteTest::atStart_fileIsOfferedOrSetAside_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("storedNote");  // of section 2 afterwards
    QTest::addColumn<bool>("movedAside");

    const QByteArray typed = R"({"section": "2", "text": "new thought\r\nmore", "bookNote": "old"})";
    const QString question = "A note you were typing when Velmarin last ended was not stored:"
                             "\r\n\r\nnew thought\r\n\r\nStore it now?";
    QTest::newRow("Yes stores it") << typed << MessageAnswer::Yes << question
                                   << QVariant("new thought\r\nmore") << false;
    QTest::newRow("No discards it") << typed << MessageAnswer::No << question << QVariant("old")
                                    << false;
    QTest::newRow("already in the book")
        << QByteArray(R"({"section": "2", "text": "old", "bookNote": null})") << MessageAnswer::Yes
        << QString() << QVariant("old") << false;
    QTest::newRow("a damaged file") << QByteArray("{\"section\": \"2\", \"te") << MessageAnswer::Yes
                                    << "A note you were typing when Velmarin last ended could not "
                                       "be recovered: the file that kept it is damaged."
                                    << QVariant("old") << true;
    QTest::newRow("a section not in the book")
        << QByteArray(R"({"section": "99", "text": "lost?", "bookNote": null})")
        << MessageAnswer::Yes
        << "A note you were typing when Velmarin last ended belongs to section 99, which is not "
           "in this book:\r\n\r\nlost?"
        << QVariant("old") << true;
}

void UnsavedNoteTest::atStart_fileIsOfferedOrSetAside()
{
    QFETCH(QByteArray, file);
    QFETCH(MessageAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QVariant, storedNote);
    QFETCH(bool, movedAside);

    RecoveryView view(userData());
    writeRaw(view.file().path(), file);
    QVERIFY(view.open(bookPath()));
    // The answer is queued before the offer, since the question is answered within that call. Rows
    // that ask nothing leave it unused.
    view.view.platform.messageBox().answerNextQuestion(answer);

    annotations::offerUnsavedNote(view.view.context(), *view.noteBox, view.txtNote);

    const QStringList shown = view.view.messages();
    if (message.isEmpty()) {
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(message), qPrintable(shown[0]));
    }
    QCOMPARE(testsupport::storedNote(bookPath(), 2), storedNote);
    // The file is gone from its usual place in every case, so the same note is not offered again
    // at the next start. Where it was set aside it lives on under the added ".damaged" ending, and
    // the message closes with that path.
    QVERIFY(!QFile::exists(view.file().path()));
    QCOMPARE(QFile::exists(view.file().path() + ".damaged"), movedAside);
    if (movedAside)
        QVERIFY(shown[0].endsWith(QDir::toNativeSeparators(view.file().path() + ".damaged")));
    // The note stored belongs to section 2, yet the reader stays at section 1 and the note box
    // holds no edit.
    QCOMPARE(view.view.records().id(), 1);
    QVERIFY(!view.txtNote.isEdited());
}

QTEST_MAIN(UnsavedNoteTest)
#include "unsavednote_test.moc"
