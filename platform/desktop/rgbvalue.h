// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace platform {

// Colours are kept as one number: red + 256 * green + 65536 * blue.
QColor colorFromRgbValue(qint32 value);
qint32 rgbValueFromColor(const QColor& color);

} // namespace platform
