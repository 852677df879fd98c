// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/defaultfeast.h"

#include <QLocale>
#include <QTest>

using feast::FeastRows;

// Checks the table of feasts and the choice of the feast to offer for a given day. The rule is
// that a feast is offered from 18 days before its start up to the start itself; where none is that
// near, Loftiness is offered. The table is filled once before the tests, which then only read it.
// Dates are worked out for 2027 and 2028, a common and a leap year, because the leap day lengthens
// the gap before Loftiness.
class DefaultFeastTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { feast::fillFeastTable(m_rows); }

    void table_startDatesAre19DaysApartSaveTheIntercalaryDays_data();
    void table_startDatesAre19DaysApartSaveTheIntercalaryDays();
    void defaultFeast_isTheFeastBeginningWithin18Days_data();
    void defaultFeast_isTheFeastBeginningWithin18Days();
    void defaultFeast_ignoresTheSystemLanguage();
    void defaultFeast_fallbackOnlyInTheIntercalaryGap_data();
    void defaultFeast_fallbackOnlyInTheIntercalaryGap();

private:
    FeastRows m_rows;
};

void DefaultFeastTest::table_startDatesAre19DaysApartSaveTheIntercalaryDays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("intercalaryGap");
    // From February 7 to March 2 is 23 days in a common year: the usual 19 and four intercalary
    // ones. The leap day makes it 24.
    QTest::newRow("common year") << 2027 << 23;
    QTest::newRow("leap year") << 2028 << 24;
}

void DefaultFeastTest::table_startDatesAre19DaysApartSaveTheIntercalaryDays()
{
    QFETCH(int, year);
    QFETCH(int, intercalaryGap);
    QCOMPARE(m_rows.front().name, QStringLiteral("Splendor"));
    QCOMPARE(m_rows.back().name, QStringLiteral("Loftiness"));
    // The year of feasts runs from March 21 over the new year to March 2.
    QDate previous = feast::startDateIn(m_rows[0], year - 1);
    QCOMPARE(previous, QDate(year - 1, 3, 21));
    for (int i = 1; i < feast::FeastCount; ++i) {
        // The feast at index 15 starts on December 31, so those from index 16 on fall in the next
        // calendar year.
        const bool nextYear = i >= 16; // Sovereignty on
        const QDate start = feast::startDateIn(m_rows[std::size_t(i)], nextYear ? year : year - 1);
        QVERIFY2(start.isValid(), qPrintable(m_rows[std::size_t(i)].startDate));
        // Index 18 is Loftiness, the one feast that follows the intercalary days.
        QCOMPARE(previous.daysTo(start), i == 18 ? intercalaryGap : 19);
        previous = start;
    }
    QCOMPARE(feast::feastItem(m_rows[0]), QStringLiteral("Splendor (March 21)"));
}

void DefaultFeastTest::defaultFeast_isTheFeastBeginningWithin18Days_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");

    // Each feast on its own start date, and 18 and 19 days before it.
    FeastRows rows;
    feast::fillFeastTable(rows);
    for (int i = 0; i < feast::FeastCount; ++i) {
        const feast::Feast& f = rows[std::size_t(i)];
        const QDate start = feast::startDateIn(f, 2027);
        QTest::addRow("%s on its day", qPrintable(f.name)) << start << f.name;
        const QDate before18 = start.addDays(-18);
        // Eighteen days before Splendor is still Loftiness's own window.
        if (before18.year() == 2027)
            QTest::addRow("%s 18 days ahead", qPrintable(f.name)) << before18 << f.name;
        // For Sovereignty, January 19, this is December 31 of the year before, so the check of the
        // year below drops that row.
        const QDate before19 = start.addDays(-19);
        const QString previous =
            rows[std::size_t((i + feast::FeastCount - 1) % feast::FeastCount)].name;
        // Nineteen days before, the feast before it begins that day (save
        // after the intercalary days, which are checked below).
        if (before19.year() == 2027 && i != 18)
            QTest::addRow("%s 19 days ahead", qPrintable(f.name)) << before19 << previous;
    }
    // Sovereignty starts on January 19, exactly 18 days later, so the first day of the year is
    // just within reach.
    QTest::newRow("1 January") << QDate(2027, 1, 1) << "Sovereignty";
    QTest::newRow("31 December") << QDate(2027, 12, 31) << "Honour";
    QTest::newRow("30 December") << QDate(2027, 12, 30) << "Honour";
    QTest::newRow("2 March in a leap year") << QDate(2028, 3, 2) << "Loftiness";
    QTest::newRow("3 March") << QDate(2027, 3, 3) << "Splendor";
    QTest::newRow("29 February") << QDate(2028, 2, 29) << "Loftiness";
}

void DefaultFeastTest::defaultFeast_isTheFeastBeginningWithin18Days()
{
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    QCOMPARE(m_rows[std::size_t(feast::defaultFeastIndex(m_rows, today))].name, expected);
}

void DefaultFeastTest::defaultFeast_ignoresTheSystemLanguage()
{
    // A default-constructed QLocale copies the current default, which is put back after the loop
    // so that later tests are not affected.
    const QLocale saved;
    for (const QLocale::Language language :
         {QLocale::German, QLocale::French, QLocale::Japanese, QLocale::Arabic}) {
        QLocale::setDefault(QLocale(language));
        QCOMPARE(feast::startDateIn(m_rows[0], 2027), QDate(2027, 3, 21));
        QCOMPARE(feast::defaultFeastIndex(m_rows, QDate(2027, 6, 1)), 4); // Light, June 5
        QCOMPARE(feast::defaultFeastIndex(m_rows, QDate(2027, 1, 1)), 16);
    }
    QLocale::setDefault(saved);
}

void DefaultFeastTest::defaultFeast_fallbackOnlyInTheIntercalaryGap_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QDate>("lastDay");
    // On February 8 Loftiness is still 22 days off, and on February 11 it is 19, one too many. On
    // February 12 it is 18 and qualifies.
    QTest::newRow("common year") << 2027 << QDate(2027, 2, 8) << QDate(2027, 2, 11);
    QTest::newRow("leap year") << 2028 << QDate(2028, 2, 8) << QDate(2028, 2, 12);
}

// Every day of the year: the fallback (no feast within 18 days) applies on
// the gap's days and nowhere else. It offers Loftiness, as does the day
// after the gap, when Loftiness qualifies by itself.
void DefaultFeastTest::defaultFeast_fallbackOnlyInTheIntercalaryGap()
{
    QFETCH(int, year);
    QFETCH(QDate, firstDay);
    QFETCH(QDate, lastDay);
    for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
        bool qualifies = false;
        for (const feast::Feast& f : m_rows) {
            // Starts in the same calendar year are enough: the last one is on December 31, so the
            // final days of December still find a feast ahead.
            const qint64 days = day.daysTo(feast::startDateIn(f, year));
            qualifies = qualifies || (days >= 0 && days <= 18);
        }
        const bool inGap = day >= firstDay && day <= lastDay;
        // The two must differ on each day, so this catches both a gap day with a feast in reach
        // and another day without one.
        QVERIFY2(qualifies != inGap, qPrintable(day.toString(Qt::ISODate)));
        if (inGap || day == lastDay.addDays(1))
            QCOMPARE(feast::defaultFeastIndex(m_rows, day), 18);
    }
}

QTEST_GUILESS_MAIN(DefaultFeastTest)
#include "defaultfeast_test.moc"
