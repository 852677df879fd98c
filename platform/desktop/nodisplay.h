// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Where Qt would abort because no display could be opened (its advice to
// reinstall the program does not help the reader), says plainly on the error
// output that none could be opened, and which variable named it, and ends
// the program with status 1. Called before the application object is made;
// every other message goes on as before.
void reportMissingDisplayPlainly();

} // namespace platform
