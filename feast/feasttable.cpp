// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/feasttable.h"

namespace feast {

// Supplies the fixed feast table and the text form of one row. A row's position is its identity:
// the wizard fills its list in this order and selects by the index from defaultFeastIndex, which
// falls back to the last row. Dates must stay as full English month name and day, the form
// startDateIn parses. Starts lie 19 days apart, except that the last comes later than February 26.
void fillFeastTable(FeastRows& rows)
{
    rows = {{
        {QStringLiteral("Splendor"), QStringLiteral("March 21")},
        {QStringLiteral("Glory"), QStringLiteral("April 9")},
        {QStringLiteral("Beauty"), QStringLiteral("April 28")},
        {QStringLiteral("Grandeur"), QStringLiteral("May 17")},
        {QStringLiteral("Light"), QStringLiteral("June 5")},
        {QStringLiteral("Mercy"), QStringLiteral("June 24")},
        {QStringLiteral("Words"), QStringLiteral("July 13")},
        {QStringLiteral("Perfection"), QStringLiteral("August 1")},
        {QStringLiteral("Names"), QStringLiteral("August 20")},
        {QStringLiteral("Might"), QStringLiteral("September 8")},
        {QStringLiteral("Will"), QStringLiteral("September 27")},
        {QStringLiteral("Knowledge"), QStringLiteral("October 16")},
        {QStringLiteral("Power"), QStringLiteral("November 4")},
        {QStringLiteral("Speech"), QStringLiteral("November 23")},
        {QStringLiteral("Questions"), QStringLiteral("December 12")},
        {QStringLiteral("Honour"), QStringLiteral("December 31")},
        {QStringLiteral("Sovereignty"), QStringLiteral("January 19")},
        {QStringLiteral("Dominion"), QStringLiteral("February 7")},
        {QStringLiteral("Loftiness"), QStringLiteral("March 2")},
    }};
}

// The wizard also passes this text to the heading of the readings, so a new format changes them
// too.
QString feastItem(const Feast& feast)
{
    return feast.name + QStringLiteral(" (") + feast.startDate + QLatin1Char(')');
}

} // namespace feast
