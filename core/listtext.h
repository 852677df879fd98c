#pragma once

#include <QString>
#include <QStringView>

// The text without its leading and trailing blanks. Blanks are spaces only:
// tabs and line breaks stay.
QString trimBlanks(QStringView text);

// The length of the text's first `length` UTF-16 units, made shorter where
// that cut would fall inside a character as the reader sees it (a surrogate
// pair such as an emoji, a letter and its accents, emoji joined into one), so
// that no part of a character is ever cut off.
qsizetype characterCut(QStringView text, qsizetype length);

// The UTF-16 units that the text's first `count` characters take, a
// character being what the reader sees as one (an emoji, a letter and its
// accents, emoji joined into one), except that CR LF counts as two. The
// whole text when it holds fewer.
qsizetype unitsOfCharacters(QStringView text, qsizetype count);

// The start of a section's text as one line of a list: without its outer
// blanks, at most its first `count` characters as the reader sees them, and
// each line break in them (CR LF, or a lone CR or LF) shown as one blank.
QString oneLineExcerpt(QStringView text, qsizetype count);
