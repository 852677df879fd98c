// SPDX-License-Identifier: GPL-3.0-or-later
// The notes file: what goes in comes back byte for byte, and a file that is
// not one is refused as a whole, naming the place; the opening is cut at a
// character, and the book's fingerprint is the one documented.

#include "annotations/carriednotes/notesfile.h"

#include <QTest>

#include <limits>

using annotations::NoteEntry;
using annotations::NotesFile;

// QTest carries the values of a row through Qt's meta-type system, so `NoteEntry` must be known to
// it before it can be a column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(NoteEntry)

class NotesFileTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_keepsEveryNoteByteForByte_data();
    void roundTrip_keepsEveryNoteByteForByte();
    void malformedFile_isRefusedNamingThePlace_data();
    void malformedFile_isRefusedNamingThePlace();
    void anotherToolsFile_isRead_data();
    void anotherToolsFile_isRead();
    void opening_isCutAtACharacter_data();
    void opening_isCutAtACharacter();
    void bookIdentity_isTheDocumentedFingerprint();
};

void NotesFileTest::roundTrip_keepsEveryNoteByteForByte_data()
{
    QTest::addColumn<NoteEntry>("entry");
    // The note as the file holds it, when the row says.
    QTest::addColumn<QByteArray>("noteJson");
    // The other fields hold quotes, a CR LF and an emoji too, so each row also tests the escaping
    // of the opening and the body, whatever its note is.
    const auto entry = [](qint64 id, const QString& note) {
        NoteEntry e;
        e.id = id;
        e.page = 12;
        e.part = QStringLiteral("Part One");
        e.opening = QStringLiteral("The opening \"quoted\"\r\n");
        e.body = e.opening + QStringLiteral(" and the rest \U0001F64F");
        e.bodySha256 = QByteArray(64, 'a');
        e.note = note;
        return e;
    };
    QTest::newRow("CR LF") << entry(1, QStringLiteral("one\r\ntwo\r\n")) << QByteArray(R"("one\r\ntwo\r\n")");
    QTest::newRow("lone CR and LF") << entry(2, QStringLiteral("a\rb\nc\r")) << QByteArray();
    QTest::newRow("emoji") << entry(3, QStringLiteral("prayer \U0001F64F and \U0001F60A")) << QByteArray();
    QTest::newRow("right-to-left") << entry(4, QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0627\u0644\u0633\u0644\u0627\u0645")) << QByteArray();
    // 102,400 letters and one of two bytes in UTF-8 at the very end, so a text cut short or split
    // by bytes would show.
    QTest::newRow("100 KB") << entry(5, QString(100 * 1024, QLatin1Char('x')) + QStringLiteral("\u00e9")) << QByteArray();
    QTest::newRow("quotes and backslashes") << entry(6, QStringLiteral("\"a\" \\ \\\" \\u0041 '"))
                                            << QByteArray(R"("\"a\" \\ \\\" \\u0041 '")");
    QTest::newRow("closing tag") << entry(7, QStringLiteral("</script></")) << QByteArray();
    QTest::newRow("one blank") << entry(8, QStringLiteral(" ")) << QByteArray();
    // The last character, 0x7F, is expected as a raw byte: JSON demands escapes only below 0x20.
    // It stands in a second literal because a raw string knows no escapes.
    QTest::newRow("control characters") << entry(9, QStringLiteral("tab\there\x01\x1f\x7f"))
                                        << QByteArray(R"("tab\there\u0001\u001f)" "\x7f\"");
    // This is 2^53 + 1, the first whole number a double cannot hold; read as a JSON number it
    // would become 9007199254740992.
    QTest::newRow("ID past 2^53") << entry(9007199254740993LL, QStringLiteral("big")) << QByteArray();
    QTest::newRow("negative ID") << entry(-42, QStringLiteral("below")) << QByteArray();
    // NULL has to come back as NULL, not as an empty text or a page 0.
    NoteEntry nulls = entry(10, QStringLiteral("no body"));
    nulls.page = QVariant();
    nulls.part = QVariant();
    nulls.bodySha256.reset();
    nulls.body.reset();
    QTest::newRow("NULL body, page and part") << nulls << QByteArray();
}

void NotesFileTest::roundTrip_keepsEveryNoteByteForByte()
{
    QFETCH(NoteEntry, entry);
    QFETCH(QByteArray, noteJson);
    NotesFile file;
    // The time has whole seconds and is in UTC, so that it can come back equal.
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
    // Compared as numbers, so the integer type inside the variant does not matter. A null page
    // converts to 0 as well, so the next line tells NULL from page 0.
    QCOMPARE(back.page.toLongLong(), entry.page.toLongLong());
    QCOMPARE(back.page.isNull(), entry.page.isNull());
    QCOMPARE(back.part, entry.part);
    QCOMPARE(back.body, entry.body);
    // The ID is written as a decimal string, so that no reader rounds it.
    QVERIFY(bytes.contains("\"id\": \"" + QByteArray::number(entry.id) + "\""));
    QVERIFY(bytes.contains("\"version\": 2,"));
    // JSON allows no raw control character in a text, though a lenient
    // reader takes one: the only one written is the line feed between
    // fields.
    for (const char byte : bytes)
        QVERIFY2(static_cast<unsigned char>(byte) >= 0x20 || byte == '\n',
                 qPrintable(QStringLiteral("raw byte %1").arg(int(byte))));
    // The closing brace in the pattern also fixes the note as the last field of its entry.
    if (!noteJson.isEmpty())
        QVERIFY2(bytes.contains("\"note\": " + noteJson + "}"), bytes.constData());
}

void NotesFileTest::malformedFile_isRefusedNamingThePlace_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");
    // The common start of a version 1 file, left open after the book so that a row adds its list
    // of notes and the closing brace.
    const QByteArray head = R"({"format": "velmarin-notes", "version": 1, "written": "2026-01-01T00:00:00Z", "book": null, )";
    QTest::newRow("not JSON") << QByteArray("hello") << "line 1, column";
    // The line feed puts the break on the second line, which shows that the place is counted in
    // lines and not only in characters from the start.
    QTest::newRow("cut short") << QByteArray(head + "\n\"notes\": [{\"id\": \"1\"") << "line 2";
    QTest::newRow("another format") << QByteArray(R"({"format": "other", "version": 1, "notes": []})")
                                    << "\"format\"";
    QTest::newRow("a later version") << QByteArray(R"({"format": "velmarin-notes", "version": 3, "notes": []})")
                                     << "is of version 3; Velmarin reads versions 1 and 2.";
    QTest::newRow("version as text") << QByteArray(R"({"format": "velmarin-notes", "version": "1", "notes": []})")
                                     << "its \"version\" is the text \"1\", not a whole number.";
    QTest::newRow("no version") << QByteArray(R"({"format": "velmarin-notes", "notes": []})")
                                << "it has no \"version\".";
    // This is valid JSON, unlike the row "not JSON", so the message names what the document holds
    // rather than a line and column.
    QTest::newRow("null document") << QByteArray(" null ") << "it holds null, not a JSON object.";
    QTest::newRow("list document") << QByteArray("[]") << "it holds a list, not a JSON object.";
    QTest::newRow("no notes list") << QByteArray(R"({"format": "velmarin-notes", "version": 1})")
                                   << "\"notes\"";
    // The first entry is good, so the message must point at the second: counted from 1 in words
    // and from 0 in the path beside it.
    QTest::newRow("entry without id") << QByteArray(head + R"("notes": [{"id": "1", "note": "a"}, {"note": "b"}]})")
                                      << "note 2 of the list (\"notes\"[1]) has no \"id\"";
    QTest::newRow("entry without note") << QByteArray(head + R"("notes": [{"id": "1"}]})")
                                        << "\"notes\"[0]) has no \"note\"";
    QTest::newRow("id not a number") << QByteArray(head + R"("notes": [{"id": "x1", "note": "a"}]})")
                                     << "\"notes\"[0]) has an \"id\" that is the text \"x1\", not a section ID";
    // Puts the ID, given as raw JSON, into the second of two entries and expects the message to
    // repeat it as read. Texts therefore bring their own quotes, while numbers come without.
    const auto idRow = [&](const char* tag, const QByteArray& id, const QString& said) {
        QTest::newRow(tag) << QByteArray(head + R"("notes": [{"id": "1", "note": "a"}, {"id": )" + id + R"(, "note": "b"}]})")
                           << "note 2 of the list (\"notes\"[1]) has an \"id\" that is " + said + ", not a section ID";
    };
    // The message shows 9007199254740992, one less than the file holds: the number was already
    // rounded when read. An ID as a number could thus point to another section, and even 5.0 is
    // refused.
    idRow("id a number past 2^53", "9007199254740993", "the number 9007199254740992");
    idRow("id a whole number", "5.0", "the number 5");
    idRow("id a fraction", "1.5", "the number 1.5");
    // This and the next rows are texts a lenient conversion would take as a number. Only the plain
    // decimal spelling is accepted, so no two different texts can mean the same section.
    idRow("id with a blank and a sign", R"(" +105")", "the text \" +105\"");
    idRow("id with a leading zero", R"("0105")", "the text \"0105\"");
    idRow("id minus zero", R"("-0")", "the text \"-0\"");
    // This is 2^63, one more than the largest signed 64-bit number.
    idRow("id past 64 bits", R"("9223372036854775808")", "the text \"9223372036854775808\"");
    idRow("id in other digits", "\"\u0661\u0662\"", "the text \"\u0661\u0662\"");
    // In the raw string the escape reaches the parser as written: the first half of a pair with no
    // second half after it, which UTF-8 cannot represent.
    QTest::newRow("note with a lone surrogate") << QByteArray(head + R"("notes": [{"id": "1", "note": "bad \ud800 note"}]})")
                                                << "\"notes\"[0]) has a \"note\" holding half of a surrogate pair";
    QTest::newRow("page a fraction") << QByteArray(head + R"("notes": [{"id": "1", "page": 2.5, "note": "a"}]})")
                                     << "\"notes\"[0]) has a \"page\" that is the number 2.5, not a whole number";
    QTest::newRow("page past 2^53") << QByteArray(head + R"("notes": [{"id": "1", "page": 1e300, "note": "a"}]})")
                                    << "\"notes\"[0]) has a \"page\" that is the number 1e+300";
    // 1e19 lies above 2^63, about 9.22e18, so converting it to a signed 64-bit count would have no
    // defined result; the range must be checked before.
    QTest::newRow("book sections past 2^63") << QByteArray(R"({"format": "velmarin-notes", "version": 1, "book": {"sections": 1e19, "bodies_sha256": ")" + QByteArray(64, 'a') + R"("}, "notes": []})")
                                             << "\"book\" is not a section count and a fingerprint";
    QTest::newRow("body_sha256 a number") << QByteArray(head + R"("notes": [{"id": "1", "note": "a", "body_sha256": 5}]})")
                                          << "\"notes\"[0]) has a \"body_sha256\" that is not text";
    // 63 letters and one digit from another script are 64 characters, so a check of the length
    // alone, or one that takes any Unicode digit, would let it pass.
    QTest::newRow("body_sha256 in other digits") << QByteArray(head + R"("notes": [{"id": "1", "note": "a", "body_sha256": ")" + QByteArray(63, 'a') + "\u0661\"}]}")
                                                 << "\"body_sha256\" that is not 64 hex digits";
    // Version 2 defines the body, so a wrong type is an error here; in a version 1 file the same
    // field is passed over.
    QTest::newRow("body not text") << QByteArray(R"({"format": "velmarin-notes", "version": 2, "notes": [{"id": "1", "note": "a", "body": 7}]})")
                                   << "\"notes\"[0]) has a \"body\" that is not text";
    QTest::newRow("bad body_sha256") << QByteArray(head + R"("notes": [{"id": "1", "note": "a", "body_sha256": "zz"}]})")
                                     << "\"body_sha256\"";
    QTest::newRow("entry not an object") << QByteArray(head + R"("notes": [7]})") << "not an object";
}

void NotesFileTest::malformedFile_isRefusedNamingThePlace()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    NotesFile read;
    // An entry put in beforehand shows whether a refused file changes the caller's notes. In the
    // rows whose first entry is good, adding entries while reading would leave two.
    read.notes.push_back({});
    QString error;
    QVERIFY(!annotations::parseNotesFile(bytes, &read, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QCOMPARE(read.notes.size(), std::size_t(1)); // untouched
}

void NotesFileTest::anotherToolsFile_isRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<NoteEntry>("expected");
    // `entry` is spliced in straight after the note, so it must be empty or begin with a comma.
    const auto file = [](int version, const QByteArray& entry) {
        return R"({"format": "velmarin-notes", "version": )" + QByteArray::number(version) +
               R"(, "notes": [{"id": "12", "note": "by hand")" + entry + "}]}";
    };
    NoteEntry plain;
    plain.id = 12;
    plain.note = QStringLiteral("by hand");
    QTest::newRow("without sha or book") << file(1, {}) << plain;
    NoteEntry upper = plain;
    // The digest is given in capitals and expected in small letters, so that it can be compared
    // byte for byte with one computed here.
    upper.bodySha256 = QByteArray("0969d6de") + QByteArray(56, 'e');
    QTest::newRow("uppercase digest") << file(1, R"(, "body_sha256": "0969D6DE)" + QByteArray(56, 'E') + "\"") << upper;
    // A page may be any text, such as a Roman numeral; only a page given as a number has to be
    // whole.
    NoteEntry textPage = plain;
    textPage.page = QStringLiteral("iv");
    QTest::newRow("a text page") << file(1, R"(, "page": "iv")") << textPage;
    NoteEntry withBody = plain;
    withBody.body = QStringLiteral("The whole text.");
    QTest::newRow("version 2 with its body") << file(2, R"(, "body": "The whole text.")") << withBody;
    // The expected entry has no body: version 1 knows no such field, so its value is neither taken
    // nor checked, not even for its type.
    QTest::newRow("version 1 with a body of another tool's") << file(1, R"(, "body": 7)") << plain;
    NoteEntry negative = plain;
    // Its size without the sign is 2^63, which does not fit a positive `qint64`, so reading the
    // digits first and then negating would overflow. The helper always writes ID 12, hence the
    // document written out in full.
    negative.id = std::numeric_limits<qint64>::min();
    QTest::newRow("the lowest ID")
        << QByteArray(R"({"format": "velmarin-notes", "version": 2, "notes": [{"id": "-9223372036854775808", "note": "by hand"}]})")
        << negative;
}

void NotesFileTest::anotherToolsFile_isRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(NoteEntry, expected);
    NotesFile read;
    QString error;
    QVERIFY2(annotations::parseNotesFile(bytes, &read, &error), qPrintable(error));
    // None of these files names a book; that is allowed and leaves the identity unset rather than
    // empty.
    QVERIFY(!read.book);
    QCOMPARE(read.notes.size(), std::size_t(1));
    const NoteEntry& entry = read.notes[0];
    QCOMPARE(entry.id, expected.id);
    QCOMPARE(entry.note, expected.note);
    QCOMPARE(entry.bodySha256, expected.bodySha256);
    QCOMPARE(entry.page, expected.page);
    QCOMPARE(entry.body, expected.body);
}

void NotesFileTest::opening_isCutAtACharacter_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("opening");
    // With 79 letters, one UTF-16 unit is left before the cut at 80. The emoji needs two, so it is
    // dropped whole instead of leaving half a surrogate pair.
    const QString letters(79, QLatin1Char('a'));
    QTest::newRow("short") << QStringLiteral("Praise be.") << QStringLiteral("Praise be.");
    QTest::newRow("emoji across the cut") << letters + QStringLiteral("\U0001F64F and on") << letters;
    // The letter e would still fit as the 80th unit, but its accent would not; both go, since the
    // e alone would be another character.
    QTest::newRow("accent across the cut") << letters + QStringLiteral("e\u0301 and on") << letters;
    // 77 letters, the first emoji (2 units) and the joiner fill exactly 80, and the second emoji
    // would end at 82. The joined sequence counts as one character and goes as a whole.
    QTest::newRow("joined emoji across the cut")
        << QString(77, QLatin1Char('a')) + QStringLiteral("\U0001F469\u200D\U0001F467 on") << QString(77, QLatin1Char('a'));
    // 78 letters, the e and its accent make exactly 80 units, so the limit itself is still
    // allowed.
    QTest::newRow("a whole accented letter at the end")
        << QString(78, QLatin1Char('a')) + QStringLiteral("e\u0301 on") << QString(78, QLatin1Char('a')) + QStringLiteral("e\u0301");
}

void NotesFileTest::opening_isCutAtACharacter()
{
    QFETCH(QString, body);
    QFETCH(QString, opening);
    QCOMPARE(annotations::openingOf(body), opening);
}

void NotesFileTest::bookIdentity_isTheDocumentedFingerprint()
{
    // SHA-256 of "<sha of body 1>\n<sha of body 2>\n", computed apart from
    // the program; and with the second body NULL, "<sha of body 1>\n\n".
    annotations::BookIdentityBuilder two;
    // The builder takes the hash of each body, not the body, in the order of the sections; another
    // order would give another fingerprint.
    two.add(annotations::sha256Hex("In the beginning"));
    // The text is hashed as UTF-8, so the accented letter counts as two bytes whatever encoding a
    // book holds it in.
    two.add(annotations::sha256Hex(QStringLiteral("Praise be. \u00e9").toUtf8()));
    QCOMPARE(two.result(), (annotations::BookIdentity{
                               2, "9bce2feaf1c679a3dcf84b9b746dfe5211bb16d5648164cdf82b5379cdaf3f62"}));
    annotations::BookIdentityBuilder withNull;
    withNull.add(annotations::sha256Hex("In the beginning"));
    // A NULL body still counts as a section and adds its line feed, so the count stays 2 and the
    // result differs from that of a book with one section.
    withNull.add(std::nullopt);
    QCOMPARE(withNull.result(), (annotations::BookIdentity{
                                    2, "7afcadd79301629edc6e171df162e897c5912de47a6e8db7c00341c8b3a532d8"}));
}

QTEST_GUILESS_MAIN(NotesFileTest)
#include "notesfile_test.moc"
