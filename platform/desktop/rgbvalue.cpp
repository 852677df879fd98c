// SPDX-License-Identifier: GPL-3.0-or-later
#include "rgbvalue.h"

namespace platform {

QColor colorFromRgbValue(qint32 value)
{
    // Bits above the blue byte (system colour flags in some stored values)
    // carry no colour.
    const auto v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 rgbValueFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return qint32(rgb.red() + 256 * rgb.green() + 65536 * rgb.blue());
}

} // namespace platform
