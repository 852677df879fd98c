// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagetip.h"

#include <cmath>

namespace reading {
namespace {

// A number as text with the blank that stands for a plus sign: " 12", "-3".
QString numberWithSign(qint64 value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

} // namespace

PageTip pageTipFor(int famMoveLeft, int famMoveTop, int scrollBarTopInFrame, int value, int maximum)
{
    const double offset = maximum == 0 ? 0.0 : PageTipWidth * 1.15 * value / maximum;
    const int left = famMoveLeft + int(std::lround(offset));
    const int top = famMoveTop + scrollBarTopInFrame - PageTipHeight + 20;
    return {QRect(left, top, PageTipWidth, PageTipHeight),
            QStringLiteral("Page ") + numberWithSign(value)};
}

} // namespace reading
