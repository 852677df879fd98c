// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

namespace feast {

// A feast of the year: its name and its start date as English month name and
// day, without a year ("March 21").
struct Feast {
    QString name;
    QString startDate;
};

// The nineteen feasts in the order of the year, from the spring equinox:
// feast 1 at index 0.
inline constexpr int FeastCount = 19;
using FeastRows = std::array<Feast, FeastCount>;

// Fills the table with the nineteen feasts. Running it again gives the same
// table.
void fillFeastTable(FeastRows& rows);

// The feast as the wizard lists and cites it: "Splendor (March 21)".
QString feastItem(const Feast& feast);

} // namespace feast
