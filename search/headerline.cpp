// SPDX-License-Identifier: GPL-3.0-or-later
#include "headerline.h"

#include "core/listtext.h"
#include "platform/book/pagevalue.h"

namespace search {

QString headerLine(const QVariant& page, const QVariant& body)
{
    const QString excerpt = oneLineExcerpt(body.toString(), HeaderExcerptLength);
    return QStringLiteral(" Page: ") + platform::pageText(page) + QStringLiteral("  ") + excerpt +
           QStringLiteral("...");
}

} // namespace search
