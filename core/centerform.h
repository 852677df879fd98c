// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

#include <functional>

class QWidget;

namespace platform {
class Desktop;
}

// Window placement on the usable screen (without panels and task bars), in
// twips. Sizes and positions mean the whole window, frame included; each is
// applied at once and again when the window manager has framed the window,
// since only then is the frame's size known.
// On a desktop that places every window itself (Wayland), a window is left
// where it is put.

// Places a window in the middle of the screen, its size unchanged.
void CenterForm(QWidget* window, const platform::Desktop& desktop);

// Places the top left corner of a window's frame at the point that
// `topLeft` gives for the window's outer size.
void PlaceForm(QWidget* window, const platform::Desktop& desktop,
               std::function<QPoint(QSize outerTwips)> topLeft);

// Gives a window an outer size; the client area is what the frame leaves.
// A window not yet shown takes the frame its window manager announced, when
// it was asked for one (platform::askForFrameExtent), so that it is mapped
// at its final size.
void SizeForm(QWidget* window, QSize outerTwips);

// Keeps a window's outer size at least this large.
void SetMinimumFormSize(QWidget* window, QSize outerTwips);
