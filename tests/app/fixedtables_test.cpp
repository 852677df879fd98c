// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fixedtables.h"

#include "reading/viewflags.h"

#include <QTest>

// Checks what InitTables writes: the section titles, the feast rows and two of the view flags.
// Each test builds its own tables and flags, so no state passes between tests and their order does
// not matter.
class FixedTablesTest : public QObject {
    Q_OBJECT
private slots:
    void initTables_fillsBothTablesAndClearsTheFlags();
    void initTables_again_givesTheSameTables();
};

void FixedTablesTest::initTables_fillsBothTablesAndClearsTheFlags()
{
    FixedTables tables;
    ViewFlags flags;
    // The flags start as true so that the call has something to clear; QueryActive is set as well
    // to show that a flag outside the pair survives.
    flags.SectionListFilling = true;
    flags.PageSearchActive = true;
    flags.QueryActive = true;
    InitTables(tables, flags);

    QCOMPARE(tables.SectionTitles.size(), 15);
    QCOMPARE(tables.SectionTitles.first(), QStringLiteral("The Gate of Morning"));
    for (const QString& title : tables.SectionTitles) {
        QVERIFY(!title.contains(QLatin1Char('\'')));
        QCOMPARE(title.trimmed(), title);
    }
    QCOMPARE(tables.FeastTable.front().name, QStringLiteral("Splendor"));
    QCOMPARE(tables.FeastTable.front().startDate, QStringLiteral("March 21"));
    QCOMPARE(tables.FeastTable[15].name, QStringLiteral("Honour"));
    QCOMPARE(tables.FeastTable.back().name, QStringLiteral("Loftiness"));
    QCOMPARE(tables.FeastTable.back().startDate, QStringLiteral("March 2"));

    QVERIFY(!flags.SectionListFilling);
    QVERIFY(!flags.PageSearchActive);
    // Only those two flags belong to the tables' start.
    QVERIFY(flags.QueryActive);
}

void FixedTablesTest::initTables_again_givesTheSameTables()
{
    FixedTables first;
    FixedTables second;
    ViewFlags flags;
    InitTables(first, flags);
    InitTables(second, flags);
    // The second table is filled twice on purpose. A fill that appended instead of replacing would
    // leave 30 titles here against 15 in the first table.
    InitTables(second, flags);
    QCOMPARE(second.SectionTitles, first.SectionTitles);
    for (std::size_t i = 0; i < first.FeastTable.size(); ++i) {
        QCOMPARE(second.FeastTable[i].name, first.FeastTable[i].name);
        QCOMPARE(second.FeastTable[i].startDate, first.FeastTable[i].startDate);
    }
}

QTEST_GUILESS_MAIN(FixedTablesTest)
#include "fixedtables_test.moc"
