// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace makebook {

// One row of tblMain as the generator builds it. The ID is given when the
// book is written, the note is always NULL.
struct BookSection {
    std::string body;
    std::optional<std::string> roman; // no value stores NULL
    int part = 0;                     // 0 for the front matter, then 1 to 15
    int page = 0;
};

} // namespace makebook
