// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

namespace reading {

// The page tip that follows the scroll bar's thumb, in twips of the main
// window: it stands just above the scroll bar, overlapping it by 20 twips.
struct PageTip {
    QRect geometry;
    QString caption;
};

inline constexpr int PageTipWidth = 1380;
inline constexpr int PageTipHeight = 330;

PageTip pageTipFor(int famMoveLeft, int famMoveTop, int scrollBarTopInFrame, int value,
                   int maximum);

} // namespace reading
