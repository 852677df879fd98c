// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// The one cut of a text at a character as the reader sees it, shared by the
// lists and captions above and by the openings the notes file carries.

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
