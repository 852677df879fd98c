// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {
class TextBox;
}

namespace search {

// Looks in the page for the next occurrence of `findText` after the current
// selection (or caret) and selects it, giving the page the focus. The search
// goes on from the last character of the selection, so that in whole-word
// matching a word right after the selected one, sharing its blank, is found;
// a text of one character steps on past its own occurrence. A caret at the
// page's start means nothing of the page has been visited, unless an
// occurrence begins there. True when an occurrence was selected.
bool SearchCurrentTxtBox(platform::TextBox& txtMain, const QString& findText);

// Selects the first occurrence of `findText` in the page, at the page's
// first character too, and gives the page the focus. An occurrence the page
// does not show (past the display limit) is not selected.
void selectFirstOccurrence(platform::TextBox& txtMain, const QString& findText);

} // namespace search
