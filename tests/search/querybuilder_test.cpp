// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/querybuilder.h"

#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"
#include "tests/support/bookfixture.h"

#include <QTemporaryDir>
#include <QTest>

using platform::BodyQuery;
using Join = BodyQuery::Join;

// The data columns below hold these two types, and the macro makes them known to the meta-type
// system that QTest::addColumn and QFETCH go through. It has to stand outside any namespace.
Q_DECLARE_METATYPE(search::QueryTexts)
Q_DECLARE_METATYPE(search::QueryJoins)

namespace {

// The rows of the dialog, from the texts given (the rest empty) and the
// connectives as a string of 'A' and 'O' (the rest AND).
search::QueryTexts texts(const QStringList& given)
{
    search::QueryTexts all;
    // The length is not checked, so a case may give at most as many texts as there are rows,
    // seven.
    for (qsizetype k = 0; k < given.size(); ++k)
        all[std::size_t(k)] = given[k];
    return all;
}

search::QueryJoins joins(const char* given)
{
    search::QueryJoins all;
    // The fill comes before the loop, which writes just as many entries as the string has
    // characters; joins("") relies on the fill alone.
    all.fill(Join::And);
    // Entry k stands between row k and row k + 1. A character other than 'O' counts as AND.
    for (std::size_t k = 0; given[k]; ++k)
        all[k] = given[k] == 'O' ? Join::Or : Join::And;
    return all;
}

} // namespace

// Checks search::buildBodyQuery from two sides: condition_selectsTheSections runs the built query
// on a small book and compares the section ids, the other tests look at the returned value alone.
// The book is written once, before the first test, and the data rows share it because none of them
// changes it.
class QueryBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void condition_selectsTheSections_data();
    void condition_selectsTheSections();
    void emptyFirstBox_givesNoQuery();
    void gap_skipsTheRowWithItsConnective();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void QueryBuilderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("morvak.mdb"));
    // Sections 5 to 8 each carry one oddity (two blanks in a row, double quotes, a star, an
    // accented capital), so the data row that looks for it has exactly one section to find.
    testsupport::writeBook(m_path, {
                                       {1, "grace and mercy", 3, {}, {}},
                                       {2, "grace alone", 3, {}, {}},
                                       {3, "mercy alone", 4, {}, {}},
                                       {4, "light", 4, {}, {}},
                                       {5, "two  blanks here", 5, {}, {}},
                                       {6, "he said \"come\" to them", 5, {}, {}},
                                       {7, "a * star", 6, {}, {}},
                                       {8, "ÉCLAT du jour", 6, {}, {}},
                                       {9, "nothing of note", 7, {}, {}},
                                   });
}

void QueryBuilderTest::condition_selectsTheSections_data()
{
    QTest::addColumn<search::QueryTexts>("rows");
    QTest::addColumn<search::QueryJoins>("connectives");
    QTest::addColumn<QList<qint64>>("ids");

    // Section 4 is found by "light" alone. If OR bound more tightly than AND, "grace" would be
    // required of it too and just section 1 would be left.
    QTest::newRow("P AND Q OR R: both, with R")
        << texts({"grace", "mercy", "light"}) << joins("AO") << QList<qint64>{1, 4};
    // AND binds first: "mercy" gives 1 and 3, "grace" with "alone" gives 2. Taken from left to
    // right, the condition would ask for "alone" everywhere and lose section 1.
    QTest::newRow("P OR Q AND R: P, with both Q and R")
        << texts({"mercy", "grace", "alone"}) << joins("OA") << QList<qint64>{1, 2, 3};
    // The empty third row drops out with the connective before it, the second A, and "light" keeps
    // its own O. Joined by AND instead, the three texts would match nothing.
    QTest::newRow("a gap in the rows")
        << texts({"grace", "mercy", "", "light"}) << joins("AAO") << QList<qint64>{1, 4};
    // Section 3, "mercy alone", is the one section that holds none of the seven texts.
    QTest::newRow("all seven rows")
        << texts({"grace", "light", "blanks", "said", "star", "éclat", "note"}) << joins("OOOOOO")
        << QList<qint64>{1, 2, 4, 5, 6, 7, 8, 9};
    QTest::newRow("all seven rows joined by AND")
        << texts({"a", "l", "o", "n", "e", "r", "c"}) << joins("AAAAAA") << QList<qint64>{2, 3};
    QTest::newRow("a box of blanks is a text")
        << texts({"  "}) << joins("") << QList<qint64>{5};
    QTest::newRow("texts are not trimmed")
        << texts({" alone"}) << joins("") << QList<qint64>{2, 3};
    QTest::newRow("a double quote stands for itself")
        << texts({"\"come\""}) << joins("") << QList<qint64>{6};
    // Read as a wildcard, the star would select all nine sections.
    QTest::newRow("a star stands for itself") << texts({"*"}) << joins("") << QList<qint64>{7};
    QTest::newRow("case and accents fold") << texts({"éclat"}) << joins("") << QList<qint64>{8};
    QTest::newRow("nothing matches") << texts({"zephyr"}) << joins("") << QList<qint64>{};
}

void QueryBuilderTest::condition_selectsTheSections()
{
    QFETCH(search::QueryTexts, rows);
    QFETCH(search::QueryJoins, connectives);
    QFETCH(QList<qint64>, ids);

    const std::optional<BodyQuery> query = search::buildBodyQuery(rows, connectives);
    // QVERIFY leaves the function when it fails, so an empty optional is not dereferenced below.
    QVERIFY(query);
    platform::RecordSet set(platform::BookDatabase::open(m_path, nullptr));
    set.setQuerySource(*query);
    set.refresh();
    QList<qint64> found;
    for (; !set.eof(); set.moveNext())
        found.append(set.id());
    // The ids were collected in the order the record set was walked, so this checks the order as
    // well as the selection. For "zephyr" the loop does not run and both lists are empty.
    QCOMPARE(found, ids);
}

void QueryBuilderTest::emptyFirstBox_givesNoQuery()
{
    // Text in a later box does not make up for an empty first one.
    QVERIFY(!search::buildBodyQuery(texts({"", "grace"}), joins("")));
}

void QueryBuilderTest::gap_skipsTheRowWithItsConnective()
{
    // A row that stays brings the connective just before it: "q" entry 0 (A), "r" entry 2 (O), "s"
    // entry 5 (O). Entries 1, 3 and 4 go with the three empty rows.
    const std::optional<BodyQuery> query =
        search::buildBodyQuery(texts({"p", "q", "", "r", "", "", "s"}), joins("AOOAAO"));
    QVERIFY(query);
    QCOMPARE(query->terms.size(), 4);
    const QList<QString> wanted = {"p", "q", "r", "s"};
    const QList<Join> joined = {Join::And, Join::And, Join::Or, Join::Or};
    // The join of term 0 is not compared, as no term stands before it.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(query->terms[i].text, wanted[i]);
        if (i > 0)
            QCOMPARE(query->terms[i].join, joined[i]);
    }
}

// Builds a QCoreApplication, which is enough here because no widget is created.
QTEST_GUILESS_MAIN(QueryBuilderTest)
#include "querybuilder_test.moc"
