// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagesearch.h"

#include "reading/pagetext.h"

#include "platform/desktop/textbox.h"

#include <algorithm>

namespace search {

bool SearchCurrentTxtBox(platform::TextBox& txtMain, const QString& findText)
{
    const QString page = txtMain.text();
    const int length = int(findText.size());
    const int start = txtMain.selStart();
    // A caret at the page's start is where a composition that found nothing
    // leaves it: the page is done with, unless an occurrence begins there.
    if (start == 0 && reading::findInShownPage(QStringView(page).left(length), findText) != 0)
        return false;
    const int from = start + std::max(length - 1, 1);
    const int found = reading::findInShownPage(page, findText, from);
    if (found < 0)
        return false;
    txtMain.select(found, length);
    txtMain.setFocus();
    return true;
}

void selectFirstOccurrence(platform::TextBox& txtMain, const QString& findText)
{
    txtMain.setFocus();
    const int found = reading::findInShownPage(txtMain.text(), findText);
    if (found >= 0)
        txtMain.select(found, int(findText.size()));
}

} // namespace search
