// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

// The SHA-256 of a section's body: of its UTF-8 bytes as SQLite holds them.
using BodySha256 = std::array<std::uint8_t, 32>;

// Both with the processor's SHA instructions where it has them.
BodySha256 bodySha256(std::string_view utf8);

// The SHA-256 of bytes given a piece at a time: of what is known by its
// bodies' hashes.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    // Of every byte added so far.
    BodySha256 result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
