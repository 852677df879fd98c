// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace reading {

// The whole number at the start of a typed text, after leading blanks and an
// optional sign; 0 when the text does not begin with a number. "12abc" reads
// 12, "  12" reads 12, "abc" reads 0. Digits after a decimal point are
// dropped, and a number too long to be a page reads as a huge value, never
// as a wrapped-around one.
qint64 leadingNumber(QStringView text);

} // namespace reading
