// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>

using namespace platform;

namespace {

// Checks the conversion between twips (1440 to the inch) and pixels at the screen's logical DPI,
// in each direction and for points, sizes and rectangles. Expected values are worked out from the
// primary screen's DPI, so the tests hold on screens of differing density. The window scale is
// state shared by the conversions: one test changes it and puts it back to 1.
qreal dpiX()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}
qreal dpiY()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

} // namespace

class TwipsTest : public QObject {
    Q_OBJECT

private slots:
    void oneInch_isTheLogicalDpi();
    void twipsToPixels_roundsToNearest_data();
    void twipsToPixels_roundsToNearest();
    void pixelsToTwipsAndBack_givesSamePixels();
    void rect_convertsEachCoordinateAndExtent();
    void setGeometryTwips_placesWidgetInPixels();
    void windowScale_growsEveryPlaceAndSize_data();
    void windowScale_growsEveryPlaceAndSize();
    void scaleToFit_isTheTighterOfWidthAndHeight();
    void fixedWindow_keepsItsSizeWhenAskedToFillTheScreen();
};

void TwipsTest::oneInch_isTheLogicalDpi()
{
    QCOMPARE(twipsToPixelsX(TwipsPerInch), qRound(dpiX()));
    QCOMPARE(twipsToPixelsY(TwipsPerInch), qRound(dpiY()));
    QCOMPARE(pixelsToTwipsX(qRound(dpiX())), TwipsPerInch);
    QCOMPARE(twipsToPixelsX(0), 0);
}

// At 96 DPI a pixel is 15 twips: 700 gives 46.67 and so 47, 7 gives 0.47 and so 0, and -225 gives
// -15.
void TwipsTest::twipsToPixels_roundsToNearest_data()
{
    QTest::addColumn<int>("twips");

    QTest::newRow("note height") << 700;
    QTest::newRow("print window width") << 11400;
    QTest::newRow("less than a pixel") << 7;
    QTest::newRow("negative") << -225;
    QTest::newRow("a screen") << 28800;
}

void TwipsTest::twipsToPixels_roundsToNearest()
{
    QFETCH(int, twips);
    QCOMPARE(twipsToPixelsX(twips), int(std::lround(twips * dpiX() / TwipsPerInch)));
    QCOMPARE(twipsToPixelsY(twips), int(std::lround(twips * dpiY() / TwipsPerInch)));
}

// A pixel spans several twips, so rounding to a whole twip moves a place by a small part of a
// pixel (at most a thirtieth at 96 DPI) and the way back lands on the same pixel. Negative places
// are covered too.
void TwipsTest::pixelsToTwipsAndBack_givesSamePixels()
{
    for (int pixels = -50; pixels <= 2000; ++pixels) {
        QCOMPARE(twipsToPixelsX(pixelsToTwipsX(pixels)), pixels);
        QCOMPARE(twipsToPixelsY(pixelsToTwipsY(pixels)), pixels);
    }
}

// The width and height are converted as lengths of their own, not as the distance between two
// rounded edges, so a size converts alike wherever the rectangle lies.
void TwipsTest::rect_convertsEachCoordinateAndExtent()
{
    const QRect twips(105, 225, 11250, 8100);
    const QRect pixels = twipsToPixels(twips);
    QCOMPARE(pixels, QRect(twipsToPixelsX(105), twipsToPixelsY(225), twipsToPixelsX(11250),
                           twipsToPixelsY(8100)));
    QCOMPARE(twipsToPixels(twips.size()), pixels.size());
    QCOMPARE(twipsToPixels(twips.topLeft()), pixels.topLeft());
    QCOMPARE(twipsToPixels(pixelsToTwips(pixels)), pixels);
    QCOMPARE(twipsToPixels(pixelsToTwips(pixels.size())), pixels.size());
}

void TwipsTest::setGeometryTwips_placesWidgetInPixels()
{
    QWidget window;
    // The parent deletes the child, and the child's geometry is relative to it.
    auto* child = new QWidget(&window);
    setGeometryTwips(child, {4320, 4680, 1095, 375});
    QCOMPARE(child->geometry(), twipsToPixels(QRect(4320, 4680, 1095, 375)));

    setFixedSizeTwips(&window, {7905, 5100});
    QCOMPARE(window.minimumSize(), twipsToPixels(QSize(7905, 5100)));
    // Equal minimum and maximum sizes are what make a Qt window fixed.
    QCOMPARE(window.maximumSize(), window.minimumSize());
}

void TwipsTest::windowScale_growsEveryPlaceAndSize_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("as designed") << qreal(1);
    QTest::newRow("a 12-point desktop font") << qreal(1.5);
    QTest::newRow("a 16-point desktop font") << qreal(2);
}

void TwipsTest::windowScale_growsEveryPlaceAndSize()
{
    QFETCH(qreal, scale);
    setWindowScale(scale);
    // At 96 DPI and a scale of 1.5 an inch is 144 pixels.
    QCOMPARE(twipsToPixelsX(TwipsPerInch), qRound(dpiX() * scale));
    QCOMPARE(twipsToPixelsY(700), int(std::lround(700 * dpiY() * scale / TwipsPerInch)));
    // The screen measured in twips shrinks alike, so that a share of it
    // stays the same share.
    QCOMPARE(pixelsToTwipsX(twipsToPixelsX(28800)), 28800);
    QCOMPARE(twipsToPixels(QRect(120, 240, 2100, 285)),
             QRect(twipsToPixelsX(120), twipsToPixelsY(240), twipsToPixelsX(2100),
                   twipsToPixelsY(285)));
    // The scale lasts until it is set again; left in place, it would change later conversions in
    // this process.
    setWindowScale(1);
}

void TwipsTest::scaleToFit_isTheTighterOfWidthAndHeight()
{
    // Two inches by one, at the logical DPI.
    const QSize design(2 * TwipsPerInch, TwipsPerInch);
    // Four times the design's width but twice its height, so the height decides and the scale is
    // 2. The tall area below has ratios 1.5 and 6, so there the width decides.
    const QSize wide(qRound(8 * dpiX()), qRound(2 * dpiY()));
    // The areas are rounded to whole pixels, so the ratio may be slightly off.
    QVERIFY(qAbs(scaleToFit(design, wide) - 2) < 0.01);
    const QSize tall(qRound(3 * dpiX()), qRound(6 * dpiY()));
    QVERIFY(qAbs(scaleToFit(design, tall) - 1.5) < 0.01);
}

void TwipsTest::fixedWindow_keepsItsSizeWhenAskedToFillTheScreen()
{
    QWidget window;
    setFixedSizeTwips(&window, {2580, 1230});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize fixed = window.size();
    window.setWindowState(Qt::WindowMaximized);
    // The window system may answer a change of state later, so this waits for the maximised state
    // to go before the size is compared.
    QTRY_VERIFY(!(window.windowState() & Qt::WindowMaximized));
    QCOMPARE(window.size(), fixed);
}

QTEST_MAIN(TwipsTest)
#include "twips_test.moc"
