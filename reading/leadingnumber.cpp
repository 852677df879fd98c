// SPDX-License-Identifier: GPL-3.0-or-later
#include "leadingnumber.h"

namespace reading {

qint64 leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Clamping after each digit keeps value * 10 + 9 far inside 64 bits, however many digits
    // follow.
    constexpr qint64 cap = qint64(1) << 40;
    qint64 value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = qMin(cap, value * 10 + (text[i].unicode() - '0'));
    return negative ? -value : value;
}

} // namespace reading
