// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/commondialogs.h"

#include <QString>
#include <QStringList>

namespace platform {
class Printer;
}

namespace output {

// Prints one text in the print layout (see printlayout.h), continued on
// further sheets when it is longer than the text area, on the printer and
// with the copies chosen in the print dialog. Callers show the print dialog
// first. False with `error` set to the reason when it could not be printed.
bool PrintText(platform::Printer& printer, const platform::PrintChoice& choice, const QString& text,
               QString* error);

// Prints several texts in one print job, each starting on a sheet of its
// own. Printing into a file, one job makes one file, so texts that belong
// together are printed with one call.
bool PrintTexts(platform::Printer& printer, const platform::PrintChoice& choice,
                const QStringList& texts, QString* error);

} // namespace output
