// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

#include <functional>

class QWidget;

namespace platform {

// The frame that the window manager puts around a window: its width and
// height beyond the client area. It is 0 x 0 until the window is framed,
// which happens only once the window is shown.
QSize frameExtent(const QWidget* window);

// Runs `place` now, and once more when the window manager has framed the
// window, so that `place` can measure the window by its frame (sizes and
// positions that mean the whole window). Later changes of the frame, as when
// the reader maximises the window, run nothing.
void placeByFrame(QWidget* window, std::function<void()> place);

} // namespace platform
