// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/messages.h"

#include "core/apptitle.h"

// Fixes the title and the button set of the platform's message box for its callers; in askYesNo an
// answer other than Yes counts as false.
void showMessage(platform::MessageBox& box, QWidget* parent, const QString& text,
                 platform::MessageIcon icon)
{
    box.show(parent, AppTitle, text, icon, platform::MessageButtons::Ok);
}

bool askYesNo(platform::MessageBox& box, QWidget* parent, const QString& text)
{
    return box.show(parent, AppTitle, text, platform::MessageIcon::Question,
                    platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}
