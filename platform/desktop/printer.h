// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commondialogs.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace platform {

// One line of text on a sheet: its text and the left end of its baseline,
// in twips from the sheet's top left corner.
struct PrintedLine {
    QString text;
    QPoint baselineTwips;

    bool operator==(const PrintedLine&) const = default;
};

struct PrintedSheet {
    QList<PrintedLine> lines;

    bool operator==(const PrintedSheet&) const = default;
};

// Text laid out on sheets of one size in one font, ready to print. The
// lines are already wrapped and placed; the printer only draws them.
struct PrintedText {
    QSize sheetTwips;
    QFont font; // its point size is the printed size
    QList<PrintedSheet> sheets;
};

// Prints text on the chosen printer.
class Printer {
public:
    virtual ~Printer() = default;
    // Prints the sheets in order, each on a page of its own, at their real
    // size (1440 twips to the inch), shrunk to fit a printable area smaller
    // than a sheet, from the area's top left corner, as text (a PDF of it
    // can be searched), `choice.copies` times.
    // One call is one print job. False with `error` set when the text could
    // not be printed.
    virtual bool printText(const PrintedText& text, const PrintChoice& choice, QString* error) = 0;
};

} // namespace platform
