// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

namespace platform {
class TextBox;
}

namespace annotations {

class NoteBox;

// At start, once the book is open: a note the reader was typing when the
// program last ended, kept in the recovery file, is offered for storing in
// its section (Yes stores it, No discards it). A file that cannot be used is
// moved aside and the reader told. The first page stays current afterwards.
void offerUnsavedNote(const reading::ReadingContext& context, NoteBox& noteBox,
                      platform::TextBox& txtNote);

} // namespace annotations
