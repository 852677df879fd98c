// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/bookfile.h"
#include "tests/support/bookfixture.h"

#include <QTemporaryDir>
#include <QTest>

using platform::NoteChange;
using testsupport::storedNote;

// What the keeper of a replaced note does: nothing (there is none), keep it,
// or fail to.
enum class Keeper { None, Keeps, Fails };
// Lets a Keeper travel through a QVariant, which the data column and QFETCH need. It has to stand
// before their first use.
Q_DECLARE_METATYPE(Keeper)

class NoteChangeTest : public QObject {
    Q_OBJECT
private slots:
    void store_comparesWithWhatTheBookHoldsThen_data();
    void store_comparesWithWhatTheBookHoldsThen();
    void store_sectionGone_storesNone();
};

// Each row is one meeting of three notes for section 1: the one the writer read, the one now in
// the book, and the one to store. A note counts as another writer's when the held one differs from
// the one seen.
void NoteChangeTest::store_comparesWithWhatTheBookHoldsThen_data()
{
    QTest::addColumn<QVariant>("held");   // in the book when the store begins
    QTest::addColumn<QVariant>("seen");   // what the writer read before
    QTest::addColumn<QVariant>("note");   // what it stores
    QTest::addColumn<Keeper>("keeper");
    QTest::addColumn<bool>("stores");     // the store succeeds
    QTest::addColumn<QVariant>("after");  // in the book after
    QTest::addColumn<bool>("metOther");   // listed as met by another writer
    const QVariant null;
    const QVariant mine = QStringLiteral("mine");
    const QVariant theirs = QStringLiteral("theirs");
    const QVariant before = QStringLiteral("before");

    QTest::newRow("what was seen is replaced")
        << before << before << mine << Keeper::None << true << mine << false;
    // The book holds NULL and the writer saw empty text. The two count as the same note, so this
    // is no conflict.
    QTest::newRow("NULL is the empty note seen")
        << null << QVariant(QString()) << mine << Keeper::None << true << mine << false;
    QTest::newRow("emptied") << before << before << null << Keeper::None << true << null << false;
    // Without a keeper the other note wins, yet the store succeeds. The caller learns of it only
    // from the list of notes met.
    QTest::newRow("another writer's note stays")
        << theirs << before << mine << Keeper::None << true << theirs << true;
    QTest::newRow("another writer's note stays, seen NULL")
        << theirs << null << mine << Keeper::None << true << theirs << true;
    // The book already holds the wanted text, but the writer had not seen it there, so it is still
    // listed.
    QTest::newRow("another writer stored the same")
        << mine << before << mine << Keeper::None << true << mine << true;
    // A note of one space is treated as empty: though NULL was seen, it is replaced without being
    // listed.
    QTest::newRow("the program's empty note is free to every writer")
        << QVariant(QStringLiteral(" ")) << null << mine << Keeper::None << true << mine << false;
    QTest::newRow("replaced once kept aside")
        << theirs << before << mine << Keeper::Keeps << true << mine << true;
    // The list stays empty here although another note was met, since the store as a whole failed.
    QTest::newRow("not kept aside, nothing is stored")
        << theirs << before << mine << Keeper::Fails << false << theirs << false;
}

void NoteChangeTest::store_comparesWithWhatTheBookHoldsThen()
{
    QFETCH(QVariant, held);
    QFETCH(QVariant, seen);
    QFETCH(QVariant, note);
    QFETCH(Keeper, keeper);
    QFETCH(bool, stores);
    QFETCH(QVariant, after);
    QFETCH(bool, metOther);

    // Declared before the connection, so it is destroyed after it and the book is not removed
    // while db still exists.
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("morvak.mdb"));
    testsupport::writeBook(book, {{1, QStringLiteral("one"), 3, {}, held},
                                  {2, QStringLiteral("two"), 3, {}, {}}});
    platform::SqliteConnection db;
    QVERIFY(db.open(book, platform::SqliteConnection::Access::ReadWrite));

    std::vector<NoteChange> kept;
    // Left empty for Keeper::None, which tells the store that no one can keep a replaced note.
    platform::KeepReplacedNote keep;
    if (keeper != Keeper::None) {
        // Receives the note about to be lost as seen and the one taking its place as note. The
        // error text is filled in every case, but only a false result makes it count.
        keep = [&](const NoteChange& replaced, QString* error) {
            kept.push_back(replaced);
            *error = QStringLiteral("no room");
            return keeper == Keeper::Keeps;
        };
    }
    // A second change in the same store, to show that it is all or nothing.
    const std::vector<NoteChange> changes{{1, note, seen}, {2, QStringLiteral("beside"), {}}};
    std::vector<NoteChange> heldOther;
    QString error;
    QCOMPARE(platform::storeNoteChanges(db, book, changes, keep, &heldOther, &error), stores);

    // Text and NULL are compared apart, because NULL and empty text both turn into an empty
    // string.
    QCOMPARE(storedNote(book, 1).toString(), after.toString());
    QCOMPARE(storedNote(book, 1).isNull(), after.isNull());
    // Section 2 has no conflict of its own. It gets its note when the store succeeds and stays
    // NULL when section 1 makes it fail.
    QCOMPARE(storedNote(book, 2), stores ? QVariant(QStringLiteral("beside")) : QVariant());
    QCOMPARE(heldOther.size(), std::size_t(metOther ? 1 : 0));
    if (metOther) {
        QCOMPARE(heldOther[0].id, qint64(1));
        QCOMPARE(heldOther[0].note, note);
        // The entry carries what the book held, not what the writer had read: {1, mine, before}
        // comes back as {1, mine, theirs}. The writer can then decide again from the present note.
        QCOMPARE(heldOther[0].seen, held);
    }
    // A held note equal to the new one loses nothing, so no call is expected for it. Section 2
    // held no note and adds no call either, which leaves one.
    if (keeper != Keeper::None && !platform::sameNote(held, note)) {
        QCOMPARE(kept.size(), std::size_t(1));
        QCOMPARE(kept[0].seen, held);
        QCOMPARE(kept[0].note, note);
    }
    // The keeper's reason must reach the caller, with or without other words around it.
    if (!stores)
        QVERIFY(error.contains(QStringLiteral("no room")));
}

void NoteChangeTest::store_sectionGone_storesNone()
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("morvak.mdb"));
    testsupport::writeBook(book, {{1, QStringLiteral("one"), 3, {}, {}}});
    platform::SqliteConnection db;
    QVERIFY(db.open(book, platform::SqliteConnection::Access::ReadWrite));
    QString error;
    // Section 1 could be stored, but section 7 does not exist, so the whole store fails. The
    // caller passes no list for notes met and no keeper.
    QVERIFY(!platform::storeNoteChanges(db, book, {{1, QStringLiteral("a"), {}}, {7, QStringLiteral("b"), {}}},
                                        {}, nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("no longer in the book")));
    // The change to section 1 came first in the list and must not remain.
    QVERIFY(storedNote(book, 1).isNull());
}

QTEST_GUILESS_MAIN(NoteChangeTest)
#include "notechange_test.moc"
