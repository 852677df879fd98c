// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/feastwriting.h"

#include "core/apptitle.h"
#include "core/listtext.h"

namespace feast {
namespace {

// Builds the texts of the feast readings as plain strings and keeps nothing between calls. A
// heading is made once from community and feast, goes into each reading, and the finished readings
// are joined into one document.
const QString CrLf = QStringLiteral("\r\n");

constexpr int LineTextLength = 70;

} // namespace

QString feastHeading(const QString& communityName, const QString& feastItem)
{
    return communityName + QStringLiteral("  -  The Feast of ") + feastItem;
}

QString feastWriting(const QString& heading, const QVariant& roman, const QVariant& body,
                     const QVariant& page)
{
    return heading + CrLf + CrLf + trimBlanks(roman.toString()) + QStringLiteral("  ") +
           body.toString() + CrLf + CrLf + AppTitle + QStringLiteral(" p.") + page.toString();
}

QString feastDocument(const QStringList& writings)
{
    // An empty list gives an empty document, without a marker line.
    QString document;
    for (const QString& writing : writings)
        document += writing + CrLf + CrLf + CrLf + PageBreakMarker + CrLf + CrLf + CrLf;
    return document;
}

QString selectionLine(const QVariant& page, const QVariant& body)
{
    // The dots are added even to a short text, so page 12 with the text "Be kind" reads "Page: 12
    // Be kind...".
    return QStringLiteral("Page: ") + trimBlanks(page.toString()) + QStringLiteral("    ") +
           oneLineExcerpt(body.toString(), LineTextLength) + QStringLiteral("...");
}

} // namespace feast
