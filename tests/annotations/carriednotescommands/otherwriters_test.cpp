// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/annotations/sectionnotes/notesview.h"

#include "annotations/carriednotes/notesources.h"
#include "annotations/carriednotescommands/replacednotes.h"
#include "tests/support/bookfixture.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using testsupport::storedNote;

namespace {

// Only section 1 starts with a note, so any note that turns up in section 2 was put there by the
// test.
QList<testsupport::Row> rows()
{
    return {
        {1, QStringLiteral("Section one"), 3, QStringLiteral("Part A"), QStringLiteral("first")},
        {2, QStringLiteral("Section two"), 4, QStringLiteral("Part A"), {}},
        {3, QStringLiteral("Section three"), 5, QStringLiteral("Part A"), {}},
    };
}

// Selecting everything first makes the first key replace the old note, so the box ends up holding
// just the given text. Real key events are sent so that the box counts the change as the reader's
// edit.
void typeNote(platform::TextBox& box, const QString& text)
{
    box.selectAll();
    QTest::keyClicks(&box, text);
}

} // namespace

// The window and another writer of its book (another program, an import, a
// merge of notes kept in step) on one note.
class OtherWritersTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode points the standard paths at separate test folders, so a run leaves the user's own
    // settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void noteStoredElsewhere_isShownAtTheNextLookAndMove();
    void noteStoredElsewhereWhileTyping_readersIsStoredAndTheOtherKept();
    void withoutAKeeper_theOtherNoteStaysAndTheReadersTooInTheBox();

private:
    QString bookPath() const { return m_dir->filePath(QStringLiteral("morvak.mdb")); }
    QString backups() const { return m_dir->filePath(QStringLiteral("data/morvak/backups")); }
    // Writes to the file directly, past the open window, which can learn of the change only by
    // looking at the book again. The note goes into the statement as it is, so pass text without
    // apostrophes or percent signs.
    void writeElsewhere(qint64 id, const QString& note)
    {
        testsupport::execSql(bookPath(), QStringLiteral("UPDATE tblMain SET note = '%1' WHERE ID = %2")
                                             .arg(note)
                                             .arg(id));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<NotesView> m_notes;
};

void OtherWritersTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    testsupport::writeBook(bookPath(), rows());
    m_notes = std::make_unique<NotesView>(1);
    platform::Locations locations;
    // backups() looks below this same data folder, so the two paths have to change together.
    locations.userDataRoot = m_dir->filePath(QStringLiteral("data"));
    m_notes->view.platform.setLocations(locations);
    QVERIFY(m_notes->open(bookPath()));
}

// Nothing is typed before the outside writes, so the box has no edit to protect and simply takes
// the other note: once on an explicit look, once by moving to its section.
void OtherWritersTest::noteStoredElsewhere_isShownAtTheNextLookAndMove()
{
    NotesView& notes = *m_notes;
    QCOMPARE(notes.txtNote.toPlainText(), QStringLiteral("first"));
    writeElsewhere(1, QStringLiteral("from elsewhere"));
    notes.records().noticeOtherWriters();
    QCOMPARE(notes.txtNote.toPlainText(), QStringLiteral("from elsewhere"));

    writeElsewhere(2, QStringLiteral("second, from elsewhere"));
    QVERIFY(notes.records().moveNext());
    QCOMPARE(notes.txtNote.toPlainText(), QStringLiteral("second, from elsewhere"));
    // The reader's next keys edit what is shown, and replace nothing unseen.
    typeNote(notes.txtNote, QStringLiteral("mine"));
    // Leaving section 2 stores "mine" over a note the reader had already been shown, which is why
    // no message is expected.
    QVERIFY(notes.records().movePrevious());
    QCOMPARE(storedNote(bookPath(), 2), QVariant(QStringLiteral("mine")));
    QCOMPARE(notes.txtNote.toPlainText(), QStringLiteral("from elsewhere"));
    QVERIFY(notes.messages().isEmpty());
    // The index holds what the file holds: a note find sees the other note.
    QVERIFY(notes.records().findFirst(platform::Criterion::noteContains(QStringLiteral("elsewhere"))));
    // Section 2 also held the word until "mine" replaced it, so section 1 is the only match left.
    QCOMPARE(notes.records().id(), qint64(1));
}

// The typing must come before the outside write: the box then holds an edit when the look happens,
// and the look may not overwrite it. The clash is settled only by the move, which stores the typed
// text and puts "theirs" in a file.
void OtherWritersTest::noteStoredElsewhereWhileTyping_readersIsStoredAndTheOtherKept()
{
    // Has to exist before the move and outlive it. Without it the same steps end in a refused
    // move, as the next test shows.
    annotations::ReplacedNotesKeeper keeper(m_notes->context());
    NotesView& notes = *m_notes;
    typeNote(notes.txtNote, QStringLiteral("mine, typed"));
    writeElsewhere(1, QStringLiteral("theirs"));
    notes.records().noticeOtherWriters();
    QCOMPARE(notes.txtNote.toPlainText(), QStringLiteral("mine, typed"));

    QVERIFY(notes.records().moveNext());
    QCOMPARE(storedNote(bookPath(), 1), QVariant(QStringLiteral("mine, typed")));
    const QStringList kept = QDir(backups()).entryList({QStringLiteral("replaced-*.json")});
    QCOMPARE(kept.size(), 1);
    annotations::IncomingNotes incoming;
    QString error;
    // Reading the file back with the reader for incoming notes shows that a kept note can be taken
    // in again, with its section's id and opening text.
    QVERIFY2(annotations::readIncomingNotes(QDir(backups()).filePath(kept[0]), &incoming, &error),
             qPrintable(error));
    QCOMPARE(incoming.notes.size(), std::size_t(1));
    QCOMPARE(incoming.notes[0].entry.id, qint64(1));
    QCOMPARE(incoming.notes[0].entry.note, QStringLiteral("theirs"));
    QCOMPARE(incoming.notes[0].entry.opening, QStringLiteral("Section one"));

    // The reader is told where, once the move is done.
    QTRY_COMPARE(notes.messages().size(), 1);
    QVERIFY(notes.messages()[0].startsWith(annotations::ReplacedNotesKeeper::KeptMessage));
    QVERIFY(notes.messages()[0].endsWith(QDir::toNativeSeparators(QDir(backups()).filePath(kept[0]))));
}

// With nobody to keep "theirs", storing the typed text would lose it, so the move is refused. No
// look is asked for here: moveNext() has to find the change itself.
void OtherWritersTest::withoutAKeeper_theOtherNoteStaysAndTheReadersTooInTheBox()
{
    NotesView& notes = *m_notes;
    typeNote(notes.txtNote, QStringLiteral("mine, typed"));
    writeElsewhere(1, QStringLiteral("theirs"));
    QVERIFY(!notes.records().moveNext());
    QCOMPARE(storedNote(bookPath(), 1), QVariant(QStringLiteral("theirs")));
    QCOMPARE(notes.txtNote.toPlainText(), QStringLiteral("mine, typed"));
    // The edit must still count as unstored, or a later move could drop the text.
    QVERIFY(notes.txtNote.isEdited());
}

QTEST_MAIN(OtherWritersTest)
#include "otherwriters_test.moc"
