// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/printer.h"

#include <QRect>
#include <QSize>
#include <QStringList>

namespace output {

// The print layout: a sheet of 11400 x 8775 twips with a text area of
// 11250 x 8100 twips at 105, 105, in Arial 11.25 point bold, whatever the
// display settings are.
struct PrintLayout {
    static constexpr QSize Sheet{11400, 8775};
    static constexpr QRect TextArea{105, 105, 11250, 8100};
    static QFont font();
};

// Lays the texts out in the print layout's text area: each text starts on a
// sheet of its own, CR LF (or a lone CR or LF) starts a new line, a tab
// moves on to the next column of eight characters, long lines wrap at words
// at the area's width, and a text longer than the area goes on on further
// sheets, breaking between lines. Every text gets at least one sheet, an
// empty text a blank one.
platform::PrintedText layOutForPrint(const QStringList& texts);

} // namespace output
