// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

// The SHA-256 of a section's body: of its UTF-8 bytes as SQLite holds them.
using BodySha256 = std::array<std::uint8_t, 32>;

// With the processor's SHA instructions where it has them.
BodySha256 bodySha256(std::string_view utf8);

} // namespace platform
