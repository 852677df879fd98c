// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "booksection.h"

#include <filesystem>
#include <vector>

namespace makebook {

// Writes the book to `path` as an SQLite book file holding tblMain, the book
// repeated `copies` times with IDs counting on from 1 across the copies. The
// file is written beside `path` under a temporary name and renamed into
// place at the end, so `path` never holds half a book. Throws
// std::runtime_error on failure; `path` is then left as it was.
void writeBookFile(const std::filesystem::path& path, const std::vector<BookSection>& book,
                   int copies);

} // namespace makebook
