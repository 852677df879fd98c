// SPDX-License-Identifier: GPL-3.0-or-later
// A book known by its bodies: the identity and each note's body hash that
// an open book gives from the hashes its read took, and those the export
// from the command line takes, are the values computed afresh from the
// file's bodies; a book whose bodies changed is another book.

#include "tests/support/bookfixture.h"
#include "tests/support/smallreads.h"

#include "annotations/carriednotes/notesources.h"
#include "platform/book/bookdatabase.h"
#include "platform/book/textmatch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using testsupport::Row;

namespace {

QByteArray hexSha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The identity as the notes files define it, from the rows themselves: the
// SHA-256 of each body's hex SHA-256 and a line feed, a NULL body adding
// the line feed alone.
annotations::BookIdentity identityOfRows(const QList<Row>& rows)
{
    QByteArray lines;
    for (const Row& row : rows) {
        if (!row.body.isNull())
            lines += hexSha256(row.body.toString().toUtf8());
        lines += '\n';
    }
    return {qint64(rows.size()), hexSha256(lines)};
}

// Sections with bodies in and out of ASCII, empty and NULL ones, every
// tenth with a note; `count` of them past the first read of an open book.
QList<Row> rowsOf(int count)
{
    QList<Row> rows;
    for (int id = 1; id <= count; ++id) {
        QVariant body = QStringLiteral("Section %1 déjà vu ").arg(id).repeated(1 + id % 5);
        if (id % 17 == 0)
            body = QVariant();
        else if (id % 23 == 0)
            body = QString(QLatin1String(""));
        const QVariant note = id % 10 == 1 ? QVariant(QStringLiteral("note %1").arg(id)) : QVariant();
        rows.append({id, body, id / 3, QStringLiteral("Part"), note});
    }
    return rows;
}

void compareNotes(const annotations::NotesFile& notes, const QList<Row>& rows)
{
    QList<Row> noted;
    for (const Row& row : rows) {
        if (!row.note.isNull())
            noted.append(row);
    }
    QCOMPARE(notes.notes.size(), std::size_t(noted.size()));
    for (qsizetype i = 0; i < noted.size(); ++i) {
        const annotations::NoteEntry& entry = notes.notes[std::size_t(i)];
        QCOMPARE(entry.id, noted[i].id);
        QCOMPARE(entry.bodySha256.has_value(), !noted[i].body.isNull());
        if (entry.bodySha256)
            QCOMPARE(*entry.bodySha256, hexSha256(noted[i].body.toString().toUtf8()));
    }
}

} // namespace

class BookIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::takeSmallReadsWhenAsked(); }

    void identity_sameFromTheOpenBookAndFromTheFile_data();
    void identity_sameFromTheOpenBookAndFromTheFile();
    void bookWhoseBodiesChanged_isKnownAsAnother();
    void bookDamagedInPlaces_isNotKnown();

private:
    QTemporaryDir m_dir;
    QString bookPath() const { return m_dir.filePath(QStringLiteral("morvak.mdb")); }
};

void BookIdentityTest::identity_sameFromTheOpenBookAndFromTheFile_data()
{
    QTest::addColumn<int>("sections");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("findAhead");
    QTest::newRow("within the first read") << 40 << QByteArray("UTF-8") << false;
    QTest::newRow("read on by the worker") << 700 << QByteArray("UTF-8") << false;
    QTest::newRow("text held in UTF-16") << 700 << QByteArray("UTF-16le") << false;
    QTest::newRow("a find read ahead of the worker") << 700 << QByteArray("UTF-8") << true;
}

void BookIdentityTest::identity_sameFromTheOpenBookAndFromTheFile()
{
    QFETCH(int, sections);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, findAhead);
    QVERIFY(m_dir.isValid());
    const QList<Row> rows = rowsOf(sections);
    testsupport::writeBook(bookPath(), rows, encoding.constData());
    const annotations::BookIdentity expected = identityOfRows(rows);

    // From the file, as the export from the command line takes it.
    annotations::NotesFile fromFile;
    QString error;
    QVERIFY2(annotations::readBookNotes(bookPath(), &fromFile, &error), qPrintable(error));
    QCOMPARE(fromFile.book, std::optional(expected));
    compareNotes(fromFile, rows);

    // From the open book, whose read took the hashes; with the worker held
    // back, a find first adds sections it read ahead of it.
    std::promise<void> start;
    const std::shared_future<void> started = start.get_future().share();
    platform::BookOpenError openError;
    const std::shared_ptr<platform::BookDatabase> book = platform::BookDatabase::open(
        bookPath(), &openError, platform::BookDatabase::OpenMode::Normal, started);
    QVERIFY2(book, qPrintable(openError.message()));
    if (findAhead)
        QCOMPARE(book->findBody(platform::TextMatcher(QStringLiteral("Section 650 ")), 0), 649);
    start.set_value();
    QCOMPARE(annotations::openBookIdentity(*book), std::optional(expected));
    const annotations::NotesFile fromBook = annotations::openBookNotes(*book, expected);
    compareNotes(fromBook, rows);
}

void BookIdentityTest::bookWhoseBodiesChanged_isKnownAsAnother()
{
    QVERIFY(m_dir.isValid());
    QList<Row> rows = rowsOf(300);
    testsupport::writeBook(bookPath(), rows);
    std::optional<annotations::BookIdentity> before;
    {
        const auto book = platform::BookDatabase::open(bookPath(), nullptr);
        QVERIFY(book);
        before = annotations::openBookIdentity(*book);
    }
    testsupport::execSql(bookPath(), QStringLiteral("UPDATE tblMain SET body = 'amended' WHERE ID = 250"));
    rows[249].body = QStringLiteral("amended");
    const auto book = platform::BookDatabase::open(bookPath(), nullptr);
    QVERIFY(book);
    const std::optional<annotations::BookIdentity> after = annotations::openBookIdentity(*book);
    QVERIFY(after != before);
    QCOMPARE(after, std::optional(identityOfRows(rows)));
}

void BookIdentityTest::bookDamagedInPlaces_isNotKnown()
{
    QVERIFY(m_dir.isValid());
    testsupport::writeBookDamagedInTheMiddle(bookPath(), QStringLiteral("a note"));
    const auto book = platform::BookDatabase::open(bookPath(), nullptr);
    QVERIFY(book);
    QVERIFY(!annotations::openBookIdentity(*book));
    QVERIFY(!annotations::openBookHashes(*book));
}

QTEST_GUILESS_MAIN(BookIdentityTest)
#include "bookidentity_test.moc"
