// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/defaultfeast.h"

#include <QLocale>

namespace feast {
namespace {

// A feast "qualifies" when it begins from 0 to this many days from today.
constexpr qint64 LookAheadDays = 18;

} // namespace

QDate startDateIn(const Feast& feast, int year)
{
    // Read without a year (the C locale's default year, 1900, is no leap
    // year, but no feast begins on February 29), then moved into `year`.
    const QDate monthAndDay = QLocale::c().toDate(feast.startDate, QStringLiteral("MMMM d"));
    if (!monthAndDay.isValid())
        return {};
    return QDate(year, monthAndDay.month(), monthAndDay.day());
}

int defaultFeastIndex(const FeastRows& rows, const QDate& today)
{
    int chosen = FeastCount - 1;
    for (int i = 0; i < FeastCount; ++i) {
        const QDate start = startDateIn(rows[std::size_t(i)], today.year());
        if (!start.isValid())
            continue;
        const qint64 days = today.daysTo(start);
        if (days >= 0 && days <= LookAheadDays)
            chosen = i;
    }
    return chosen;
}

} // namespace feast
