// The notes file: what goes in comes back byte for byte, and a file that is
// not one is refused as a whole, naming the place.

#include "annotations/carriednotes/notesfile.h"

#include <QTest>

using annotations::NoteEntry;
using annotations::NotesFile;

Q_DECLARE_METATYPE(NoteEntry)

class NotesFileTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_keepsEveryNoteByteForByte_data();
    void roundTrip_keepsEveryNoteByteForByte();
    void malformedFile_isRefusedNamingThePlace_data();
    void malformedFile_isRefusedNamingThePlace();
    void anotherToolsFile_withoutShaOrBook_isRead();
};

void NotesFileTest::roundTrip_keepsEveryNoteByteForByte_data()
{
    QTest::addColumn<NoteEntry>("entry");
    const auto entry = [](qint64 id, const QString& note) {
        NoteEntry e;
        e.id = id;
        e.page = 12;
        e.part = QStringLiteral("Part One");
        e.opening = QStringLiteral("The opening \"quoted\"\r\n");
        e.bodySha256 = QByteArray(64, 'a');
        e.note = note;
        return e;
    };
    QTest::newRow("CR LF") << entry(1, QStringLiteral("one\r\ntwo\r\n"));
    QTest::newRow("lone CR and LF") << entry(2, QStringLiteral("a\rb\nc\r"));
    QTest::newRow("emoji") << entry(3, QStringLiteral("prayer \U0001F64F and \U0001F60A"));
    QTest::newRow("right-to-left") << entry(4, QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0627\u0644\u0633\u0644\u0627\u0645"));
    QTest::newRow("100 KB") << entry(5, QString(100 * 1024, QLatin1Char('x')) + QStringLiteral("\u00e9"));
    QTest::newRow("quotes and backslashes") << entry(6, QStringLiteral("\"a\" \\ \\\" \\u0041 '"));
    QTest::newRow("closing tag") << entry(7, QStringLiteral("</script></"));
    QTest::newRow("one blank") << entry(8, QStringLiteral(" "));
    QTest::newRow("control characters") << entry(9, QStringLiteral("tab\there\x01\x1f"));
    QTest::newRow("ID past 2^53") << entry(9007199254740993LL, QStringLiteral("big"));
    QTest::newRow("negative ID") << entry(-42, QStringLiteral("below"));
    NoteEntry nulls = entry(10, QStringLiteral("no body"));
    nulls.page = QVariant();
    nulls.part = QVariant();
    nulls.bodySha256.reset();
    QTest::newRow("NULL body, page and part") << nulls;
}

void NotesFileTest::roundTrip_keepsEveryNoteByteForByte()
{
    QFETCH(NoteEntry, entry);
    NotesFile file;
    file.written = QDateTime(QDate(2026, 12, 25), QTime(10, 11, 12), Qt::UTC);
    file.book = annotations::BookIdentity{1500, QByteArray(64, 'b')};
    file.notes = {entry};

    const QByteArray bytes = annotations::notesFileBytes(file);
    NotesFile read;
    QString error;
    QVERIFY2(annotations::parseNotesFile(bytes, &read, &error), qPrintable(error));
    QCOMPARE(read.written, file.written);
    QCOMPARE(read.book, file.book);
    QCOMPARE(read.notes.size(), std::size_t(1));
    const NoteEntry& back = read.notes.front();
    QCOMPARE(back.id, entry.id);
    QCOMPARE(back.note.toUtf8(), entry.note.toUtf8());
    QCOMPARE(back.opening, entry.opening);
    QCOMPARE(back.bodySha256, entry.bodySha256);
    QCOMPARE(back.page.toLongLong(), entry.page.toLongLong());
    QCOMPARE(back.page.isNull(), entry.page.isNull());
    QCOMPARE(back.part, entry.part);
    // The ID is written as a decimal string, so that no reader rounds it.
    QVERIFY(bytes.contains("\"id\": \"" + QByteArray::number(entry.id) + "\""));
}

void NotesFileTest::malformedFile_isRefusedNamingThePlace_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");
    const QByteArray head = R"({"format": "velmarin-notes", "version": 1, "written": "2026-01-01T00:00:00Z", "book": null, )";
    QTest::newRow("not JSON") << QByteArray("hello") << "line 1, column";
    QTest::newRow("cut short") << QByteArray(head + "\n\"notes\": [{\"id\": \"1\"") << "line 2";
    QTest::newRow("another format") << QByteArray(R"({"format": "other", "version": 1, "notes": []})")
                                    << "\"format\"";
    QTest::newRow("another version") << QByteArray(R"({"format": "velmarin-notes", "version": 2, "notes": []})")
                                     << "version 2";
    QTest::newRow("no notes list") << QByteArray(R"({"format": "velmarin-notes", "version": 1})")
                                   << "\"notes\"";
    QTest::newRow("entry without id") << QByteArray(head + R"("notes": [{"id": "1", "note": "a"}, {"note": "b"}]})")
                                      << "note 2 of the list (\"notes\"[1]) has no \"id\"";
    QTest::newRow("entry without note") << QByteArray(head + R"("notes": [{"id": "1"}]})")
                                        << "\"notes\"[0]) has no \"note\"";
    QTest::newRow("id not a number") << QByteArray(head + R"("notes": [{"id": "x1", "note": "a"}]})")
                                     << "\"notes\"[0]) has no \"id\"";
    QTest::newRow("bad body_sha256") << QByteArray(head + R"("notes": [{"id": "1", "note": "a", "body_sha256": "zz"}]})")
                                     << "\"body_sha256\"";
    QTest::newRow("entry not an object") << QByteArray(head + R"("notes": [7]})") << "not an object";
}

void NotesFileTest::malformedFile_isRefusedNamingThePlace()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    NotesFile read;
    read.notes.push_back({});
    QString error;
    QVERIFY(!annotations::parseNotesFile(bytes, &read, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QCOMPARE(read.notes.size(), std::size_t(1)); // untouched
}

void NotesFileTest::anotherToolsFile_withoutShaOrBook_isRead()
{
    NotesFile read;
    QString error;
    QVERIFY2(annotations::parseNotesFile(
                 R"({"format": "velmarin-notes", "version": 1, "notes": [{"id": 12, "note": "by hand"}]})",
                 &read, &error),
             qPrintable(error));
    QVERIFY(!read.book);
    QCOMPARE(read.notes.size(), std::size_t(1));
    QCOMPARE(read.notes[0].id, 12);
    QVERIFY(!read.notes[0].bodySha256);
}

QTEST_GUILESS_MAIN(NotesFileTest)
#include "notesfile_test.moc"
