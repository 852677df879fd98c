// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/notesinstep/journalrecord.h"

#include <QString>

#include <map>
#include <unordered_map>
#include <vector>

namespace platform {
class BookFile;
class BookIndex;
}

namespace annotations {

// Finds the sections that records name in this book, which may be another
// edition than the one they were made on: a section of the same ID and body
// at once; the others by the import's placing rules (ID and body, body,
// 90 % of words), with the body the journal carries. `sections` holds one
// of each slot key's sections; `places` gets the ID here of each key placed.
// With `open`, the whole index of the same book open in the program, the
// bodies' hashes come from it rather than from the file. False with `error`
// when the book cannot be read.
bool placeSections(platform::BookFile& book, const platform::BookIndex* open,
                   const std::map<QString, const RecordSection*>& sections, std::unordered_map<QString, qint64>* places,
                   QString* error);

} // namespace annotations
