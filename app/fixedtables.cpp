// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixedtables.h"

#include "reading/sectiontitles.h"
#include "reading/viewflags.h"

void InitTables(FixedTables& tables, ViewFlags& flags)
{
    // The titles are appended below, so the list is emptied first; without this a second call
    // would leave each title in it twice.
    tables.SectionTitles.clear();
    for (const auto& title : reading::SectionTitleTexts)
        tables.SectionTitles.append(QStringView(title.data(), qsizetype(title.size())).toString());

    feast::fillFeastTable(tables.FeastTable);

    flags.SectionListFilling = false;
    flags.PageSearchActive = false;
}
