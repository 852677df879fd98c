// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {
class Platform;
}

// Names the application and sets its dialog font: what main() does with
// the application object before the start procedure.
void prepareVelmarinApplication();

// The start procedure: fills the fixed tables, reads the settings, offers
// to import a Jet book, shows the splash window, loads the main window and
// opens the book, then runs the program until the main window is closed.
// Returns the exit status: 0 after a normal end, 1 when no book could be
// found, imported or opened (nothing is then written to the settings
// store).
int runVelmarin(platform::Platform& platform);

// Ends the process with `status` once runVelmarin() has returned: everything
// the reader keeps is stored by then (the settings when the main window
// closed, each note when its section was left), so the application is not
// taken down piece by piece, which would only delay the end.
[[noreturn]] void endVelmarin(int status);
