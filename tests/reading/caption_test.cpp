// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/caption.h"
#include "reading/pagetext.h"
#include "reading/pagetip.h"

#include <QTest>

// Checks the text and placement rules of the reading window as plain function calls, with no
// window, book or dialog involved. QTest runs a slot ending in _data first, then calls the slot of
// the same name once per row, so the column names and types must match the QFETCH lines there. The
// slots share no state and can run in any order. The rows cover the caption, the cut of long
// pages, the place of the found text and the tip beside the scroll bar.
class CaptionTest : public QObject {
    Q_OBJECT
private slots:
    void caption_data();
    void caption();
    void displayLimit_data();
    void displayLimit();
    void findSelection_data();
    void findSelection();
    void pageTip_data();
    void pageTip();
};

void CaptionTest::caption_data()
{
    QTest::addColumn<QString>("fromPage");
    QTest::addColumn<QString>("toPage");
    QTest::addColumn<QString>("roman");
    QTest::addColumn<bool>("queryActive");
    QTest::addColumn<QString>("expected");

    // The end page is printed only when it differs from the first, and a range takes "pp." where a
    // single page takes "p.".
    QTest::newRow("page range") << "12"
                                << "13"
                                << "The Open Hand" << false
                                << "Velmarin - Section: The Open Hand  pp.12-13";
    QTest::newRow("one page") << "12"
                              << "12"
                              << "The Open Hand" << false
                              << "Velmarin - Section: The Open Hand  p.12";
    QTest::newRow("no part title, range") << "3"
                                          << "5"
                                          << "" << false << "Velmarin  pp.3-5";
    QTest::newRow("no part title, one page") << "3"
                                             << "3"
                                             << "" << false << "Velmarin  p.3";
    QTest::newRow("query mode shows the first page only")
        << "40"
        << "44"
        << "Of Prayer and Stillness" << true << "Velmarin - Section: Of Prayer and Stillness  p.40";
    // 7 and 07 are the same number but different strings, so they still make a range. A numeric
    // comparison would give "p.7" here.
    QTest::newRow("pages compared as text") << "7"
                                            << "07"
                                            << "" << false << "Velmarin  pp.7-07";
    // A hyphen before a minus sign would read "3--5", so the separator becomes " to ".
    QTest::newRow("a negative page after") << "3"
                                           << "-5"
                                           << "" << false << "Velmarin  pp.3 to -5";
    QTest::newRow("a negative page first") << "-2"
                                           << "-1"
                                           << "" << false << "Velmarin  pp.-2 to -1";
}

void CaptionTest::caption()
{
    QFETCH(QString, fromPage);
    QFETCH(QString, toPage);
    QFETCH(QString, roman);
    QFETCH(bool, queryActive);
    QFETCH(QString, expected);
    QCOMPARE(reading::AssignCaption(fromPage, toPage, roman, queryActive), expected);
}

void CaptionTest::displayLimit_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("kept"); // characters of the page shown before the note; -1 for all

    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units
    QTest::newRow("31500 shown whole") << QString(31500, QLatin1Char('x')) << -1;
    QTest::newRow("31501 cut") << QString(31501, QLatin1Char('x')) << 31500;
    QTest::newRow("short") << QString(10, QLatin1Char('x')) << -1;
    // The emoji fills units 31499 and 31500, counted from 0. A cut after 31500 units would keep
    // half of the surrogate pair, so the cut moves back to 31499.
    QTest::newRow("an emoji across the cut left out whole")
        << QString(31499, QLatin1Char('x')) + emoji + QStringLiteral("yz") << 31499;
    // Here the pair fills units 31498 and 31499 and ends exactly at the limit, so nothing needs to
    // move back.
    QTest::newRow("an emoji ending at the cut kept")
        << QString(31498, QLatin1Char('x')) + emoji + QStringLiteral("yz") << 31500;
}

void CaptionTest::displayLimit()
{
    QFETCH(QString, page);
    QFETCH(int, kept);
    const QString shown = reading::pageTextForDisplay(page);
    // An uncut page must come back unchanged, with no note appended.
    if (kept < 0) {
        QCOMPARE(shown, page);
        return;
    }
    const QString note = QStringLiteral(
        "\r\n\r\n-----------------\r\nWARNING: You requested more than 32,000 characters, which "
        "is more than can be displayed. This output has been truncated to 31500 characters.");
    QCOMPARE(shown, page.left(kept) + note);
}

void CaptionTest::findSelection_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("start");

    QTest::newRow("later occurrence") << "The grace of God"
                                      << "grace" << 4;
    QTest::newRow("other case") << "The Grace of God"
                                << "gRACE" << 4;
    // Case folding has to reach beyond ASCII. QTest reads these narrow literals as UTF-8, so the
    // file must stay in that encoding.
    QTest::newRow("accented other case") << "Il était une fois"
                                         << "ÉTAIT" << 3;
    QTest::newRow("at the first character") << "Grace abounds"
                                            << "grace" << 0;
    // The "b" does occur, at 2, but a find text needs at least two characters to select anything.
    QTest::newRow("one character selects nothing") << "a b c"
                                                   << "b" << -1;
    QTest::newRow("empty selects nothing") << "a b c"
                                           << "" << -1;
    QTest::newRow("absent") << "a b c"
                            << "zz" << -1;
    // Both CR and LF count: "ab" takes 0 and 1, the two line ends 2 to 5, "cd " 6 to 8, which puts
    // "grace" at 9.
    QTest::newRow("after CR LF, position in the exact text") << "ab\r\n\r\ncd grace"
                                                             << "grace" << 9;
}

void CaptionTest::findSelection()
{
    QFETCH(QString, page);
    QFETCH(QString, find);
    QFETCH(int, start);
    QCOMPARE(reading::findSelectionStart(page, find), start);
}

void CaptionTest::pageTip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // famMove at 3570, 6855; the scroll bar's top within it is 735.
    QTest::newRow("page 12") << 12 << QRect(3570 + 71, 6855 + 735 - 330 + 20, 1380, 330)
                             << "Page  12";
    // The offset grows with the page: 269 of 269 gives 1587, and 12 of 269 gives 1587 * 12 / 269 =
    // 70.8, expected as 71 in the row above. The top stays 6855 + 735 - 330 + 20 = 7280 in both.
    QTest::newRow("last page") << 269 << QRect(3570 + 1587, 7280, 1380, 330) << "Page  269";
}

void CaptionTest::pageTip()
{
    QFETCH(int, value);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    const reading::PageTip tip = reading::pageTipFor(3570, 6855, 735, value, 269);
    QCOMPARE(tip.geometry, geometry);
    QCOMPARE(tip.caption, caption);
}

// The guiless main creates only a QCoreApplication, which is enough for strings and QRect. A slot
// that builds a widget would need QTEST_MAIN.
QTEST_GUILESS_MAIN(CaptionTest)
#include "caption_test.moc"
