// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/printtext.h"

#include "output/printlayout.h"

#include "platform/desktop/printer.h"

namespace output {

// Prints by laying the texts out into sheets and handing them all to the printer in one call; a
// single text goes the same way, as a list of one.
bool PrintText(platform::Printer& printer, const platform::PrintChoice& choice, const QString& text,
               QString* error)
{
    return PrintTexts(printer, choice, QStringList{text}, error);
}

bool PrintTexts(platform::Printer& printer, const platform::PrintChoice& choice,
                const QStringList& texts, QString* error)
{
    return printer.printText(layOutForPrint(texts), choice, error);
}

} // namespace output
