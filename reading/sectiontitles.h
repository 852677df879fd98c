// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

namespace reading {

// The titles of the book's fifteen parts, in book order: each is the roman value of its part.
inline constexpr std::array<std::u16string_view, 15> SectionTitleTexts = {
    u"The Gate of Morning",
    u"The Open Hand",
    u"The Lamp Within",
    u"Of Prayer and Stillness",
    u"The Fast and the Feast",
    u"Justice in the Market",
    u"The Oneness of Hearts",
    u"Detachment from the World",
    u"The Way of Service",
    u"Letters to the Seekers",
    u"The Garden of Patience",
    u"On Sorrow and Hope",
    u"The Covenant of Faithfulness",
    u"Counsels for the Household",
    u"The Promise of the Dawn",
};

} // namespace reading
