// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/copytext.h"

#include "core/messages.h"

#include "platform/desktop/platform.h"

namespace output {

// Replaces the clipboard's contents with a selection of two or more characters; for a shorter one,
// the empty one included, it returns before the clipboard is cleared.
bool copyToClipboard(platform::Platform& platform, QWidget* parent, const QString& selected,
                     const QString& refusal)
{
    if (selected.size() < 2) {
        showMessage(platform.messageBox(), parent, refusal);
        return false;
    }
    platform::Desktop& desktop = platform.desktop();
    desktop.clearClipboard();
    desktop.setClipboardText(selected);
    return true;
}

} // namespace output
