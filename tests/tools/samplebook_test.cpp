// SPDX-License-Identifier: GPL-3.0-or-later
// The sample book the build writes, read back from the file, and the
// generator's command line, determinism and scaling.

#include "reading/sectiontitles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

// initTestCase() loads the sample book once into m_sections, and the checks on its pages, titles,
// bodies and notes read that shared list without changing it. Rows come through query(), which
// opens the file with plain SQLite on each call, and readSections() turns them into StoredSection
// values. The generator checks leave the list alone: they run the program in a temporary folder of
// their own and look at exit codes, files and rows. QtTest skips the other tests when
// initTestCase() fails, so they may count on a list that is not empty.
struct StoredSection {
    qint64 id = 0;
    QVariant body;
    QVariant note;
    QVariant page;
    QVariant roman;
};

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// SQLite numbers result columns from 0.
QVariant column(sqlite3_stmt* statement, int index)
{
    // This asks for the type of the stored value, not the declared type of the column, so a page
    // stored as text would come back as a string and be noticed.
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_NULL: return {};
    // The qint64 gives the variant the type LongLong, which the page check compares against.
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(statement, index));
    default:
        // The explicit length keeps text beyond an embedded zero character.
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
            sqlite3_column_bytes(statement, index));
    }
}

// Runs `sql` on the book at `path`, opened read-only, and returns its rows.
QList<QVariantList> query(const QString& path, const char* sql)
{
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                       SQLITE_OPEN_READONLY, nullptr);
    // Owned before the result is checked, because SQLite usually hands out a handle even when
    // opening fails, and that handle carries the message and must be closed.
    std::unique_ptr<sqlite3, CloseDatabase> db(handle);
    if (opened != SQLITE_OK)
        qFatal("cannot open %s: %s", qPrintable(path), sqlite3_errmsg(handle));
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &prepared, nullptr) != SQLITE_OK)
        qFatal("cannot run %s: %s", sql, sqlite3_errmsg(db.get()));
    // Declared after db and so destroyed before it: sqlite3_close() refuses a connection that
    // still has an unfinalized statement.
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(prepared);

    QList<QVariantList> rows;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i)
            row.append(column(statement.get(), i));
        rows.append(row);
    }
    return rows;
}

QList<StoredSection> readSections(const QString& path)
{
    QList<StoredSection> sections;
    // The order of these columns fixes the indexes used below, which in turn follow the member
    // order of StoredSection.
    const auto rows = query(path, "SELECT ID, body, note, page, roman FROM tblMain ORDER BY ID");
    for (const QVariantList& row : rows)
        sections.append({row[0].toLongLong(), row[1], row[2], row[3], row[4]});
    return sections;
}

// Takes NULL and an empty string alike as having no title; the test of the titles asks for both
// kinds in the book.
bool isFrontMatter(const StoredSection& section)
{
    return section.roman.isNull() || section.roman.toString().isEmpty();
}

QStringList sectionTitles()
{
    QStringList titles;
    // A string view need not end in a zero, so its length is passed along.
    for (const std::u16string_view title : reading::SectionTitleTexts)
        titles.append(QString::fromUtf16(title.data(), qsizetype(title.size())));
    return titles;
}

// Runs the generator in `folder`; returns its exit code, -1 when it crashed
// or did not finish.
int runGenerator(const QStringList& arguments, const QString& folder)
{
    QProcess generator;
    generator.setWorkingDirectory(folder);
    generator.start(QStringLiteral(VELMARIN_MAKEBOOK_PATH), arguments);
    // False also when the program could not be started or is still running after 120000 ms, two
    // minutes. The -1 matches none of the exit codes the tests expect (0, 1 and 2).
    if (!generator.waitForFinished(120000) || generator.exitStatus() != QProcess::NormalExit)
        return -1;
    return generator.exitCode();
}

// An unreadable file gives the same empty result as an empty one, so a caller comparing two files
// must first check that one of them has content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data fills a table
// first, and its namesake then runs once for each row.
class SampleBookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void schema_isTheOneBookTable();
    void sections_areAboutFifteenHundredWithTextInIdOrder();
    void notes_areAllNull();

    void pages_runFrom3To269NeverDecreasing();
    void pages_leaveGapsWhereNoSectionStarts();

    void romans_frontMatterThenTheFifteenTitlesInOrder();
    void titles_canBeQuotedInACriterion();

    void bodies_holdTenSectionsBeyondTheDisplayLimit();
    void bodies_breakLinesOnlyWithCrLf();
    void themeWords_appearInEveryPlacing_data();
    void themeWords_appearInEveryPlacing();
    void specialCharacters_appear_data();
    void specialCharacters_appear();

    void generator_writesTheSameBytesEveryRun();
    void generator_scaleRepeatsTheBookWithRisingIds();
    void generator_badCommandLine_writesNothing_data();
    void generator_badCommandLine_writesNothing();

private:
    // In ID order as readSections() returns it.
    QList<StoredSection> m_sections;
};

void SampleBookTest::initTestCase()
{
    // Sends the standard locations to test folders, away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QFile::exists(QStringLiteral(VELMARIN_SAMPLE_BOOK_PATH)), VELMARIN_SAMPLE_BOOK_PATH);
    m_sections = readSections(QStringLiteral(VELMARIN_SAMPLE_BOOK_PATH));
    QVERIFY(!m_sections.isEmpty());
}

void SampleBookTest::schema_isTheOneBookTable()
{
    const auto objects = query(QStringLiteral(VELMARIN_SAMPLE_BOOK_PATH),
                               "SELECT type, name, sql FROM sqlite_master");
    // sqlite_master also lists indexes, views and triggers, so a single row rules those out as
    // well.
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects[0][0].toString(), QStringLiteral("table"));
    QCOMPARE(objects[0][1].toString(), QStringLiteral("tblMain"));
    // SQLite keeps the text of the CREATE TABLE statement, so spacing and column order count in
    // this comparison.
    QCOMPARE(objects[0][2].toString(),
             QStringLiteral("CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, "
                            "page INTEGER, roman TEXT)"));
}

void SampleBookTest::sections_areAboutFifteenHundredWithTextInIdOrder()
{
    QVERIFY2(m_sections.size() >= 1400 && m_sections.size() <= 1600,
             qPrintable(QString::number(m_sections.size())));
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        // The rows are sorted by ID, so this shows that IDs run from 1 with no gap.
        QCOMPARE(m_sections[i].id, i + 1);
        QVERIFY2(!m_sections[i].body.toString().trimmed().isEmpty(),
                 qPrintable(QString::number(m_sections[i].id)));
    }
}

void SampleBookTest::notes_areAllNull()
{
    for (const StoredSection& section : std::as_const(m_sections))
        QVERIFY2(section.note.isNull(), qPrintable(QString::number(section.id)));
}

void SampleBookTest::pages_runFrom3To269NeverDecreasing()
{
    QCOMPARE(m_sections.first().page.toLongLong(), 3);
    QCOMPARE(m_sections.last().page.toLongLong(), 269);
    qint64 previous = 3;
    for (const StoredSection& section : std::as_const(m_sections)) {
        // Checked before the conversion, since toLongLong() would turn a NULL page into 0 and
        // accept digits stored as text.
        QCOMPARE(section.page.typeId(), QMetaType::LongLong);
        const qint64 page = section.page.toLongLong();
        // Equal pages are allowed, as several sections may start on one page.
        QVERIFY2(page >= previous && page <= 269, qPrintable(QString::number(section.id)));
        previous = page;
    }
}

void SampleBookTest::pages_leaveGapsWhereNoSectionStarts()
{
    QSet<qint64> starts;
    for (const StoredSection& section : std::as_const(m_sections))
        starts.insert(section.page.toLongLong());

    // Lengths of the runs of pages on which no section begins; the book
    // ends on page 269, so every run lies inside the book.
    QList<int> gaps;
    // If sections start on pages 3, 4 and 8, pages 5 to 7 raise the run to 3, and page 8 appends
    // it and starts afresh at 0.
    int run = 0;
    for (qint64 page = 3; page <= 269; ++page) {
        if (!starts.contains(page)) {
            ++run;
        } else if (run > 0) {
            gaps.append(run);
            run = 0;
        }
    }
    QCOMPARE(run, 0);
    // Both kinds must occur: a gap of 11 pages or more, and a short one of 1 to 3.
    QVERIFY(std::ranges::any_of(gaps, [](int gap) { return gap > 10; }));
    QVERIFY(std::ranges::any_of(gaps, [](int gap) { return gap >= 1 && gap <= 3; }));
}

void SampleBookTest::romans_frontMatterThenTheFifteenTitlesInOrder()
{
    qsizetype first = 0;
    // Stops at the first section with a title, so `first` is also the number of front matter
    // sections.
    while (first < m_sections.size() && isFrontMatter(m_sections[first]))
        ++first;
    const auto frontMatter = m_sections.mid(0, first);
    QVERIFY(std::ranges::any_of(frontMatter, [](const auto& s) { return s.roman.isNull(); }));
    QVERIFY(std::ranges::any_of(frontMatter, [](const auto& s) { return !s.roman.isNull(); }));

    QStringList partsInBookOrder;
    for (qsizetype i = first; i < m_sections.size(); ++i) {
        QVERIFY2(!isFrontMatter(m_sections[i]), qPrintable(QString::number(m_sections[i].id)));
        const QString roman = m_sections[i].roman.toString();
        // Only a change of title adds an entry, so a title that returned later would be listed
        // twice: A, A, B, A gives A, B, A and fails the comparison.
        if (partsInBookOrder.isEmpty() || partsInBookOrder.last() != roman)
            partsInBookOrder.append(roman);
    }
    QCOMPARE(partsInBookOrder, sectionTitles());
}

void SampleBookTest::titles_canBeQuotedInACriterion()
{
    const QStringList titles = sectionTitles();
    for (const QString& title : titles) {
        // An apostrophe would end a text quoted in single quotes.
        QVERIFY2(!title.contains(u'\''), qPrintable(title));
        QCOMPARE(title.trimmed(), title);
        QVERIFY2(std::ranges::all_of(title, [](QChar c) { return c.unicode() < 128; }),
                 qPrintable(title));
    }
    // The set drops repeats, so this counts different titles.
    QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 15);
}

void SampleBookTest::bodies_holdTenSectionsBeyondTheDisplayLimit()
{
    qsizetype longest = 0;
    // Slides over each run of ten neighbouring sections; with 1500 sections the last one starts at
    // index 1490. With fewer than ten the loop never runs, `longest` stays 0 and the check fails.
    for (qsizetype first = 0; first + 10 <= m_sections.size(); ++first) {
        qsizetype length = 0;
        // size() counts UTF-16 units, not bytes.
        for (qsizetype i = first; i < first + 10; ++i)
            length += m_sections[i].body.toString().size();
        longest = std::max(longest, length);
    }
    QVERIFY2(longest > 31500, qPrintable(QString::number(longest)));
}

void SampleBookTest::bodies_breakLinesOnlyWithCrLf()
{
    // Finds a CR with no LF after it, or an LF with no CR before it: "a\r\nb" passes, while "a\nb"
    // and "a\rb" are caught.
    static const QRegularExpression loneBreak(QStringLiteral("\r(?!\n)|(?<!\r)\n"));
    bool anyBreak = false;
    for (const StoredSection& section : std::as_const(m_sections)) {
        const QString body = section.body.toString();
        QVERIFY2(!loneBreak.match(body).hasMatch(), qPrintable(QString::number(section.id)));
        anyBreak = anyBreak || body.contains(QStringLiteral("\r\n"));
    }
    // Without this, a book with no line breaks at all would pass.
    QVERIFY(anyBreak);
}

void SampleBookTest::themeWords_appearInEveryPlacing_data()
{
    QTest::addColumn<QString>("pattern");
    // "word" stands for the word in lower case, "Word" for it capitalised.
    const QList<std::pair<const char*, QString>> placings = {
        {"between blanks", QStringLiteral(" word ")},
        {"capitalised at a sentence start", QStringLiteral("(?:^|[.!?] |\"|\r\n)Word\\b")},
        {"before punctuation", QStringLiteral("\\bword[.,;:!?]")},
        {"next to a line break", QStringLiteral("\\bword\r\n|\r\nword\\b|\r\nWord\\b")},
    };
    for (const char* word : {"grace", "mercy", "light", "unity", "fasting"}) {
        const QString lower = QString::fromLatin1(word);
        const QString capital = lower.left(1).toUpper() + lower.mid(1);
        for (const auto& [placing, pattern] : placings)
            QTest::addRow("%s %s", word, placing) << QString(pattern)
                                                         .replace(QStringLiteral("word"), lower)
                                                         .replace(QStringLiteral("Word"), capital);
    }
}

void SampleBookTest::themeWords_appearInEveryPlacing()
{
    QFETCH(QString, pattern);
    // No options are set, so case counts and ^ matches only at the start of a body; that is why
    // the pattern for sentence starts names the line break separately.
    const QRegularExpression expression(pattern);
    QVERIFY(expression.isValid());
    // One matching section anywhere in the book is enough.
    QVERIFY(std::ranges::any_of(m_sections, [&](const StoredSection& section) {
        return expression.match(section.body.toString()).hasMatch();
    }));
}

void SampleBookTest::specialCharacters_appear_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << QStringLiteral("'");
    QTest::newRow("double quote") << QStringLiteral("\"");
    QTest::newRow("asterisk") << QStringLiteral("*");
    QTest::newRow("per cent") << QStringLiteral("%");
    QTest::newRow("e acute") << QStringLiteral("é");
    QTest::newRow("u diaeresis") << QStringLiteral("ü");
    QTest::newRow("n tilde") << QStringLiteral("ñ");
}

void SampleBookTest::specialCharacters_appear()
{
    QFETCH(QString, text);
    QVERIFY(std::ranges::any_of(m_sections, [&](const StoredSection& section) {
        // contains() compares characters as they are stored, without normalising, so an accented
        // letter must be in the same form as in the table.
        return section.body.toString().contains(text);
    }));
}

void SampleBookTest::generator_writesTheSameBytesEveryRun()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(runGenerator({QStringLiteral("first.mdb")}, folder.path()), 0);
    // A different name from the first run, so the comparison also shows that the output name does
    // not get into the bytes.
    QCOMPARE(runGenerator({QStringLiteral("second.mdb")}, folder.path()), 0);

    const QByteArray first = fileBytes(folder.filePath(QStringLiteral("first.mdb")));
    QVERIFY(!first.isEmpty());
    QVERIFY(first == fileBytes(folder.filePath(QStringLiteral("second.mdb"))));
    // The temporary file each run wrote first has been renamed away.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("first.mdb"), QStringLiteral("second.mdb")}));
}

void SampleBookTest::generator_scaleRepeatsTheBookWithRisingIds()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(runGenerator({QStringLiteral("once.mdb")}, folder.path()), 0);
    QCOMPARE(
        runGenerator({QStringLiteral("--scale"), QStringLiteral("3"), QStringLiteral("thrice.mdb")},
                     folder.path()),
        0);
    const auto once = readSections(folder.filePath(QStringLiteral("once.mdb")));
    const auto thrice = readSections(folder.filePath(QStringLiteral("thrice.mdb")));

    // Comes before the loop for a reason: if `once` were empty, `thrice` would have to be empty
    // too, and the remainder below is never taken by zero.
    QCOMPARE(thrice.size(), 3 * once.size());
    for (qsizetype i = 0; i < thrice.size(); ++i) {
        // With 1500 sections in `once`, index 1500 is compared with section 0 again, while its ID
        // must go on to 1501.
        const StoredSection& original = once[i % once.size()];
        QCOMPARE(thrice[i].id, i + 1);
        QCOMPARE(thrice[i].body, original.body);
        // Pages are not shifted from one copy to the next, only the IDs rise.
        QCOMPARE(thrice[i].page, original.page);
        QCOMPARE(thrice[i].roman, original.roman);
        QVERIFY(thrice[i].note.isNull());
    }
}

void SampleBookTest::generator_badCommandLine_writesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Code 2 is expected where the arguments themselves are wrong, and 1 in the last row, where
    // they are well formed but the folder is not there.
    QTest::newRow("no output path") << QStringList{} << 2;
    QTest::newRow("scale without a number") << QStringList{"--scale", "book.mdb"} << 2;
    QTest::newRow("scale of zero") << QStringList{"--scale", "0", "book.mdb"} << 2;
    QTest::newRow("scale not a number") << QStringList{"--scale", "two", "book.mdb"} << 2;
    QTest::newRow("unknown option") << QStringList{"--size", "2", "book.mdb"} << 2;
    QTest::newRow("two output paths") << QStringList{"book.mdb", "other.mdb"} << 2;
    QTest::newRow("missing folder") << QStringList{"missing/book.mdb"} << 1;
}

void SampleBookTest::generator_badCommandLine_writesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(runGenerator(arguments, folder.path()), exitCode);
    // The folder was new and empty, so this also fails if the generator creates the missing folder
    // by itself.
    QVERIFY(QDir(folder.path()).isEmpty());
}

// Starts without a GUI application, so no display is needed. The .moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SampleBookTest)
#include "samplebook_test.moc"
