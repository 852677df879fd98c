// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace reading {

// A text box shows at most this many characters of a page.
inline constexpr int DisplayLimit = 31500;

// What a section adds to the page text after its body.
inline const QString SectionBreak = QStringLiteral("\r\n\r\n");

// The page text as shown: whole when it fits, otherwise its first
// DisplayLimit characters (one fewer where the limit falls inside a
// character of two UTF-16 units) followed by the truncation note.
QString pageTextForDisplay(const QString& pageText);

// The 0-based start of the first occurrence of `findText` at or after `from`
// in a page as shown, compared without regard to case, that lies wholly in
// the book's text: an occurrence in the truncation note, or running into
// it, is none. -1 when there is none.
int findInShownPage(QStringView shownText, const QString& findText, int from = 0);

// The 0-based start of the first occurrence of `findText` in `pageText`,
// compared without regard to case, that the composition selects; -1 when
// none is selected. A find text of one character or none selects nothing.
int findSelectionStart(const QString& pageText, const QString& findText);

} // namespace reading
