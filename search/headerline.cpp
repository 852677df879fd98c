/*
 * Builds one index line from a section's page and body.
 */
#include "headerline.h"

#include "core/listtext.h"

namespace search {

QString headerLine(const QVariant& page, const QVariant& body)
{
    const QString excerpt = oneLineExcerpt(body.toString(), HeaderExcerptLength);
    // A NULL page would convert to 0, so it is tested first.
    const QString pageText = page.isNull() ? QString() : QString::number(page.toLongLong());
    return QStringLiteral(" Page: ") + pageText + QStringLiteral("  ") + excerpt +
           QStringLiteral("...");
}

} // namespace search
