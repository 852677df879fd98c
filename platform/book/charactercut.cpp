// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/charactercut.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The most units of one character looked at on each side of a cut: more
// than the longest joined emoji takes.
constexpr qsizetype NearCut = 64;

} // namespace

qsizetype characterCut(QStringView text, qsizetype length)
{
    const qsizetype cut = std::clamp<qsizetype>(length, 0, text.size());
    // A line break of CR LF counts as two characters, as everywhere in the
    // program's texts.
    if (cut == 0 || cut == text.size() || (text[cut - 1] == u'\r' && text[cut] == u'\n'))
        return cut;
    // Only the units near the cut decide where its character begins; a long
    // body is not taken whole.
    const qsizetype from = std::max<qsizetype>(0, cut - NearCut);
    const QStringView near = text.sliced(from, std::min(text.size(), cut + NearCut) - from);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, near.data(), near.size());
    characters.setPosition(cut - from);
    if (characters.isAtBoundary())
        return cut;
    const qsizetype start = characters.toPreviousBoundary();
    if (start > 0 || from == 0)
        return from + start;
    // No start within reach (a run of marks longer than any real letter
    // holds): at least no half of a surrogate pair.
    return text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate() ? cut - 1 : cut;
}

qsizetype unitsOfCharacters(QStringView text, qsizetype count)
{
    // Where a character ends depends only on what comes before it and on
    // the code point after it (at most two units); so the boundaries found
    // in a start of the text hold for the whole text, but for those within
    // two units of the start's end. The start is widened until it holds
    // `count` characters or is the whole text.
    qsizetype reach = std::min(text.size(), count + NearCut);
    for (;;) {
        const bool whole = reach == text.size();
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.data(), reach);
        qsizetype counted = 0;
        qsizetype end = 0;
        while (counted < count) {
            const qsizetype next = characters.toNextBoundary();
            if (next < 0 || (next > reach - 2 && !whole))
                break;
            // CR LF is one character to the finder and two to the program.
            counted += next - end == 2 && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1;
            end = counted > count ? end + 1 : next;
        }
        if (counted >= count || whole)
            return end;
        reach = std::min(text.size(), 2 * reach);
    }
}
