// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prng.h"

#include <span>
#include <string>
#include <string_view>

namespace makebook {

using Phrases = std::span<const std::string_view>;

// The phrases one slot of a pattern draws from ("theme", "heart", "teaching",
// ...). Throws std::out_of_range for a slot the phrasebook does not have.
Phrases slotPhrases(std::string_view slot);

// Fills the slots of a pattern. "{theme}" draws a phrase of the slot "theme"
// that this expansion has not used yet, "{^theme}" draws one and capitalises
// it, "{@2}" repeats the second plain phrase (one without slots) drawn
// while filling the same pattern. A drawn phrase may hold slots of its own, which are
// filled in turn.
std::string expand(std::string_view pattern, Prng& prng);

// The text with its first letter (after any opening quote) in upper case.
std::string capitalised(std::string text);

} // namespace makebook
