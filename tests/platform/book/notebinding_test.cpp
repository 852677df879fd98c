// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"
#include "tests/support/bookfixture.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::BodyQuery;
using platform::BookDatabase;
using platform::Criterion;
using platform::RecordSet;

namespace {

// A note box as the record set sees it: shows what it is told, and holds an
// edit until it is stored.
class FakeNoteEditor : public platform::NoteEditor {
public:
    // Each call is logged in shown, even when the text is the same as before, so the tests can
    // count displays as well as read the last one.
    void showNote(const QString& note) override
    {
        text = note;
        // A note put in the box by the record set is not an edit. If the flag stayed set, the next
        // move would store the shown text as if it had been typed.
        edited = false;
        shown.append(note);
    }
    bool isNoteEdited() const override { return edited; }
    QString editedNote() const override { return text; }
    void noteStored() override { edited = false; }

    // Stands for the user's typing. It leaves shown alone, so that list holds only what the record
    // set sent.
    void type(const QString& newText)
    {
        text = newText;
        edited = true;
    }

    QString text;
    bool edited = false;
    QStringList shown;
};

// "grace" is in the bodies of sections 1 and 3 only, so a query on it skips 2 and 4. Sections 2
// and 4 have no note, which lets a walk alternate between text and NULL.
QList<testsupport::Row> noteRows()
{
    return {
        {1, QStringLiteral("grace one"), 3, {}, QStringLiteral("first note")},
        {2, QStringLiteral("two"), 3, {}, {}},
        {3, QStringLiteral("grace three"), 4, {}, QStringLiteral("third note")},
        {4, QStringLiteral("four"), 5, {}, {}},
    };
}

// Gives an empty array when the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Binds a fake note box to a record set on a small book and checks when a note is shown and when
// an edit is stored. What was stored is read back from the book by its path, apart from the record
// set's own copy. Qt Test runs init() before each data row too, so no row sees the notes of the
// one before it.
class NoteBindingTest : public QObject {
    Q_OBJECT
private slots:
    // Sends the standard paths to test locations, so that the run does not touch the user's own
    // application files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void bindNote_showsCurrentNote();
    void noteDisplayHold_showsOnlyTheNoteCurrentAtItsEnd();
    void editedNote_storedInRecordLeft_data();
    void editedNote_storedInRecordLeft();
    void emptyEditedNote_storedAsNull();
    void unEditedNote_notWritten();
    void storePendingNote_storesNow();
    void failedWrite_refusesMoveAndKeepsEdit_data();
    void failedWrite_refusesMoveAndKeepsEdit();

private:
    // Needs the directory that init() makes, so it is not to be called from initTestCase() or from
    // a data function.
    QString bookPath() const { return m_dir->filePath(QStringLiteral("morvak.mdb")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void NoteBindingTest::init()
{
    // Assigning a new directory destroys the one before it, and its book goes with it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    testsupport::writeBook(bookPath(), noteRows());
}

void NoteBindingTest::bindNote_showsCurrentNote()
{
    RecordSet set(BookDatabase::open(bookPath(), nullptr));
    FakeNoteEditor editor;
    set.bindNote(&editor);
    QCOMPARE(editor.shown, QStringList({"first note"}));
    set.moveNext();
    set.moveNext();
    set.moveLast();
    set.moveNext();
    // Binding shows note 1 at once, then each move adds one entry: 2 has NULL and shows empty
    // text, 3 has its note, 4 is NULL again, and the step past the last record clears the box.
    QCOMPARE(editor.shown, QStringList({"first note", "", "third note", "", ""}));
}

// A walk through the records under a hold shows no note on the way, only
// that of the record current at the end; an edit is still stored first.
void NoteBindingTest::noteDisplayHold_showsOnlyTheNoteCurrentAtItsEnd()
{
    RecordSet set(BookDatabase::open(bookPath(), nullptr));
    FakeNoteEditor editor;
    set.bindNote(&editor);
    editor.type(QStringLiteral("typed on the first"));
    {
        const RecordSet::NoteDisplayHold outer(set);
        {
            const RecordSet::NoteDisplayHold inner(set);
            QVERIFY(set.moveNext());
            QVERIFY(set.moveNext());
        }
        // The moves 1 to 2 to 3 are done and the inner hold has ended, but the outer one still
        // holds, so nothing has been added since the binding.
        QCOMPARE(editor.shown, QStringList({"first note"}));
        QVERIFY(set.moveNext());
        // Steps back from 4 to 3, so the record current at the end of the hold is not the last one
        // visited.
        QVERIFY(set.setBookmark(3));
    }
    QCOMPARE(editor.shown, QStringList({"first note", "third note"}));
    // The first move under the hold left record 1, and the edit was stored then. A hold delays
    // only the display.
    QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), "typed on the first");
    // A hold in which nothing moved shows nothing again.
    { const RecordSet::NoteDisplayHold idle(set); }
    QCOMPARE(editor.shown.size(), 2);
    set.moveNext();
    // With all holds gone, a plain move shows its note again, here that of record 4.
    QCOMPARE(editor.shown.size(), 3);
}

// Eight operations on two sources make sixteen rows, named like "table moveNext" and "query
// refresh".
void NoteBindingTest::editedNote_storedInRecordLeft_data()
{
    QTest::addColumn<bool>("queryMode");
    QTest::addColumn<QString>("operation");
    for (bool query : {false, true}) {
        for (const char* op : {"moveNext", "movePrevious", "moveFirst", "moveLast", "find",
                               "failed find", "setBookmark", "refresh"}) {
            QTest::addRow("%s %s", query ? "query" : "table", op) << query << op;
        }
    }
}

void NoteBindingTest::editedNote_storedInRecordLeft()
{
    QFETCH(bool, queryMode);
    QFETCH(QString, operation);
    RecordSet set(BookDatabase::open(bookPath(), nullptr));
    if (queryMode) {
        set.setQuerySource({{{BodyQuery::Join::And, QStringLiteral("grace")}}});
        // The query counts only from the refresh on. Without it the set would still be the whole
        // table, and the move below would reach 2 instead of 3.
        set.refresh();
    }
    FakeNoteEditor editor;
    set.bindNote(&editor);
    set.moveNext();
    const qint64 left = set.id();
    QCOMPARE(left, queryMode ? 3 : 2);
    // Filled from the book while the handler runs. If the note were stored only after the
    // notification, this would hold the old value.
    QVariant noteSeenByHandler;
    set.setRepositionHandler(
        [&] { noteSeenByHandler = testsupport::storedNote(bookPath(), left); });

    // The apostrophes would end a string early in an SQL statement put together from raw text.
    editor.type(QStringLiteral("my 'own' note"));
    // Starts true because the failed find returns false by design. That branch drops its result,
    // and the storing is checked below all the same.
    bool done = true;
    if (operation == "moveNext")
        done = set.moveNext();
    else if (operation == "movePrevious")
        done = set.movePrevious();
    else if (operation == "moveFirst")
        done = set.moveFirst();
    else if (operation == "moveLast")
        done = set.moveLast();
    else if (operation == "find")
        done = set.findFirst(Criterion::bodyContains("grace"));
    else if (operation == "failed find")
        set.findFirst(Criterion::bodyContains("nowhere"));
    else if (operation == "setBookmark")
        done = set.setBookmark(1);
    else if (operation == "refresh")
        done = set.refresh();
    QVERIFY(done);

    QCOMPARE(testsupport::storedNote(bookPath(), left).toString(), "my 'own' note");
    QCOMPARE(noteSeenByHandler.toString(), "my 'own' note");
    // Sections lie in ID order from 1, so record 3 is at index 2. The copy in memory has to follow
    // the file, or a later display would bring back the old note.
    QCOMPARE(set.database()->sections()[std::size_t(left - 1)].note.toString(), "my 'own' note");
    QVERIFY(!editor.edited);
    // Holds without a record too: in the query, moveNext from 3 runs past the end, and both sides
    // are empty.
    QCOMPARE(editor.text, set.note().toString());
}

void NoteBindingTest::emptyEditedNote_storedAsNull()
{
    RecordSet set(BookDatabase::open(bookPath(), nullptr));
    FakeNoteEditor editor;
    set.bindNote(&editor);
    editor.type(QString());
    QVERIFY(set.moveNext());
    // Read as text, NULL and an empty note would look the same, so the test asks for NULL itself,
    // in the file and then in memory.
    QVERIFY(testsupport::storedNote(bookPath(), 1).isNull());
    QVERIFY(set.database()->sections()[0].note.isNull());
}

void NoteBindingTest::unEditedNote_notWritten()
{
    // In a read-only book a try at storing a note calls the failure handler. No call therefore
    // shows that the moves did not try to write at all.
    RecordSet set(BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::ReadOnly));
    FakeNoteEditor editor;
    set.bindNote(&editor);
    int failures = 0;
    set.setNoteWriteFailedHandler([&](const QString&) { ++failures; });
    QVERIFY(set.moveNext());
    QVERIFY(set.moveLast());
    QCOMPARE(failures, 0);
}

void NoteBindingTest::storePendingNote_storesNow()
{
    RecordSet set(BookDatabase::open(bookPath(), nullptr));
    FakeNoteEditor editor;
    set.bindNote(&editor);
    // With no edit pending there is nothing to store, and that counts as success.
    QVERIFY(set.storePendingNote());
    editor.type(QStringLiteral("at exit"));
    QVERIFY(set.storePendingNote());
    QCOMPARE(testsupport::storedNote(bookPath(), 1).toString(), "at exit");
    QVERIFY(!editor.edited);
    // Storing on request leaves the record set where it was.
    QCOMPARE(set.id(), 1);
}

void NoteBindingTest::failedWrite_refusesMoveAndKeepsEdit_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* op :
         {"moveNext", "moveLast", "find", "setBookmark", "refresh", "storePendingNote"})
        QTest::newRow(op) << op;
}

void NoteBindingTest::failedWrite_refusesMoveAndKeepsEdit()
{
    QFETCH(QString, operation);
    // Taken before the book is opened, so the comparison at the end covers the opening as well as
    // the refused write.
    const QByteArray before = fileBytes(bookPath());
    RecordSet set(BookDatabase::open(bookPath(), nullptr, BookDatabase::OpenMode::ReadOnly));
    QVERIFY(set.database()->isReadOnly());
    FakeNoteEditor editor;
    set.bindNote(&editor);
    QStringList failures;
    set.setNoteWriteFailedHandler([&](const QString& reason) { failures.append(reason); });
    int notices = 0;
    set.setRepositionHandler([&] { ++notices; });

    // Each operation below has a target that exists: "grace" is also in section 3, and bookmark 4
    // is in the book. A false result can thus come only from the note that could not be stored.
    editor.type(QStringLiteral("unsaved thought"));
    bool done = true;
    if (operation == "moveNext")
        done = set.moveNext();
    else if (operation == "moveLast")
        done = set.moveLast();
    else if (operation == "find")
        done = set.findNext(Criterion::bodyContains("grace"));
    else if (operation == "setBookmark")
        done = set.setBookmark(4);
    else if (operation == "refresh")
        done = set.refresh();
    else if (operation == "storePendingNote")
        done = set.storePendingNote();
    QVERIFY(!done);

    // One refused operation gives one report, not one for each step tried.
    QCOMPARE(failures, QStringList({"The note could not be stored: the book is open read-only."}));
    // The record did not change, so the reposition handler must stay silent.
    QCOMPARE(notices, 0);
    QCOMPARE(set.id(), 1);
    // The find was refused before it searched, which is not the same as a search without a match.
    QVERIFY(!set.noMatch());
    // The edit stays marked as pending, so a later operation can try again to store it.
    QVERIFY(editor.edited);
    QCOMPARE(editor.text, "unsaved thought");
    // The set still gives the note as the book has it. The unsaved text lives in the editor alone.
    QCOMPARE(set.note().toString(), "first note");
    QCOMPARE(fileBytes(bookPath()), before);
}

QTEST_GUILESS_MAIN(NoteBindingTest)
#include "notebinding_test.moc"
