// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/pagevalue.h"

#include <QTest>

#include <optional>

using platform::pageNumber;
using platform::pageText;

// Needed for a data column of this type and for QFETCH to read it back.
Q_DECLARE_METATYPE(std::optional<qint64>)

class PageValueTest : public QObject {
    Q_OBJECT
private slots:
    void pageNumber_isTheWholeNumberTheValueEquals_data();
    void pageNumber_isTheWholeNumberTheValueEquals();
    void pageText_showsTheWholeNumber_data();
    void pageText_showsTheWholeNumber();
};

// A value is a page only when it equals a whole number that fits in 64 bits. The kind of value
// does not matter: 12, 12.0 and the text "12" all give 12.
void PageValueTest::pageNumber_isTheWholeNumberTheValueEquals_data()
{
    QTest::addColumn<QVariant>("page");
    QTest::addColumn<std::optional<qint64>>("number");
    const std::optional<qint64> none;

    QTest::newRow("integer") << QVariant(qint64(12)) << std::optional<qint64>(12);
    QTest::newRow("negative integer") << QVariant(qint64(-3)) << std::optional<qint64>(-3);
    QTest::newRow("null") << QVariant() << none;
    QTest::newRow("whole real") << QVariant(12.0) << std::optional<qint64>(12);
    // 2.5 is neither cut to 2 nor rounded to 3.
    QTest::newRow("fraction is no page") << QVariant(2.5) << none;
    QTest::newRow("number as text") << QVariant(QStringLiteral("12")) << std::optional<qint64>(12);
    QTest::newRow("roman numeral is no page") << QVariant(QStringLiteral("iv")) << none;
    QTest::newRow("empty text") << QVariant(QString()) << none;
    // Infinity has no whole number to convert to, so it must be turned away before any cast.
    QTest::newRow("infinity") << QVariant(qInf()) << none;
    // A real of 2^53 is that number exactly, not 2^53 + 1, which it would
    // equal if compared as a real.
    QTest::newRow("real 2^53 is exactly itself")
        << QVariant(9007199254740992.0) << std::optional<qint64>(9007199254740992LL);
    // Whole reals up to the end of the 64-bit range are pages.
    QTest::newRow("large whole real")
        << QVariant(9.2e18) << std::optional<qint64>(9200000000000000000LL);
    // -2^63 is a power of two and so exact as a real. It is the lowest value allowed and must not
    // fall out with the check of the range.
    QTest::newRow("least 64-bit value")
        << QVariant(-9223372036854775808.0) << std::optional<qint64>(std::numeric_limits<qint64>::min());
    // The largest 64-bit value is 2^63 - 1, which as a real rounds up to 2^63. A check for "not
    // above the largest" made in reals would let this one through.
    QTest::newRow("2^63 is past the range") << QVariant(9223372036854775808.0) << none;
    QTest::newRow("far past the range") << QVariant(1e300) << none;
}

void PageValueTest::pageNumber_isTheWholeNumberTheValueEquals()
{
    QFETCH(QVariant, page);
    QFETCH(std::optional<qint64>, number);
    // Comparing the optionals keeps "no page" apart from page 0.
    QCOMPARE(pageNumber(page), number);
}

void PageValueTest::pageText_showsTheWholeNumber_data()
{
    QTest::addColumn<QVariant>("page");
    QTest::addColumn<QString>("text");
    QTest::newRow("null is empty") << QVariant() << QString();
    QTest::newRow("integer") << QVariant(qint64(269)) << QStringLiteral("269");
    // The text has no decimal part: 7.0 is shown as "7".
    QTest::newRow("whole real") << QVariant(7.0) << QStringLiteral("7");
    QTest::newRow("number as text") << QVariant(QStringLiteral("31")) << QStringLiteral("31");
}

void PageValueTest::pageText_showsTheWholeNumber()
{
    QFETCH(QVariant, page);
    QFETCH(QString, text);
    QCOMPARE(pageText(page), text);
}

QTEST_GUILESS_MAIN(PageValueTest)
#include "pagevalue_test.moc"
