// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prng.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace makebook {

// Line breaks inside a section's text.
inline constexpr std::string_view LineBreak = "\r\n";

// Writes the text of one section in the book's voice, drawing on the
// phrasebook. Each kind of section has its own shape and length.
class ProseWriter {
public:
    explicit ProseWriter(Prng& prng)
        : prng_(prng)
    {
    }

    // One line: a teaching or a quoted saying.
    std::string aphorism();
    // One paragraph of a few sentences.
    std::string passage();
    // A few paragraphs, now and then with a footnote marked by "*".
    std::string meditation();
    // Stanzas of four lines; lines end without punctuation.
    std::string verse();
    // A short story of one of the book's teachers, with a moral.
    std::string parable();
    // Paragraphs of teaching, with a story now and then, until the text is
    // at least `minimumLength` bytes long.
    std::string discourse(std::size_t minimumLength);

private:
    std::string_view sentencePattern();
    std::string paragraph(int sentences);

    Prng& prng_;
};

} // namespace makebook
