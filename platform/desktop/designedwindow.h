// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

namespace platform {

// The font the fixed windows are laid out in twips for, grown with them
// (windowScale). A window holds it as its own, so that an application font
// a platform theme sets (qt6ct with the desktop's font, for one) cannot
// replace it and cut the captions.
QFont designFont();
inline constexpr qreal DesignPointSize = 8;

// The size a font designed at `points` is drawn at: grown with the windows.
qreal scaledPointSize(qreal points);

// What every window of the program does once its controls are built:
// - it and each of its controls take designFont() (or the window's own
//   font, when it has one), unless they have a font of their own; its menu
//   bar and menus keep the desktop's font, as every program's do;
// - Tab follows the screen: top to bottom, left to right, frame by frame;
// - Enter on a focused command button presses that button, as Space does.
//   Enter elsewhere is left to the window (a dialog's default button).
void setUpDesignedWindow(QWidget* window);

// The keyboard part of setUpDesignedWindow: the Tab order by place.
void orderTabsByPlace(QWidget* window);

} // namespace platform
