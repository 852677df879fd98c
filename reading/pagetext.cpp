// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagetext.h"

#include "core/listtext.h"
#include "platform/book/textmatch.h"

namespace reading {

QString pageTextForDisplay(const QString& pageText)
{
    if (pageText.size() <= DisplayLimit)
        return pageText;
    // Never half a character before the note.
    return pageText.left(characterCut(pageText, DisplayLimit)) + QStringLiteral("\r\n\r\n-----------------\r\n") +
           QStringLiteral("WARNING: You requested more than 32,000 characters, which is more than "
                          "can be displayed. This output has been truncated to 31500 characters.");
}

int findSelectionStart(const QString& pageText, const QString& findText)
{
    if (findText.size() <= 1)
        return -1;
    // An occurrence at the very first character is selected too, so that a
    // page found by its first words shows them; the in-page find steps on
    // from such a selection.
    return findInShownPage(pageText, findText);
}

int findInShownPage(QStringView shownText, const QString& findText, int from)
{
    // Past the display limit a shown page holds only the truncation note.
    return int(platform::TextMatcher(findText).indexIn(shownText.left(DisplayLimit), from));
}

} // namespace reading
