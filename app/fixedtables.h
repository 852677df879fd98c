// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feast/feasttable.h"

#include <QString>
#include <QStringList>

struct ViewFlags;

// The tables fixed for the whole run.
struct FixedTables {
    QStringList SectionTitles;        // the 15 titles of the parts of the book, in order
    feast::FeastRows FeastTable;      // feasts 1 to 19 at indices 0 to 18
};

// Fills the fixed tables and clears the section-list and page-search flags.
// Running it again gives the same result.
void InitTables(FixedTables& tables, ViewFlags& flags);
