// SPDX-License-Identifier: GPL-3.0-or-later
// Placing notes in another edition of the book: from a notes file and from
// another book (SQLite or Jet), by ID and body, by body, by likeness, or
// not at all; what is not placed is kept, and a book is written whole or
// not at all.

#include "tests/support/bookfixture.h"
#include "tests/support/smallreads.h"
#include "tests/support/testfiles.h"

#include "annotations/carriednotes/notesexport.h"
#include "annotations/carriednotes/notesimport.h"
#include "annotations/carriednotes/notesources.h"
#include "annotations/carriednotes/notesfile.h"
#include "annotations/carriednotes/notematcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using testsupport::Row;

namespace {

// A body of `count` words that no other seed shares.
QString words(int seed, int count = 20)
{
    // Each word carries both the seed and its own place, so words(1) gives "w1x0 w1x1 ..." and
    // shares no word with words(2). With one seed, a longer body begins with the shorter one:
    // words(2, 40) starts with the whole of words(2).
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("w%1x%2").arg(seed).arg(i));
    return list.join(QLatin1Char(' '));
}

// Swaps one word for a marker that words() never makes, so one word in the body stops matching and
// the number of words stays the same. `at` counts from 0 and must lie inside the body, because the
// list is indexed without a check.
QString changedWord(const QString& body, int at)
{
    // Splitting at single blanks keeps punctuation attached to its word, so `at` counts pieces
    // between blanks, not words as the likeness counts them.
    QStringList list = body.split(QLatin1Char(' '));
    list[at] = QStringLiteral("CHANGED");
    return list.join(QLatin1Char(' '));
}

// The page is derived from the ID, so section 2 stands on page 5; the test of refused notes looks
// for that page in the error message. Rows with IDs at the upper end of 64 bits are built by hand
// instead, since 3 + id would overflow there.
Row row(qint64 id, const QVariant& body, const QVariant& note = {})
{
    // Without a third argument the note is a null QVariant, which is how an edition without notes
    // is written.
    return {id, body, 3 + id, QStringLiteral("Part"), note};
}

// Where the notes come from: the old book itself, a notes file as the
// program writes it, or one of version 1, which carries no body.
enum Source { Book, NotesFile, NotesFileV1 };

// The body with the blank after word `at` replaced by `bytes`.
QByteArray joinedBy(const QString& body, int at, const QByteArray& bytes)
{
    // Works on bytes, since what is put in need not be UTF-8 and would not survive a QString.
    QList<QByteArray> list = body.toUtf8().split(' ');
    // The right side of += is evaluated first, so the following word has already left the list
    // when list[at] is reached. Ten words joined after word 4 give nine pieces between blanks; if
    // the joining bytes counted as a letter, only 8 of 10 words would match and the note would not
    // be placed.
    list[at] += bytes + list.takeAt(at + 1);
    return list.join(' ');
}

using Notes = QMap<qint64, QString>;
using Counts = QList<int>; // placed, text changed, already there, conflicts, not placed

// Reads the notes back from the stored book, not from the report. A section whose note is null
// gets no entry, so a comparison with the expected map also fails on a note written to a section
// that should have none. A blank note that is not null does get an entry.
QMap<qint64, QString> notesIn(const QString& path, const QList<qint64>& ids)
{
    Notes notes;
    for (const qint64 id : ids) {
        const QVariant note = testsupport::storedNote(path, id);
        if (!note.isNull())
            notes.insert(id, note.toString());
    }
    return notes;
}

// Keeps the order of the rows, which the test of large books relies on when it compares the IDs
// read with those written.
QList<qint64> idsOf(const QList<Row>& rows)
{
    QList<qint64> ids;
    for (const Row& r : rows)
        ids.append(r.id);
    return ids;
}

// The order must be that of Counts, since the tables give bare numbers: {0, 1, 0, 0, 0} is one
// note placed on a changed text.
Counts countsOf(const annotations::ImportReport& report)
{
    return {report.placed, report.textChanged, report.alreadyThere, report.conflicts,
            report.notPlaced};
}

// Runs an import as the tests need it: opens the edition, stores through the usual storeInto, and
// lets go of the book on return, so that callers then look at the file itself. When the book
// cannot be opened, the reason goes to `error` and the report stays untouched.
bool importInto(const QString& source, const QString& book, const QString& backups,
                annotations::ImportReport* report, QString* error)
{
    // Declared before the import call so that it outlives the store function made from it.
    platform::BookFile target;
    platform::BookOpenError openError;
    if (!target.open(book, true, &openError)) {
        *error = openError.reason;
        return false;
    }
    return annotations::importNotes(
        source, target, backups,
        annotations::storeInto(target),
        report, error);
}

} // namespace

// Lets a test table hold a Source as a column and QFETCH take it out again. It has to stand at
// global scope, outside the unnamed namespace, and before the first use of the type in a column.
Q_DECLARE_METATYPE(Source)

class NotesPlacingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the choice holds for the whole run.
    void initTestCase() { testsupport::takeSmallReadsWhenAsked(); }
    void init();

    // Qt Test pairs a function with the one of the same name ending in _data and runs it once for
    // each row that one adds; the names must be kept in step.
    void placing_betweenTwoEditions_data();
    void placing_betweenTwoEditions();
    void sameTextFarAway_isTakenOnlyWhenItIsTheOnlyOne_data();
    void sameTextFarAway_isTakenOnlyWhenItIsTheOnlyOne();
    void repeatedPassage_eachNoteFindsItsOwnFreeCopy_data();
    void repeatedPassage_eachNoteFindsItsOwnFreeCopy();
    void notesFileWithoutSha_placesByIdAlone();
    void conflict_neverOverwrites_andIsKept();
    void anotherWriterBeforeTheStore_keepsItsNotes_andTheImportsToo();
    void malformedSource_isRefused_withNothingWritten_data();
    void malformedSource_isRefused_withNothingWritten();
    void noteNotText_isRefusedNamingItsSection_data();
    void noteNotText_isRefusedNamingItsSection();
    void writeFailurePartWay_leavesTheBookUnchanged();
    void jetBook_isASource();
    void largeBooks_areReadInParts_withEveryNotePlaced();
    void wordLikeness_countsWordsInOrderWithoutCase_data();
    void wordLikeness_countsWordsInOrderWithoutCase();

private:
    // One directory for the whole run, removed with its contents when the test object goes.
    QTemporaryDir m_dir;
    // The folder of the current row, set by init(); path() means nothing before that.
    QString m_folder;
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
};

// Runs before each test function and again before each row of its table. The counter gives folders
// "1", "2" and so on, so a row never meets the old.mdb, new.mdb or backups of the row before.
// Tests that check that no backups folder exists depend on this.
void NotesPlacingTest::init()
{
    QVERIFY(m_dir.isValid());
    static int run = 0;
    m_folder = m_dir.filePath(QString::number(++run));
    QVERIFY(QDir().mkpath(m_folder));
}

// Each row gives a noted source, an edition without those notes or with notes of its own, the
// notes the edition should hold afterwards, and the counts. An unchanged body counts as placed, a
// body that is only alike as text changed. A section that already holds another note, or that an
// earlier note has taken, makes a conflict.
void NotesPlacingTest::placing_betweenTwoEditions_data()
{
    QTest::addColumn<QList<Row>>("source");
    QTest::addColumn<QList<Row>>("edition");
    QTest::addColumn<Source>("from");
    QTest::addColumn<Notes>("expected");
    QTest::addColumn<Counts>("counts");

    // Four bodies of twenty words with no word in common, so a note can only fit a section made
    // from the same seed.
    const QString a = words(1), b = words(2), c = words(3), x = words(4);
    // The line break of two characters is deliberate: the note must come through a book and a
    // notes file exactly as it was.
    const QString n = QStringLiteral("my note\r\non B");
    // Only section 2 has a note, so the counts of a row using this source add up to 1.
    const QList<Row> source = {row(1, a), row(2, b, n), row(3, c)};
    // Beyond the opening a notes file carries, so that both sources see it.
    const QString bChanged = changedWord(b, 19);

    // These cases must come out the same whichever source the notes come from, even version 1
    // without a body; cases where the sources differ follow after the loop.
    for (const Source fromFile : {Book, NotesFile, NotesFileV1}) {
        const char* from = fromFile == Book ? "book: " : fromFile == NotesFile ? "notes file: " : "notes file of version 1: ";
        // Puts the source in front of the row's name, so that a failure tells which of the three
        // it was.
        const auto name = [&](const char* what) { return QByteArray(from) + what; };
        QTest::newRow(name("unchanged")) << source << QList<Row>{row(1, a), row(2, b), row(3, c)}
                                         << fromFile << Notes{{2, n}} << Counts{1, 0, 0, 0, 0};
        // A new section and new numbers together take section 2 to 13. The old ID is not in the
        // edition at all, so the body alone has to find the place, and an unchanged body still
        // counts as placed.
        QTest::newRow(name("moved, IDs shifted"))
            << source << QList<Row>{row(11, a), row(12, x), row(13, b), row(14, c)} << fromFile
            << Notes{{13, n}} << Counts{1, 0, 0, 0, 0};
        // Nineteen of twenty words remain, 95 %, and the ID is the same; the note is placed but
        // reported as text changed.
        QTest::newRow(name("one word changed"))
            << source << QList<Row>{row(1, a), row(2, bChanged), row(3, c)} << fromFile
            << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
        // Near the start, and longer: a notes file's opening is then cut
        // at another place in the word.
        QTest::newRow(name("one word of the opening changed"))
            << source << QList<Row>{row(1, a), row(2, changedWord(b, 1)), row(3, c)} << fromFile
            << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
        // Neither the ID nor the exact body helps here: section 2 is now 103 and has a word
        // changed, so likeness alone must find it among its neighbours.
        QTest::newRow(name("one word changed, IDs shifted"))
            << source << QList<Row>{row(101, a), row(102, x), row(103, bChanged), row(104, c)}
            << fromFile << Notes{{103, n}} << Counts{0, 1, 0, 0, 0};
        // The sections left share no word with the deleted one, so the note must not slip onto a
        // neighbour; the test then looks for it in the file of notes not placed.
        QTest::newRow(name("deleted")) << source << QList<Row>{row(1, a), row(3, c)} << fromFile
                                       << Notes{} << Counts{0, 0, 0, 0, 1};
        // The same note in the section is neither a conflict nor a new placing, so repeating an
        // import does no harm.
        QTest::newRow(name("already there"))
            << source << QList<Row>{row(1, a), row(2, b, n), row(3, c)} << fromFile
            << Notes{{2, n}} << Counts{0, 0, 1, 0, 0};
        // Both bodies fit both notes, so the order of the sections has to decide: the first note
        // goes to 12 and the second to 13, not both to one section.
        QTest::newRow(name("two sections with one body"))
            << QList<Row>{row(1, a), row(2, b, QStringLiteral("first")), row(3, b, QStringLiteral("second"))}
            << QList<Row>{row(11, a), row(12, b), row(13, b)} << fromFile
            << Notes{{12, QStringLiteral("first")}, {13, QStringLiteral("second")}}
            << Counts{2, 0, 0, 0, 0};
        // Fourteen words, of which one, with its apostrophe, is corrected.
        const QString truth = QStringLiteral("What is truth? It is to carry another's burden as one's own, said he.");
        // Thirteen of fourteen words match, about 93 %, which is enough. Were words split at
        // apostrophes, there would be sixteen with fourteen matching, 87.5 %, and the note would
        // be lost; the row holds the rule that an apostrophe inside a word belongs to it.
        QTest::newRow(name("a short section, a word with an apostrophe changed"))
            << QList<Row>{row(1, a), row(2, truth, n), row(3, c)}
            << QList<Row>{row(1, a), row(2, QString(truth).replace(QStringLiteral("another's"), QStringLiteral("amended"))), row(3, c)}
            << fromFile << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
        // The book holds the body's bytes as they are, UTF-8 or not.
        const Row notUtf8{2, QByteArray("w2x0 bad \xff\xfe body ") + b.toUtf8(), 5, QStringLiteral("Part"), n};
        // Counted as placed, not as text changed: a body is compared by its bytes, so one that
        // cannot be decoded still matches itself.
        QTest::newRow(name("unchanged, a body not UTF-8"))
            << QList<Row>{row(1, a), notUtf8, row(3, c)}
            << QList<Row>{row(1, a), {2, notUtf8.body, 5, notUtf8.roman, {}}, row(3, c)} << fromFile
            << Notes{{2, n}} << Counts{1, 0, 0, 0, 0};
        // Differences of IDs that pass the range of 64 bits.
        constexpr qint64 lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
        // From the lowest ID to highest - 1 is 2^64 - 2, more than a signed 64-bit number holds.
        // Any shift worked out between old and new IDs must allow for that.
        QTest::newRow(name("IDs at both ends of the range"))
            << QList<Row>{{lowest, a, 1, {}, n}, {lowest + 1, b, 2, {}, QStringLiteral("second")}}
            << QList<Row>{{highest - 1, a, 1, {}, {}}, {highest, b, 2, {}, {}}} << fromFile
            << Notes{{highest - 1, n}, {highest, QStringLiteral("second")}} << Counts{2, 0, 0, 0, 0};
        // A single blank in the edition counts as no note, so it is replaced and reported as
        // placed, not as a conflict.
        QTest::newRow(name("a blank note is free to take"))
            << source << QList<Row>{row(1, a), row(2, b, QStringLiteral(" ")), row(3, c)} << fromFile
            << Notes{{2, n}} << Counts{1, 0, 0, 0, 0};
    }
    // A book and a notes file bring the whole body, so half of it is too
    // little like it; a notes file of version 1 brings only the opening,
    // which the first half still has.
    const QString bWords = words(2, 40);
    // The noted section has forty words here, so that half of it is still a body of twenty.
    const QList<Row> longSource = {row(1, a), row(2, bWords, n), row(3, c)};
    // Holds the single words; the two halves are cut from it below. The first half keeps ID 2, the
    // second takes 3 and moves the last section to 4.
    const QStringList halves = bWords.split(QLatin1Char(' '));
    const QList<Row> split = {row(1, a), row(2, halves.mid(0, 20).join(QLatin1Char(' '))),
                              row(3, halves.mid(20).join(QLatin1Char(' '))), row(4, c)};
    // The first half has 20 of the 40 words, a likeness of 0.5, so even the section with the right
    // ID is refused.
    QTest::newRow("book: a section split in two")
        << longSource << split << Book << Notes{} << Counts{0, 0, 0, 0, 1};
    QTest::newRow("notes file: a section split in two")
        << longSource << split << NotesFile << Notes{} << Counts{0, 0, 0, 0, 1};
    QTest::newRow("notes file of version 1: a section split in two")
        << longSource << split << NotesFileV1 << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // Two words of forty corrected near the start: alike enough as a whole,
    // too little alike at the opening alone.
    const QList<Row> corrected = {row(1, a), row(2, changedWord(changedWord(bWords, 1), 3)), row(3, c)};
    // 38 of 40 words match, 95 % of the whole body, so both sources that carry the body place the
    // note.
    for (const Source fromFile : {Book, NotesFile})
        QTest::newRow(fromFile == Book ? "book: corrected near the start" : "notes file: corrected near the start")
            << longSource << corrected << fromFile << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // The same edition with only the opening to compare: the two changed words weigh more in the
    // shorter text, and the note is kept instead of placed.
    QTest::newRow("notes file of version 1: corrected near the start")
        << longSource << corrected << NotesFileV1 << Notes{} << Counts{0, 0, 0, 0, 1};
    // The program's empty note and an empty text are no notes to carry.
    for (const Source fromFile : {Book, NotesFile}) {
        // Sections 1 and 3 hold notes in the edition. If the blank and the empty note were
        // carried, each would meet another note there and the counts would show two conflicts.
        const QByteArray from = fromFile == Book ? "book: " : "notes file: ";
        QTest::newRow(from + "the empty note is not carried")
            << QList<Row>{row(1, a, QStringLiteral(" ")), row(2, b, n), row(3, c, QStringLiteral(""))}
            << QList<Row>{row(1, a, QStringLiteral("held")), row(2, b), row(3, c, QStringLiteral("kept"))} << fromFile
            << Notes{{1, QStringLiteral("held")}, {2, n}, {3, QStringLiteral("kept")}} << Counts{1, 0, 0, 0, 0};
    }
    // Three of twenty words are changed, which leaves 85 %, below the 90 % needed, although the ID
    // is the same.
    QTest::newRow("book: rewritten beyond likeness")
        << source << QList<Row>{row(1, a), row(2, changedWord(changedWord(changedWord(b, 1), 5), 9)), row(3, c)}
        << Book << Notes{} << Counts{0, 0, 0, 0, 1};
    // Letters past ASCII fold as the Unicode tables say, in either book.
    const QString beyondAscii = QStringLiteral("Ärger über die Straße in 東京, 😀 naïve ÉTÉ ") + words(5, 12);
    // The same text with the case turned round and a comma dropped. If only ASCII letters folded,
    // four more words would differ besides the one changed below, and some 75 % would be too
    // little.
    const QString beyondAsciiFolded = QStringLiteral("ärger ÜBER die straße in 東京 😀 NAÏVE été ") + words(5, 12);
    QTest::newRow("book: text past ASCII, other case, one word changed")
        << QList<Row>{row(1, a), row(2, beyondAscii, n), row(3, c)}
        << QList<Row>{row(1, a), row(2, changedWord(beyondAsciiFolded, 14)), row(3, c)} << Book
        << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // At the edge of the likeness needed, 90 % of the words.
    const QString ten = words(6, 10);
    const QList<Row> tenSource = {row(1, a), row(2, ten, n), row(3, c)};
    // Nine of ten is exactly 0.9 and is still accepted, so the bound itself belongs to the
    // likeness that is enough.
    QTest::newRow("book: one of ten words changed")
        << tenSource << QList<Row>{row(1, a), row(2, changedWord(ten, 4)), row(3, c)} << Book
        << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // The words in common are divided by the longer count: 10 of 11, about 0.91.
    QTest::newRow("book: one word more than ten")
        << tenSource << QList<Row>{row(1, a), row(2, ten + QStringLiteral(" more")), row(3, c)} << Book
        << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // Eight of ten, the first step below the bound for bodies of this length.
    QTest::newRow("book: two of ten words changed")
        << tenSource << QList<Row>{row(1, a), row(2, changedWord(changedWord(ten, 4), 7)), row(3, c)}
        << Book << Notes{} << Counts{0, 0, 0, 0, 1};
    // 10 of 12 is about 0.83. Dividing by the shorter count would give 1.0, so this row shows that
    // added words count against the likeness.
    QTest::newRow("book: two words more than ten")
        << tenSource << QList<Row>{row(1, a), row(2, ten + QStringLiteral(" two more")), row(3, c)}
        << Book << Notes{} << Counts{0, 0, 0, 0, 1};
    // section() keeps words 0 to 8, so nine of ten remain, the same 0.9 as with a changed word.
    QTest::newRow("book: one of ten words left out")
        << tenSource << QList<Row>{row(1, a), row(2, ten.section(u' ', 0, 8)), row(3, c)} << Book
        << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // Bytes that are not UTF-8 between two words of the edition's body part
    // them, as the replacement character would: the words stay ten.
    QTest::newRow("book: an overlong letter between two words")
        << tenSource << QList<Row>{row(1, a), row(2, joinedBy(ten, 4, "\xC1\x81")), row(3, c)}
        << Book << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // The first byte announces a second that does not follow. The bracket must still be read as a
    // character of its own and part the words. The words match in full, but the bytes differ, so
    // this is text changed.
    QTest::newRow("book: a broken sequence between two words")
        << tenSource << QList<Row>{row(1, a), row(2, joinedBy(ten, 4, "\xC3(")), row(3, c)} << Book
        << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    QTest::newRow("book: a stray byte between two words")
        << tenSource << QList<Row>{row(1, a), row(2, joinedBy(ten, 4, "\x80")), row(3, c)} << Book
        << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};

    // Two sections as like the body as each other: the one nearer the
    // place expected (section 3's) is taken, whichever comes first.
    QTest::newRow("book: two as alike, the nearer after")
        << QList<Row>{row(1, a), row(2, x), row(3, b, n), row(4, c)}
        << QList<Row>{row(1, changedWord(b, 5)), row(2, x), row(3, words(7)),
                      row(4, changedWord(b, 7)), row(5, c)}
        << Book << Notes{{4, n}} << Counts{0, 1, 0, 0, 0};
    // The place expected is section 3: section 2 lies one away and section 5 two away, both with
    // 19 of 20 words. The row before has the nearer one after the place, so a search that simply
    // keeps the first or the last candidate fails one of the two.
    QTest::newRow("book: two as alike, the nearer before")
        << QList<Row>{row(1, a), row(2, x), row(3, b, n), row(4, c)}
        << QList<Row>{row(1, a),        row(2, changedWord(b, 5)), row(3, words(7)),
                      row(4, words(8)), row(5, changedWord(b, 7)), row(6, c)}
        << Book << Notes{{2, n}} << Counts{0, 1, 0, 0, 0};
    // Farther back than the near search reaches.
    QList<Row> movedBack = {row(1, changedWord(b, 5))};
    // Seeds from 102 on, so none of these sections shares a word with the noted body.
    for (int id = 2; id <= 60; ++id)
        movedBack.append(row(id, words(100 + id)));
    // The edition also has a section 41, of another text, so the ID points at a wrong place and
    // the search has to go on to the far one.
    QTest::newRow("book: one word changed, 40 sections back")
        << QList<Row>{row(41, b, n)} << movedBack << Book << Notes{{1, n}}
        << Counts{0, 1, 0, 0, 0};
    // The first note takes the free section; the second, as like it, finds
    // it taken by then.
    QTest::newRow("book: two notes for one free section")
        << QList<Row>{row(1, a), row(2, b, QStringLiteral("first")),
                      row(3, changedWord(b, 3), QStringLiteral("second"))}
        << QList<Row>{row(1, a), row(2, changedWord(b, 5)), row(3, c)} << Book
        << Notes{{2, QStringLiteral("first")}} << Counts{0, 1, 0, 1, 0};
}

// Writes both books, turns the old one into a notes file when the row asks for it, imports, and
// then checks the edition, the counts, the source and the file of kept notes, in that order.
void NotesPlacingTest::placing_betweenTwoEditions()
{
    QFETCH(QList<Row>, source);
    QFETCH(QList<Row>, edition);
    QFETCH(Source, from);
    QFETCH(Notes, expected);
    QFETCH(Counts, counts);

    testsupport::writeBook(path("old.mdb"), source);
    testsupport::writeBook(path("new.mdb"), edition);
    // Points at the old book first, from which the notes are read, and at the notes file once that
    // is written.
    QString sourcePath = path("old.mdb");
    QString error;
    if (from != Book) {
        annotations::NotesFile notes;
        QVERIFY2(annotations::readBookNotes(sourcePath, &notes, &error), qPrintable(error));
        sourcePath = path("notes.json");
        // Such a file is made from the current one by taking the body out of each entry and
        // setting the version back.
        if (from == NotesFileV1) {
            // As the program wrote it before the file carried the body.
            for (annotations::NoteEntry& entry : notes.notes)
                entry.body.reset();
            QByteArray bytes = annotations::notesFileBytes(notes);
            // Matches the text exactly as notesFileBytes spaces it. Nothing is replaced when it is
            // not found, and the file would then stay at version 2, so a change of that layout or
            // version has to be followed here.
            bytes.replace("\"version\": 2,", "\"version\": 1,");
            testsupport::writeBytes(sourcePath, bytes);
        } else {
            QVERIFY2(annotations::writeNotesExport(sourcePath, notes, &error), qPrintable(error));
        }
    }
    // Taken before the import, to show afterwards that it wrote nothing to its source.
    const QByteArray sourceBytes = testsupport::fileBytes(sourcePath);

    annotations::ImportReport report;
    QVERIFY2(importInto(sourcePath, path("new.mdb"), path("backups"), &report, &error), qPrintable(error));
    // Looks at each section of the edition, not only those expected to have a note, so a note in
    // the wrong section fails too.
    QCOMPARE(notesIn(path("new.mdb"), idsOf(edition)), expected);
    QCOMPARE(countsOf(report), counts);
    QCOMPARE(testsupport::fileBytes(sourcePath), sourceBytes); // only read

    // Every note not placed is kept, in the backups folder.
    QCOMPARE(report.missed.empty(), report.missedPath.isEmpty());
    // The missed notes include conflicts as well as notes that found no section; either way the
    // import leaves a file.
    if (!report.missed.empty()) {
        annotations::NotesFile kept;
        // The kept notes are themselves a notes file that parses, so they can be imported again.
        QVERIFY(annotations::parseNotesFile(testsupport::fileBytes(report.missedPath), &kept, &error));
        QCOMPARE(kept.notes.size(), report.missed.size());
        QCOMPARE(kept.notes[0].note, report.missed[0].note);
        QVERIFY(!kept.notes[0].reason.isEmpty());
        QVERIFY(QFileInfo(report.missedPath).fileName().startsWith(QLatin1String("not-placed-")));
        QVERIFY(testsupport::isOwnersAlone(report.missedPath));
    }
}

// One copy far away can only be the section moved; with two there is no telling which is meant,
// and the note is placed on neither.
void NotesPlacingTest::sameTextFarAway_isTakenOnlyWhenItIsTheOnlyOne_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<Notes>("expected");
    QTest::newRow("the only section of that text: moved") << 1 << Notes{{1001, QStringLiteral("n")}};
    QTest::newRow("two far away: another passage") << 2 << Notes{};
}

// The noted section 2 turns up 999 sections on. The edition's own section 2 has another text, so
// the matching ID must not win over the body.
void NotesPlacingTest::sameTextFarAway_isTakenOnlyWhenItIsTheOnlyOne()
{
    QFETCH(int, copies);
    QFETCH(Notes, expected);
    const QString b = words(2);
    testsupport::writeBook(path("old.mdb"), {row(1, words(1)), row(2, b, QStringLiteral("n"))});
    QList<Row> edition = {row(1, words(1))};
    // The seeds run from 102 to 1100, clear of seeds 1 and 2 used by the source.
    for (int id = 2; id <= 1000; ++id)
        edition.append(row(id, words(100 + id)));
    for (int k = 0; k < copies; ++k)
        edition.append(row(1001 + k, b));
    testsupport::writeBook(path("new.mdb"), edition);

    annotations::ImportReport report;
    QString error;
    QVERIFY2(importInto(path("old.mdb"), path("new.mdb"), path("backups"), &report, &error), qPrintable(error));
    // Asks for 1002 even when there is one copy; a section that does not exist simply gives no
    // entry.
    QCOMPARE(notesIn(path("new.mdb"), {1001, 1002}), expected);
}

// The same short passage stands at three places, each with a note of its own, and each note must
// reach its own copy however the IDs have moved.
void NotesPlacingTest::repeatedPassage_eachNoteFindsItsOwnFreeCopy_data()
{
    QTest::addColumn<int>("apart");      // sections between two copies of the passage
    QTest::addColumn<qint64>("renumber"); // added to each ID in the edition
    // Sections new in the edition after the first copy, the IDs after them
    // moved on.
    QTest::addColumn<int>("inserted");
    QTest::addColumn<Source>("from");
    for (const Source from : {NotesFile, Book}) {
        const QByteArray source = from == Book ? "from the book, " : "from a notes file, ";
        for (const int apart : {150, 300}) {
            const QByteArray gap = QByteArray::number(apart) + " apart";
            // Takes the edition's IDs down to 2 and up, far from the source's, which start at
            // 1000002.
            QTest::newRow(source + gap + ", IDs lower") << apart << qint64(-1000000) << 0 << from;
            QTest::newRow(source + gap + ", IDs higher") << apart << qint64(1000000) << 0 << from;
            QTest::newRow(source + gap + ", IDs kept") << apart << qint64(0) << 0 << from;
        }
        // The second copy's note is looked for where its ID was, near the
        // first copy, which the first note took: the free copy farther on
        // is its own.
        QTest::newRow(source + "101 apart, 148 sections inserted after the first")
            << 101 << qint64(0) << 148 << from;
    }
}

// Builds source and edition side by side, so the expected place of each note is known from the ID
// its section gets in the edition.
void NotesPlacingTest::repeatedPassage_eachNoteFindsItsOwnFreeCopy()
{
    QFETCH(int, apart);
    QFETCH(qint64, renumber);
    QFETCH(int, inserted);
    QFETCH(Source, from);
    // "Praise be." every `apart` sections, and a note on each copy only.
    QList<Row> source, edition;
    Notes expected;
    const qint64 first = 1000001;
    // Room for three copies, at one, two and three times `apart`, and forty ordinary sections
    // after the last. With 150 that makes 490.
    const int sections = apart * 3 + 40;
    // Raised before each row is added, so with no renumbering and nothing inserted the edition
    // gets the same IDs as the source, first + k.
    qint64 editionId = first + renumber;
    for (int k = 1; k <= sections; ++k) {
        const bool praise = k % apart == 0;
        // The other bodies use k as their seed and are all different, so they can serve as
        // landmarks around the copies.
        const QString body = praise ? QStringLiteral("Praise be.") : words(k);
        const QString note = QStringLiteral("note %1").arg(k);
        source.append(row(first + k, body, praise ? QVariant(note) : QVariant()));
        edition.append(row(++editionId, body));
        // Keyed by the ID in the edition, which already includes the shift and the sections
        // inserted so far.
        if (praise)
            expected.insert(editionId, note);
        // Only after the first copy, so that the first note keeps its place while the two later
        // ones move. The seeds from 10000 on do not meet those of k.
        if (k == apart) {
            for (int n = 0; n < inserted; ++n)
                edition.append(row(++editionId, words(10000 + n)));
        }
    }
    testsupport::writeBook(path("old.mdb"), source);
    testsupport::writeBook(path("new.mdb"), edition);
    QString sourcePath = path("old.mdb");
    QString error;
    if (from == NotesFile) {
        annotations::NotesFile notes;
        QVERIFY2(annotations::readBookNotes(sourcePath, &notes, &error), qPrintable(error));
        sourcePath = path("notes.json");
        QVERIFY2(annotations::writeNotesExport(sourcePath, notes, &error), qPrintable(error));
    }
    annotations::ImportReport report;
    QVERIFY2(importInto(sourcePath, path("new.mdb"), path("backups"), &report, &error), qPrintable(error));
    QCOMPARE(notesIn(path("new.mdb"), idsOf(edition)), expected);
    // All three count as placed: the text is unchanged, and no copy may be given out twice or left
    // over.
    QCOMPARE(countsOf(report), (Counts{int(expected.size()), 0, 0, 0, 0}));
}

// A file written by hand has neither checksum nor body, so there is no text to compare and the ID
// decides. Section 2 gets its note; the book has no section 9, so that note is not placed, without
// holding up the other.
void NotesPlacingTest::notesFileWithoutSha_placesByIdAlone()
{
    testsupport::writeBook(path("book.mdb"), {row(1, words(1)), row(2, words(2))});
    testsupport::writeBytes(path("by-hand.json"),
                            R"({"format": "velmarin-notes", "version": 1, "notes": [)"
                            R"({"id": "2", "note": "by hand"}, {"id": "9", "note": "nowhere"}]})");
    annotations::ImportReport report;
    QString error;
    QVERIFY2(importInto(path("by-hand.json"), path("book.mdb"), path("backups"), &report, &error), qPrintable(error));
    QCOMPARE(notesIn(path("book.mdb"), {1, 2}), (Notes{{2, QStringLiteral("by hand")}}));
    QCOMPARE(countsOf(report), (Counts{1, 0, 0, 0, 1}));
}

// The note already in the book stays, the incoming one goes to the kept notes with the reason for
// a conflict, and the second note is still placed: one conflict does not stop the import.
void NotesPlacingTest::conflict_neverOverwrites_andIsKept()
{
    const QString a = words(1), b = words(2);
    testsupport::writeBook(path("old.mdb"), {row(1, a, QStringLiteral("mine")), row(2, b, QStringLiteral("also"))});
    testsupport::writeBook(path("new.mdb"), {row(1, a, QStringLiteral("theirs")), row(2, b)});

    annotations::ImportReport report;
    QString error;
    QVERIFY2(importInto(path("old.mdb"), path("new.mdb"), path("backups"), &report, &error), qPrintable(error));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 1).toString(), QStringLiteral("theirs"));
    QCOMPARE(testsupport::storedNote(path("new.mdb"), 2).toString(), QStringLiteral("also"));
    QCOMPARE(countsOf(report), (Counts{1, 0, 0, 1, 0}));
    QCOMPARE(report.missed.size(), std::size_t(1));
    QCOMPARE(report.missed[0].note, QStringLiteral("mine"));
    QCOMPARE(report.missed[0].reason, annotations::missedReason(true));
}

// Another import (or the reader in a window) stores notes after this
// import read the book and before it stores: its notes stay, the same note
// counts as already there, and this import's other note is kept in the
// file of notes not placed.
void NotesPlacingTest::anotherWriterBeforeTheStore_keepsItsNotes_andTheImportsToo()
{
    const QString a = words(1), b = words(2), c = words(3);
    testsupport::writeBook(path("old.mdb"), {row(1, a, QStringLiteral("mine")),
                                             row(2, b, QStringLiteral("same")),
                                             row(3, c, QStringLiteral("only mine"))});
    testsupport::writeBook(path("new.mdb"), {row(1, a), row(2, b), row(3, c)});

    // Opened here and not through importInto(), because the store step has to be wrapped.
    platform::BookFile target;
    QVERIFY(target.open(path("new.mdb"), true, nullptr));
    const annotations::StoreNotes store = annotations::storeInto(target);
    annotations::ImportReport report;
    QString error;
    // The import calls the given function once it has chosen the places. The function first writes
    // to the same file as another program would and then passes its arguments to the real store,
    // so the places chosen are out of date by then.
    QVERIFY2(annotations::importNotes(
                 path("old.mdb"), target, path("backups"),
                 [&](const std::vector<platform::NoteChange>& notes,
                     std::vector<platform::NoteChange>* heldOther, QString* why) {
                     // Goes by the file's path, not through `target`. The WHERE keeps section 3
                     // out; without it the CASE would give null for that section.
                     testsupport::execSql(path("new.mdb"),
                                          QStringLiteral("UPDATE tblMain SET note = CASE ID "
                                                         "WHEN 1 THEN 'theirs' WHEN 2 THEN 'same' "
                                                         "END WHERE ID IN (1, 2)"));
                     return store(notes, heldOther, why);
                 },
                 &report, &error),
             qPrintable(error));

    QCOMPARE(notesIn(path("new.mdb"), {1, 2, 3}),
             (Notes{{1, QStringLiteral("theirs")}, {2, QStringLiteral("same")}, {3, QStringLiteral("only mine")}}));
    // When the import chose its places, all three sections were free. The store finds 'theirs' in
    // section 1 and 'same' in section 2, and the report has to follow what was found then: one
    // placed, one already there, one conflict.
    QCOMPARE(countsOf(report), (Counts{1, 0, 1, 1, 0}));
    QCOMPARE(report.missed.size(), std::size_t(1));
    QCOMPARE(report.missed[0].note, QStringLiteral("mine"));
    QCOMPARE(report.missed[0].reason, annotations::missedReason(true));
    annotations::IncomingNotes kept;
    // Read back the way an import reads its source, so the kept note can be brought in again.
    QVERIFY2(annotations::readIncomingNotes(report.missedPath, &kept, &error), qPrintable(error));
    QCOMPARE(kept.notes.size(), std::size_t(1));
    QCOMPARE(kept.notes[0].entry.note, QStringLiteral("mine"));
}

// `named` is the part of the error message that tells the reader what is wrong.
void NotesPlacingTest::malformedSource_isRefused_withNothingWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");
    QTest::newRow("malformed JSON") << QByteArray("{\"format\": \"velmarin-notes\", ") << "malformed";
    // The index counts from 0, so this is the second entry. The first one is sound and would fit
    // section 1, yet the file is refused as a whole.
    QTest::newRow("an entry without a note")
        << QByteArray(R"({"format": "velmarin-notes", "version": 1, "notes": [{"id": "1", "note": "ok"}, {"id": "2"}]})")
        << "\"notes\"[1]";
    QTest::newRow("an empty file") << QByteArray() << "malformed";
}

void NotesPlacingTest::malformedSource_isRefused_withNothingWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    testsupport::writeBook(path("book.mdb"), {row(1, words(1)), row(2, words(2))});
    testsupport::writeBytes(path("in.json"), bytes);
    // The whole file is compared, so even a write that leaves the notes the same would show.
    const QByteArray before = testsupport::fileBytes(path("book.mdb"));

    annotations::ImportReport report;
    QString error;
    QVERIFY(!importInto(path("in.json"), path("book.mdb"), path("backups"), &report, &error));
    QVERIFY2(error.contains(named) && error.contains(QLatin1String("in.json")), qPrintable(error));
    QCOMPARE(testsupport::fileBytes(path("book.mdb")), before);
    // The refusal comes before a backup is made; not even the folder may be there.
    QVERIFY(!QFileInfo::exists(path("backups")));
}

// The same bytes are stored once as text and once as a BLOB, and each is tried both ways. In
// SQLite the cast changes the type and leaves the bytes, so the two messages depend on the type
// stored.
void NotesPlacingTest::noteNotText_isRefusedNamingItsSection_data()
{
    QTest::addColumn<QString>("stored"); // SQL for the note of section 2
    QTest::addColumn<bool>("exported");  // else imported from the book
    QTest::addColumn<QString>("named");
    QTest::newRow("bytes not UTF-8, imported")
        << QStringLiteral("CAST(X'6261642000FF6E6F7465' AS TEXT)") << false << "text whose bytes are not UTF-8";
    QTest::newRow("a BLOB, imported") << QStringLiteral("X'6261642000FF6E6F7465'") << false << "a BLOB, not text";
    QTest::newRow("bytes not UTF-8, exported")
        << QStringLiteral("CAST(X'6261642000FF6E6F7465' AS TEXT)") << true << "text whose bytes are not UTF-8";
    QTest::newRow("a BLOB, exported") << QStringLiteral("X'6261642000FF6E6F7465'") << true << "a BLOB, not text";
}

void NotesPlacingTest::noteNotText_isRefusedNamingItsSection()
{
    QFETCH(QString, stored);
    QFETCH(bool, exported);
    QFETCH(QString, named);
    testsupport::writeBook(path("old.mdb"), {row(1, words(1), QStringLiteral("fine")), row(2, words(2), QStringLiteral("x"))});
    // The book is written with an ordinary note first and the value then set by SQL, so it is
    // stored with exactly the type the row names.
    testsupport::execSql(path("old.mdb"), QStringLiteral("UPDATE tblMain SET note = %1 WHERE ID = 2").arg(stored));
    testsupport::writeBook(path("new.mdb"), {row(1, words(1)), row(2, words(2))});
    const QByteArray before = testsupport::fileBytes(path("new.mdb"));

    QString error;
    if (exported) {
        annotations::NotesFile notes;
        // Reading the notes for an export must fail by itself, before there is any file to write.
        QVERIFY(!annotations::readBookNotes(path("old.mdb"), &notes, &error));
    } else {
        annotations::ImportReport report;
        QVERIFY(!importInto(path("old.mdb"), path("new.mdb"), path("backups"), &report, &error));
    }
    // The message has to lead the reader to the note: file, section, part and page, the page being
    // 3 + 2.
    QVERIFY2(error.contains(QLatin1String("old.mdb: the note of section 2 (Part, page 5,")) &&
                 error.contains(QStringLiteral(" is %1, which a notes file").arg(named)),
             qPrintable(error));
    QCOMPARE(testsupport::fileBytes(path("new.mdb")), before);
    QVERIFY(!QFileInfo::exists(path("backups")));
}

// Either all notes of an import are stored or none. The trigger stands for a failure in the middle
// of storing.
void NotesPlacingTest::writeFailurePartWay_leavesTheBookUnchanged()
{
    const QList<Row> rows = {row(1, words(1), QStringLiteral("one")), row(2, words(2), QStringLiteral("two")),
                             row(3, words(3), QStringLiteral("three"))};
    testsupport::writeBook(path("old.mdb"), rows);
    testsupport::writeBook(path("new.mdb"), {row(1, words(1)), row(2, words(2)), row(3, words(3))});
    // The second write fails, as on a full disk: the first must not stay.
    testsupport::execSql(path("new.mdb"),
                         QStringLiteral("CREATE TRIGGER full BEFORE UPDATE ON tblMain WHEN NEW.ID = 2 "
                                        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));

    annotations::ImportReport report;
    QString error;
    QVERIFY(!importInto(path("old.mdb"), path("new.mdb"), path("backups"), &report, &error));
    // The reader must be told that the book did not change, besides the reason.
    QVERIFY2(error.contains(QLatin1String("as it was")), qPrintable(error));
    QCOMPARE(notesIn(path("new.mdb"), {1, 2, 3}), Notes{});
}

// Reads a Jet file directly as the source and checks that it is left as it was.
void NotesPlacingTest::jetBook_isASource()
{
    // The Jet fixture's sections, brought over as an SQLite book without its
    // notes: every note of the Jet file finds its section again.
    annotations::IncomingNotes jet;
    QString error;
    const QString jetPath = QStringLiteral(VELMARIN_JET_FIXTURES "/morvak-jet4.mdb");
    QVERIFY2(annotations::readIncomingNotes(jetPath, &jet, &error), qPrintable(error));
    QVERIFY(jet.fromBook);
    // Without this, a fixture read as having no notes would pass all the checks below.
    QVERIFY(!jet.notes.empty());
    QList<Row> edition;
    // Only the noted sections go into the edition, each 1000 higher. A note that came without a
    // body gets an empty section, which is why some may end as not placed.
    for (const annotations::IncomingNote& note : jet.notes)
        edition.append(row(note.entry.id + 1000, QString::fromUtf8(note.body.value_or(QByteArray()))));
    testsupport::writeBook(path("new.mdb"), edition);
    const QByteArray jetBytes = testsupport::fileBytes(jetPath);

    annotations::ImportReport report;
    QVERIFY2(importInto(jetPath, path("new.mdb"), path("backups"), &report, &error), qPrintable(error));
    // Leaves no room for conflicts or notes already there, as the edition starts without any.
    QCOMPARE(report.placed + report.textChanged, int(jet.notes.size()) - report.notPlaced);
    for (const annotations::IncomingNote& note : jet.notes) {
        // A note without a body has nothing to be found by, so only those with one are held to
        // their section.
        if (note.body)
            QCOMPARE(testsupport::storedNote(path("new.mdb"), note.entry.id + 1000).toString(),
                     note.entry.note);
    }
    QCOMPARE(testsupport::fileBytes(jetPath), jetBytes);
}

void NotesPlacingTest::largeBooks_areReadInParts_withEveryNotePlaced()
{
    // Books large enough to be read on several connections at once: notes
    // at the ends and near where the parts meet, bodies with and without
    // letters outside ASCII, edited and renumbered in the edition.
    QList<Row> source, edition;
    Notes expected;
    const int count = 9000;
    // A thousand characters for each section, which takes 9000 sections to over 9 million bytes of
    // text.
    const QString filler = QStringLiteral(" and so on").repeated(100);
    for (int id = 1; id <= count; ++id) {
        // Each seventh body has letters outside ASCII, so both kinds lie side by side throughout
        // the book.
        const QString body = words(id) + (id % 7 == 0 ? QStringLiteral(" Été déjà") : QString()) + filler;
        // Twenty sections at multiples of 450 and four at 1, 2251, 4501 and 6751, twenty-four in
        // all. The pairs 2250 and 2251, 4500 and 4501, 6750 and 6751 put notes on both sides of
        // each quarter of the book.
        const bool noted = id == 1 || id == count || id % 450 == 0 || id % 2250 == 1;
        const QString note = QStringLiteral("note %1").arg(id);
        source.append(row(id, body, noted ? QVariant(note) : QVariant()));
        // Ten sections, 900 to 9000, have a word changed. Each is a multiple of 450 too, so each
        // of them has a note.
        edition.append(row(id + 50000, id % 900 == 0 ? changedWord(body, 3) : body));
        if (noted)
            expected.insert(id + 50000, note);
    }
    testsupport::writeBook(path("old.mdb"), source);
    testsupport::writeBook(path("new.mdb"), edition);
    // Guards the premise: if the text were made shorter, the test should fail here and not quietly
    // read a small book. The shift binds before the comparison, so the bound is 8 MiB.
    QVERIFY(QFileInfo(path("new.mdb")).size() > 8 << 20);

    // Every section read once, each part in order and below the next.
    platform::BookFile book;
    QVERIFY(book.open(path("new.mdb"), false, nullptr));
    std::vector<std::vector<qint64>> parts;
    QString error;
    // The first function learns the number of parts and makes a list for each before any row
    // comes. The second appends to the list of its own part, so no two parts touch the same list.
    QVERIFY2(book.scanInParts(
                 platform::BookFile::Rows::Bodies, [&](std::size_t n) { parts.assign(n, {}); },
                 [&](std::size_t part, const platform::BookRow& r) { parts[part].push_back(r.id); },
                 &error),
             qPrintable(error));
    // Joined in the order of the parts. Equal to the IDs written, this shows at once that no
    // section is missing, doubled or out of order.
    QList<qint64> read;
    for (const std::vector<qint64>& part : parts)
        read.append(QList<qint64>(part.begin(), part.end()));
    QCOMPARE(read, idsOf(edition));

    // Bodies looked up in parts: each given at its place in the list asked
    // for, nothing for an ID the book does not hold.
    std::vector<qint64> asked;
    // Takes the rows at 0, 3, 6 and so on, so entry k of the list belongs to row 3k of the
    // edition.
    for (int i = 0; i < count; i += 3)
        asked.push_back(edition[i].id);
    // One past the last ID, 59001, which the book does not hold; it is last in the list, so the
    // checks below can set it apart.
    asked.push_back(edition.back().id + 1);
    // Sized beforehand, so each answer goes to its own place in whatever order the answers come,
    // and the vector never grows meanwhile.
    std::vector<std::optional<QByteArray>> bodies(asked.size());
    // The body comes as a view that owns nothing, so it is copied to be compared after the call.
    QVERIFY(book.bodiesInParts(asked, [&](std::size_t k, std::optional<std::string_view> body) {
        bodies[k] = body ? std::optional(QByteArray(body->data(), qsizetype(body->size()))) : std::nullopt;
    }));
    // Stops one short of the end, leaving out the ID that does not exist.
    for (std::size_t k = 0; k + 1 < asked.size(); ++k)
        QCOMPARE(bodies[k], std::optional(edition[int(k) * 3].body.toString().toUtf8()));
    QVERIFY(!bodies.back());

    annotations::ImportReport report;
    QVERIFY2(importInto(path("old.mdb"), path("new.mdb"), path("backups"), &report, &error),
             qPrintable(error));
    QCOMPARE(notesIn(path("new.mdb"), expected.keys()), expected);
    // No noted section may be lost between the parts: all twenty-four are placed, with or without
    // a changed text.
    QCOMPARE(report.placed + report.textChanged, int(expected.size()));
    QCOMPARE(report.textChanged, count / 900); // every tenth noted section is edited
}

// The likeness is the number of words the two texts have in common in the same order, divided by
// the word count of the longer one.
void NotesPlacingTest::wordLikeness_countsWordsInOrderWithoutCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("likeness");
    QTest::newRow("same words, other case and blanks") << "The Light, the WAY." << "the light  the way" << 1.0;
    QTest::newRow("one of ten changed") << "a b c d e f g h i j" << "a b c d X f g h i j" << 0.9;
    // Reversed, the two share all four words, but no two of them in the same order, so one of four
    // counts.
    QTest::newRow("order counts") << "a b c d" << "d c b a" << 0.25;
    // Four words in common out of the longer five.
    QTest::newRow("one word more") << "a b c d" << "a b c d e" << 0.8;
    QTest::newRow("accents fold") << "Émile ÉTÉ" << "émile été" << 1.0;
    // One word of the reader's, as a corrected edition changes it.
    QTest::newRow("a word with an apostrophe changed")
        << "to carry another's burden as one’s own" << "to carry amended burden as one’s own" << 6.0 / 7.0;
    // The straight and the curly apostrophe are one and the same inside a word, while quotation
    // marks around a word are dropped.
    QTest::newRow("apostrophes, either kind") << "one's 'quoted' own" << "one’s quoted own" << 1.0;
    QTest::newRow("an apostrophe at a word's end") << "the saints' rest" << "the saints rest" << 1.0;
    // The number 19 is one word and does not half match 1, so three of four words agree.
    QTest::newRow("digits are letters") << "verse 19 and 10"
                                        << "verse 1 and 10" << 0.75;
}

void NotesPlacingTest::wordLikeness_countsWordsInOrderWithoutCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, likeness);
    // For doubles QCOMPARE allows a tiny relative difference, so a fraction such as 6/7 need not
    // agree to the last bit.
    QCOMPARE(annotations::wordLikeness(a, b), likeness);
}

// Makes a main() with a core application and no window system, so the tests run without a display.
// The moc file is included after it because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(NotesPlacingTest)
#include "notesplacing_test.moc"
