// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/criteria.h"

#include <QString>

#include <array>
#include <optional>

namespace search {

// The query dialog's seven texts and the six connectives between them:
// joins[k] joins texts[k + 1] to the condition before it.
inline constexpr int QueryBoxes = platform::BodyQuery::MaxTerms;
using QueryTexts = std::array<QString, QueryBoxes>;
using QueryJoins = std::array<platform::BodyQuery::Join, QueryBoxes - 1>;

// The query of the dialog's rows, in row order: an empty text is skipped
// together with its connective, every other text is used exactly as typed
// (a text of blanks is a text). Nothing when the first text is empty.
std::optional<platform::BodyQuery> buildBodyQuery(const QueryTexts& texts, const QueryJoins& joins);

} // namespace search
