#include "findtext.h"

namespace search {

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first] == u' ')
        ++first;
    while (end > first && text[end - 1] == u' ')
        --end;
    return text.sliced(first, end - first);
}

QString findTextFor(const QString& typed, bool wholeWord)
{
    const QString text = trimBlanks(typed);
    return wholeWord ? QLatin1Char(' ') + text + QLatin1Char(' ') : text;
}

} // namespace search
