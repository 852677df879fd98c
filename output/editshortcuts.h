// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace output {

// Ctrl+C and Ctrl+X are the Edit menu's Copy and the File menu's Exit. In a
// box the reader types into they keep their editing meaning: Ctrl+C copies
// the box's own selection when it has one and is the menu's Copy when it has
// none, and Ctrl+X always cuts (or does nothing in a read-only box), so it
// never ends the program. The page box, which is not edited, leaves both to
// the menus as it is.
void keepEditingShortcuts(QLineEdit& box);
void keepEditingShortcuts(QPlainTextEdit& box);

} // namespace output
