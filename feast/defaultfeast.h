// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feast/feasttable.h"

#include <QDate>

namespace feast {

// The feast's start date in `year`. The table's month names are English
// whatever the system's language, so they are read in the C locale. Invalid
// when the text is not a month name and a day.
QDate startDateIn(const Feast& feast, int year);

// The index (0 for feast 1) of the feast to offer on `today`: the last feast
// in table order that begins today or within the next 18 days of this
// calendar year, or the last feast when none does (the intercalary days
// before it).
int defaultFeastIndex(const FeastRows& rows, const QDate& today);

} // namespace feast
