#include "fixedtables.h"

#include "reading/sectiontitles.h"
#include "reading/viewflags.h"

void InitTables(FixedTables& tables, ViewFlags& flags)
{
    tables.SectionTitles.clear();
    for (const auto& title : reading::SectionTitleTexts)
        tables.SectionTitles.append(QStringView(title.data(), qsizetype(title.size())).toString());

    tables.FeastTable = {{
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

    flags.SectionListFilling = false;
    flags.PageSearchActive = false;
}
