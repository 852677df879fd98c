#pragma once

#include <QString>
#include <QStringList>

#include <array>

struct ViewFlags;

// A feast of the year: its name and its start date as month and day.
struct Feast {
    QString name;
    QString startDate; // "March 21"
};

// The tables fixed for the whole run.
struct FixedTables {
    QStringList SectionTitles;        // the 15 titles of the parts of the book, in order
    std::array<Feast, 19> FeastTable; // feasts 1 to 19 at indices 0 to 18
};

// Fills the fixed tables and clears the section-list and page-search flags.
// Running it again gives the same result.
void InitTables(FixedTables& tables, ViewFlags& flags);
