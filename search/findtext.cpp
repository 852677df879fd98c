// SPDX-License-Identifier: GPL-3.0-or-later
#include "findtext.h"

#include "core/listtext.h"

namespace search {

QString findTextFor(const QString& typed, bool wholeWord)
{
    const QString text = trimBlanks(typed);
    return wholeWord ? QLatin1Char(' ') + text + QLatin1Char(' ') : text;
}

} // namespace search
