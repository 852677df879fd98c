#include "caption.h"

#include "core/apptitle.h"

namespace reading {

QString AssignCaption(const QString& FromPage, const QString& ToPage, const QString& roman,
                      bool queryActive)
{
    const QString section = roman.isEmpty() ? QString() : QStringLiteral(" - Section: ") + roman;
    if (ToPage == FromPage || queryActive)
        return AppTitle + section + QStringLiteral("  p.") + FromPage;
    return AppTitle + section + QStringLiteral("  pp.") + FromPage + QLatin1Char('-') + ToPage;
}

} // namespace reading
