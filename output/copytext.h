// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace platform {
class Platform;
}

namespace output {

// Puts a selected text on the clipboard as plain text, replacing whatever
// was there. A selection shorter than two characters is refused with
// `refusal` (information icon) and the clipboard is left alone. True when
// copied.
bool copyToClipboard(platform::Platform& platform, QWidget* parent, const QString& selected,
                     const QString& refusal);

} // namespace output
