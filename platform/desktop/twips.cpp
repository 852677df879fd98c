// SPDX-License-Identifier: GPL-3.0-or-later
#include "twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Converts window geometry between twips and pixels and holds windows to a fixed size. The pixel
// conversions share one rounding helper, fed with the primary screen's logical DPI for the axis
// (96 without a screen) and theWindowScale. Both are read at each call, so geometry already
// applied does not follow a later change: the scale has to be set before windows are laid out.
qreal dpiX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

qreal dpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

int scale(int value, qreal numerator, qreal denominator)
{
    // At 96 DPI and scale 1, 100 twips give 6.67, so 7 pixels, and 7 pixels give 105 twips: a
    // round trip need not restore the value.
    return int(std::lround(value * numerator / denominator));
}

qreal theWindowScale = 1;

// Brings a fixed window that was maximised or made full screen back to its
// size. Qt draws a maximise button on every window's own title bar under
// Wayland, fixed or not.
class KeepsNormalState : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        constexpr Qt::WindowStates Filling = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            // Clearing the flags raises another state change, which finds neither flag set and
            // ends there.
            if (window->windowState() & Filling)
                window->setWindowState(window->windowState() & ~Filling);
        }
        return false;
    }
};

} // namespace

qreal windowScale()
{
    return theWindowScale;
}

void setWindowScale(qreal scale)
{
    theWindowScale = scale;
}

qreal scaleToFit(QSize twips, QSize pixels)
{
    // The tighter axis decides. theWindowScale is left out, so the result is a whole scale, not a
    // factor on the current one. At 96 DPI a design of 14400 by 7200 twips is 960 by 480 pixels;
    // within 1920 by 1200 the ratios are 2 and 2.5, giving 2.
    return std::min(pixels.width() * TwipsPerInch / (twips.width() * dpiX()),
                    pixels.height() * TwipsPerInch / (twips.height() * dpiY()));
}

int twipsToPixelsX(int twips)
{
    return scale(twips, dpiX() * theWindowScale, TwipsPerInch);
}
int twipsToPixelsY(int twips)
{
    return scale(twips, dpiY() * theWindowScale, TwipsPerInch);
}
int pixelsToTwipsX(int pixels)
{
    return scale(pixels, TwipsPerInch, dpiX() * theWindowScale);
}
int pixelsToTwipsY(int pixels)
{
    return scale(pixels, TwipsPerInch, dpiY() * theWindowScale);
}

QRect twipsToPixels(const QRect& twips)
{
    // The right edge can differ from its own conversion: at 96 DPI and scale 1, x 100 and width
    // 100 give 7 + 7 = 14, while 200 twips alone give 13.
    return {twipsToPixelsX(twips.x()), twipsToPixelsY(twips.y()), twipsToPixelsX(twips.width()),
            twipsToPixelsY(twips.height())};
}

QSize twipsToPixels(const QSize& twips)
{
    return {twipsToPixelsX(twips.width()), twipsToPixelsY(twips.height())};
}

QPoint twipsToPixels(const QPoint& twips)
{
    return {twipsToPixelsX(twips.x()), twipsToPixelsY(twips.y())};
}

QRect pixelsToTwips(const QRect& pixels)
{
    return {pixelsToTwipsX(pixels.x()), pixelsToTwipsY(pixels.y()), pixelsToTwipsX(pixels.width()),
            pixelsToTwipsY(pixels.height())};
}

QSize pixelsToTwips(const QSize& pixels)
{
    return {pixelsToTwipsX(pixels.width()), pixelsToTwipsY(pixels.height())};
}

void setGeometryTwips(QWidget* widget, const QRect& twips)
{
    widget->setGeometry(twipsToPixels(twips));
}

void setFixedSizeTwips(QWidget* window, const QSize& twips)
{
    window->setFixedSize(twipsToPixels(twips));
    // One keeper without state of its own serves every fixed window; qApp must exist at the first
    // call.
    static KeepsNormalState* const keeper = new KeepsNormalState(qApp);
    window->installEventFilter(keeper);
}

} // namespace platform
