// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

namespace platform {
struct Locations;
}

// The options a desktop program is expected to take:
//   --help, --version, --import FILE [--to BOOK],
//   --export-notes FILE [--book BOOK], --import-notes FILE [--book BOOK],
//   --notes-folder DIR [--book BOOK], --sync [--book BOOK]
// With none of them the program opens its window.

// True when the arguments (the program name first) ask for the terminal
// rather than the window: help, the version or an import.
bool runsInTerminal(const QStringList& arguments);

// Does in the terminal what the arguments ask for and returns the exit
// status: 0 when done, 1 when an import or a sync failed, 2 for arguments
// the program does not take, 3 when some notes of --import-notes could not
// be placed or --sync kept notes changed on two machines. An import prints a
// progress line and a summary; a Jet file is imported to BOOK, by default
// the per-user book place.
int runCommandLine(const QStringList& arguments, const platform::Locations& locations,
                   QTextStream& out, QTextStream& err);

// False, saying why, when an argument (the program name aside) is not
// UTF-8 text: Qt names files by text, and a path of other bytes would be
// read as, or written to, a file of another name.
bool checkArgumentBytes(int argc, char* argv[], QTextStream& err);

// For the window: the arguments left once Qt has taken its own must be
// none. Prints why to `err` and returns false otherwise.
bool checkWindowArguments(const QStringList& arguments, QTextStream& err);
