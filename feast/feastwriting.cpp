#include "feast/feastwriting.h"

#include "core/apptitle.h"

#include <QRegularExpression>

namespace feast {
namespace {

const QString CrLf = QStringLiteral("\r\n");

constexpr int LineTextLength = 70;

// Blanks at both ends removed; other characters stay.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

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
    QString document;
    for (const QString& writing : writings)
        document += writing + CrLf + CrLf + CrLf + PageBreakMarker + CrLf + CrLf + CrLf;
    return document;
}

QString selectionLine(const QVariant& page, const QVariant& body)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QString text = trimBlanks(body.toString()).left(LineTextLength);
    return QStringLiteral("Page: ") + trimBlanks(page.toString()) + QStringLiteral("    ") +
           QString(text).replace(lineBreak, QStringLiteral(" ")) + QStringLiteral("...");
}

} // namespace feast
