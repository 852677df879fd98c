// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/textmatch.h"

#include <QTest>

using platform::foldCase;
using platform::TextMatcher;

// Runs foldCase and TextMatcher through tables of cases and through one exhaustive loop. QTest
// runs a slot once for each row of the table that its _data partner fills, and the slot fetches
// the columns by name. Each search row goes through four entry points, so searches in plain,
// folded and UTF-8 text have to agree. Positions count UTF-16 units of the original text, which
// works on folded text only because folding keeps the length; the folding table pins that down.
class TextMatchTest : public QObject {
    Q_OBJECT
private slots:
    void foldCase_foldsWithoutShifting_data();
    void foldCase_foldsWithoutShifting();
    void indexIn_matchesLiterallyIgnoringCase_data();
    void indexIn_matchesLiterallyIgnoringCase();
    void foldedUtf8_findsAtEveryOffset();
    void indexIn_fromOffset_givesPositionsInOriginal();
    void emptyNeedle_matchesAtStart();
};

void TextMatchTest::foldCase_foldsWithoutShifting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("ascii") << "Grace AND Mercy 19"
                           << "grace and mercy 19";
    QTest::newRow("latin accents") << "ÉCOLE Über ESPAÑA"
                                   << "école über españa";
    QTest::newRow("greek sigma") << "ΣΟΦΙΑ"
                                 << "σοφια";
    // A full fold would turn this letter into "ss" and six units into seven. The simple fold gives
    // a single letter.
    QTest::newRow("capital sharp s folds to one letter") << "STRAẞE"
                                                         << "straße";
    QTest::newRow("sharp s is not widened") << "Straße"
                                            << "straße";
    // The full fold of this letter is an i plus a combining dot, two units for one. As there is no
    // one-unit fold, the letter has to stay as it is.
    QTest::newRow("dotted I has no simple fold") << "İzmir"
                                                 << "İzmir";
    // One UTF-16 unit before and after, but three bytes of UTF-8 become one, so byte offsets in
    // folded UTF-8 do not carry over to the original.
    QTest::newRow("kelvin sign") << "\u212A"
                                 << "k";
    // Both letters lie outside the basic plane and take two units each, so the pair must be folded
    // as a whole; the size stays 3 with the x.
    QTest::newRow("surrogate pair folds as one letter")
        << QString::fromUcs4(U"\U00010400x") << QString::fromUcs4(U"\U00010428x");
    // A first half without its second half must not swallow the letter after it: the A is still
    // folded.
    QTest::newRow("lone surrogate kept")
        << QString(QChar(0xD801)) + "A" << QString(QChar(0xD801)) + "a";
    QTest::newRow("pattern characters") << "%_*?#[]'\""
                                        << "%_*?#[]'\"";
}

void TextMatchTest::foldCase_foldsWithoutShifting()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    const QString result = foldCase(text);
    QCOMPARE(result, folded);
    // Equal length is what lets a position found in folded text be used in the original.
    QCOMPARE(result.size(), text.size());
}

void TextMatchTest::indexIn_matchesLiterallyIgnoringCase_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("haystack");
    QTest::addColumn<int>("position");

    QTest::newRow("case ignored") << "mercy"
                                  << "Grace and MERCY" << 10;
    QTest::newRow("e acute finds capital") << "é"
                                           << "CAFÉ" << 3;
    QTest::newRow("capital finds e acute") << "É"
                                           << "café" << 3;
    QTest::newRow("u umlaut") << "über"
                              << "Das ÜBER" << 4;
    QTest::newRow("n tilde") << "ñ"
                             << "ESPAÑA" << 4;
    QTest::newRow("accent is not the plain letter") << "e"
                                                    << "CAFÉ" << -1;
    // Counted in the original: "Straße" fills 0 to 5, the blank is 6. Widening the sharp s to "ss"
    // would give 8.
    QTest::newRow("after a sharp s") << "grace"
                                     << "Straße Grace" << 7;
    QTest::newRow("after a dotted I") << "stan"
                                      << "İstanbul" << 1;
    QTest::newRow("surrogate pair")
        << QString::fromUcs4(U"\U00010428") << QString::fromUcs4(U"ab\U00010400") << 2;
    QTest::newRow("percent is literal") << "100%"
                                        << "give 100% now" << 5;
    QTest::newRow("percent matches nothing else") << "a%c"
                                                  << "abc" << -1;
    // An underscore taken as a wildcard would already match "abc" at 0.
    QTest::newRow("underscore is literal") << "a_c"
                                           << "abc a_c" << 4;
    QTest::newRow("underscore matches nothing else") << "a_c"
                                                     << "abc" << -1;
    QTest::newRow("star is literal") << "a*"
                                     << "abc" << -1;
    QTest::newRow("star found") << "a*"
                                << "xa*" << 1;
    QTest::newRow("question mark is literal") << "a?c"
                                              << "abc" << -1;
    QTest::newRow("hash is literal") << "#1"
                                     << "11 #1" << 3;
    QTest::newRow("hash matches no digit") << "#"
                                           << "123" << -1;
    QTest::newRow("brackets are literal") << "[ab]"
                                          << "a b" << -1;
    QTest::newRow("brackets found") << "[AB]"
                                    << "see [ab]" << 4;
    QTest::newRow("single quote") << "o'er"
                                  << "O'ER the" << 0;
    QTest::newRow("double quote") << "\"light\""
                                  << "the \"LIGHT\" shone" << 4;
    // The needle is not trimmed, and the single blank at 1 is not enough.
    QTest::newRow("blanks are text") << "  "
                                     << "a b  c" << 3;
}

void TextMatchTest::indexIn_matchesLiterallyIgnoringCase()
{
    QFETCH(QString, needle);
    QFETCH(QString, haystack);
    QFETCH(int, position);
    const TextMatcher matcher(needle);
    QCOMPARE(matcher.indexIn(haystack), position);
    // The caller folds the haystack here, the matcher its own needle: "[AB]" must still be found
    // in "see [ab]".
    QCOMPARE(matcher.indexInFolded(foldCase(haystack)), position);
    QCOMPARE(matcher.containedIn(haystack), position >= 0);
    // The UTF-8 search tells only whether there is a match, so the position is reduced to found or
    // not.
    QCOMPARE(matcher.containedInFoldedUtf8(foldCase(haystack).toStdString()), position >= 0);
}

void TextMatchTest::foldedUtf8_findsAtEveryOffset()
{
    // Long enough to cross the searcher's blocks of sixteen bytes, with the
    // needle at every place and a near miss that shares first and last byte.
    for (int length = 0; length < 70; ++length) {
        for (int at = 0; at <= length; ++at) {
            // The filler is the needle's first byte, so each filler byte is a false start for the
            // search.
            std::string text(std::size_t(length), 'm');
            text.insert(std::size_t(at), "mercy");
            QVERIFY2(TextMatcher(u"MERCY").containedInFoldedUtf8(text),
                     qPrintable(QStringLiteral("at %1 of %2").arg(at).arg(length)));
            text.replace(std::size_t(at), 5, "merxy");
            QVERIFY(!TextMatcher(u"mercy").containedInFoldedUtf8(text));
            // Dropping the first byte shifts the start of the text in memory, and at length 0
            // leaves "erxy", shorter than the needle.
            QVERIFY(!TextMatcher(u"mercy").containedInFoldedUtf8(std::string_view(text).substr(1)));
        }
    }
    QVERIFY(TextMatcher(u"y").containedInFoldedUtf8("xxy"));
    QVERIFY(!TextMatcher(u"my").containedInFoldedUtf8("m"));
}

void TextMatchTest::indexIn_fromOffset_givesPositionsInOriginal()
{
    const TextMatcher matcher(u"É");
    const QString text = QStringLiteral("é-É-e-é");
    QCOMPARE(matcher.indexIn(text, 0), 0);
    QCOMPARE(matcher.indexIn(text, 1), 2);
    // Starting at 3 passes the plain e at 4 and finds the accented one at 6.
    QCOMPARE(matcher.indexIn(text, 3), 6);
    // The text has 7 units, so 7 is its end and 8 lies past it. Both, like a negative start, give
    // -1 instead of being clamped.
    QCOMPARE(matcher.indexIn(text, 7), -1);
    QCOMPARE(matcher.indexIn(text, 8), -1);
    QCOMPARE(matcher.indexIn(text, -1), -1);
}

void TextMatchTest::emptyNeedle_matchesAtStart()
{
    const TextMatcher matcher(u"");
    QVERIFY(matcher.isEmpty());
    // An empty needle matches where the search starts, here 1, and not at 0.
    QCOMPARE(matcher.indexIn(u"abc", 1), 1);
}

QTEST_GUILESS_MAIN(TextMatchTest)
#include "textmatch_test.moc"
