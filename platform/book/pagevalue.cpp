// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/pagevalue.h"

#include <cmath>

namespace platform {

std::optional<qint64> pageNumber(const QVariant& page)
{
    if (page.isNull())
        return std::nullopt;
    if (page.typeId() == QMetaType::LongLong)
        return page.toLongLong();
    bool ok = false;
    const double value = page.toDouble(&ok);
    // 2^63 is the first whole double past the range; -2^63 is in it.
    constexpr double Past = 9223372036854775808.0;
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || value >= Past || value < -Past)
        return std::nullopt;
    return qint64(value);
}

QString pageText(const QVariant& page)
{
    return page.isNull() ? QString() : QString::number(page.toLongLong());
}

} // namespace platform
