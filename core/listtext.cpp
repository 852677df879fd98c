#include "core/listtext.h"

#include <algorithm>

QString trimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.sliced(start, end - start).toString();
}

qsizetype characterCut(QStringView text, qsizetype length)
{
    const qsizetype cut = std::clamp<qsizetype>(length, 0, text.size());
    if (cut > 0 && cut < text.size() && text[cut - 1].isHighSurrogate() &&
        text[cut].isLowSurrogate())
        return cut - 1;
    return cut;
}

QString oneLineExcerpt(QStringView text, qsizetype length)
{
    QString excerpt = trimBlanks(text);
    excerpt.truncate(characterCut(excerpt, length));
    excerpt.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    excerpt.replace(u'\r', u' ');
    excerpt.replace(u'\n', u' ');
    return excerpt;
}
