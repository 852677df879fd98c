// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace platform {
class Platform;
struct JetBookCount;
} // namespace platform

// When the book that start-up finds is a Microsoft Jet database, asks the
// reader whether to import it, before any window opens, and on Yes imports
// it into the per-user book place (the first place start-up tries, so that
// the next start opens it without asking), with a progress dialog when it
// takes a while. True when start-up can go on; false when the program must
// end: the reader said No, or the Jet book cannot be imported (the reader
// has been told why, and nothing was written). `ending` tells whether the
// program is being ended (a termination signal): the question and the
// import then stop as on No, nothing written and nothing more shown.
bool offerJetImport(platform::Platform& platform, const std::function<bool()>& ending);

// "6 sections and 3 notes", "1 section and no note".
QString sectionsAndNotes(const platform::JetBookCount& count);
