// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// Window geometry is designed in twips, 1440 to the inch; these convert it
// to pixels at the primary screen's logical DPI, times the windows' scale,
// and back, rounding to the nearest whole unit.
inline constexpr int TwipsPerInch = 1440;

// How much larger than designed the windows are drawn, 1 unless set: a
// desktop that asks for larger text has every window grow as a whole, its
// places, sizes and design fonts alike, so that nothing in it is cut.
qreal windowScale();
void setWindowScale(qreal scale);

// The largest scale at which a design of `twips` still fits within
// `pixels`.
qreal scaleToFit(QSize twips, QSize pixels);

int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

// Each coordinate and extent converted on its own.
QRect twipsToPixels(const QRect& twips);
QSize twipsToPixels(const QSize& twips);
QPoint twipsToPixels(const QPoint& twips);
QRect pixelsToTwips(const QRect& pixels);
QSize pixelsToTwips(const QSize& pixels);

// Places a widget at a rectangle given in twips of its parent.
void setGeometryTwips(QWidget* widget, const QRect& twips);
// Gives a window a fixed client size in twips, which it keeps: a request to
// maximise it or make it full screen is undone.
void setFixedSizeTwips(QWidget* window, const QSize& twips);

} // namespace platform
