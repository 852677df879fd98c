// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/charactercut.h"

#include <QString>
#include <QStringView>

// The text without its leading and trailing blanks. Blanks are spaces only:
// tabs and line breaks stay.
QString trimBlanks(QStringView text);

// The start of a section's text as one line of a list: without its outer
// blanks, at most its first `count` characters as the reader sees them, and
// each line break in them (CR LF, or a lone CR or LF) shown as one blank.
QString oneLineExcerpt(QStringView text, qsizetype count);
