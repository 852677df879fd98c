// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The one reading of UTF-8 that the book engine and the placing of notes
// share, so that what one takes for well-formed text the other does too.

// The code point of the sequence at `in` (of which `available` bytes may be
// read), with its length in bytes; -1 when the sequence is not well formed:
// a stray continuation byte, an overlong form, a surrogate, a code point
// past U+10FFFF or a sequence cut short.
int decodeUtf8(const unsigned char* in, std::size_t available, int& length);

// Whether every sequence of the text is well formed.
bool isWellFormedUtf8(std::string_view text);

// Writes `code` in UTF-8 at `out` (up to four bytes); the byte after it.
unsigned char* writeUtf8(unsigned char* out, char32_t code);

} // namespace platform
