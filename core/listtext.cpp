// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listtext.h"

// Makes list text by trimming spaces, cutting to length and then flattening line breaks.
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

QString oneLineExcerpt(QStringView text, qsizetype count)
{
    QString excerpt = trimBlanks(text);
    excerpt.truncate(unitsOfCharacters(excerpt, count));
    // The pair goes first; replacing lone breaks first would turn one CR LF into two blanks.
    excerpt.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    excerpt.replace(u'\r', u' ');
    excerpt.replace(u'\n', u' ');
    return excerpt;
}
