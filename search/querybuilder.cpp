// SPDX-License-Identifier: GPL-3.0-or-later
#include "querybuilder.h"

namespace search {

std::optional<platform::BodyQuery> buildBodyQuery(const QueryTexts& texts, const QueryJoins& joins)
{
    if (texts[0].isEmpty())
        return std::nullopt;
    platform::BodyQuery query;
    query.terms.append({platform::BodyQuery::Join::And, texts[0]});
    // joins[k - 1] goes with texts[k]: the texts a, empty, c with the connectives OR, AND give a
    // AND c, the OR dropping out with its empty text.
    for (int k = 1; k < QueryBoxes; ++k) {
        if (!texts[k].isEmpty())
            query.terms.append({joins[k - 1], texts[k]});
    }
    return query;
}

} // namespace search
