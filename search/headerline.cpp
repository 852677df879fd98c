#include "headerline.h"

namespace search {
namespace {

// The text without the blanks at either end; other white space stays.
QStringView stripBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.sliced(start, end - start);
}

} // namespace

QString headerLine(const QVariant& page, const QVariant& body)
{
    QString excerpt;
    if (!body.isNull()) {
        const QString text = body.toString();
        excerpt = stripBlanks(text).left(HeaderExcerptLength).toString();
        // One line in a list: a CR LF, or a lone CR or LF, is one blank.
        excerpt.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        excerpt.replace(QLatin1Char('\r'), QLatin1Char(' '));
        excerpt.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    const QString pageText = page.isNull() ? QString() : QString::number(page.toLongLong());
    return QStringLiteral(" Page: ") + pageText + QStringLiteral("  ") + excerpt +
           QStringLiteral("...");
}

} // namespace search
