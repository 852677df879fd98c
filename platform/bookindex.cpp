#include "bookindex.h"

#include "textmatch.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The whole number a page value equals, as a find for "page =" compares
// it: an integer as it is, anything else by its numeric value.
std::optional<qint64> pageNumber(const QVariant& page)
{
    if (page.isNull())
        return std::nullopt;
    if (page.typeId() == QMetaType::LongLong)
        return page.toLongLong();
    bool ok = false;
    const double value = page.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return qint64(value);
}

} // namespace

void FoldedBodies::append(std::string_view utf8Body)
{
    appendFoldedUtf8(m_text, utf8Body);
    m_starts.push_back(m_text.size());
}

void BookIndex::append(qint64 id, const QVariant& page, const QVariant& roman,
                       const QVariant& note, std::optional<std::string_view> utf8Body)
{
    m_ids.push_back(id);
    m_pages.push_back(page);
    if (roman.typeId() == QMetaType::QString) {
        const QString title = roman.toString();
        auto shared = m_titles.constFind(title);
        if (shared == m_titles.constEnd())
            shared = m_titles.insert(title, title);
        m_romans.emplace_back(*shared);
    } else {
        m_romans.push_back(roman);
    }
    m_notes.push_back(note);
    m_bodyNull.push_back(!utf8Body);
    m_folded.append(utf8Body.value_or(std::string_view()));
}

std::optional<std::size_t> BookIndex::indexOfId(qint64 id) const
{
    const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (found == m_ids.end() || *found != id)
        return std::nullopt;
    return std::size_t(found - m_ids.begin());
}

void BookIndex::finishPageIndex()
{
    m_byPage.clear();
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (const auto number = pageNumber(m_pages[i]))
            m_byPage.emplace_back(*number, i);
    }
    std::sort(m_byPage.begin(), m_byPage.end());
}

qsizetype BookIndex::findPage(qint64 page, qsizetype from, int step) const
{
    if (from < 0 && step < 0)
        return -1;
    const std::size_t start = std::size_t(std::max<qsizetype>(from, 0));
    if (step > 0) {
        const auto found =
            std::lower_bound(m_byPage.begin(), m_byPage.end(), std::make_pair(page, start));
        return found != m_byPage.end() && found->first == page ? qsizetype(found->second) : -1;
    }
    // The last entry not after (page, start).
    const auto after =
        std::upper_bound(m_byPage.begin(), m_byPage.end(), std::make_pair(page, start));
    if (after == m_byPage.begin())
        return -1;
    const auto found = std::prev(after);
    return found->first == page ? qsizetype(found->second) : -1;
}

} // namespace platform
