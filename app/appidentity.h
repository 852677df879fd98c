// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names the program on the desktop: "Velmarin" to the window system and on
// the accessibility bus, where a screen reader takes the application's name.
// The settings file (~/.config/morvak/morvak.conf) and the book folders keep
// their names: their paths are built from fixed names, never from the
// application's.
void nameTheApplication();
