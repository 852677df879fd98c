// SPDX-License-Identifier: GPL-3.0-or-later
#include "caption.h"

#include "core/apptitle.h"

namespace reading {

QString AssignCaption(const QString& FromPage, const QString& ToPage, const QString& roman,
                      bool queryActive)
{
    const QString section = roman.isEmpty() ? QString() : QStringLiteral(" - Section: ") + roman;
    if (ToPage == FromPage || queryActive)
        return AppTitle + section + QStringLiteral("  p.") + FromPage;
    // A hyphen before a negative page would read as a double dash ("3--5").
    const bool negative = FromPage.startsWith(u'-') || ToPage.startsWith(u'-');
    return AppTitle + section + QStringLiteral("  pp.") + FromPage +
           (negative ? QStringLiteral(" to ") : QStringLiteral("-")) + ToPage;
}

} // namespace reading
