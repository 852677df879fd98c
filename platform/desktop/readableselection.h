// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

namespace platform {

// The contrast ratio of two colours, from 1 (the same) to 21 (black and
// white), by their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);

// The contrast that text a reader must read keeps with its ground.
inline constexpr double ReadableContrast = 4.5;

// The palette with its selection readable: where the selected text on the
// selection's colour falls short of ReadableContrast (in the active or the
// inactive group), that colour is made darker or lighter, its hue kept,
// until it is enough.
QPalette withReadableSelection(QPalette palette);

// Keeps the application palette's selection readable, now and whenever the
// palette changes, as when a theme switches to its dark scheme. The
// selection shows what a find found in the page, and the chosen row of
// every list.
void keepSelectionReadable();

} // namespace platform
