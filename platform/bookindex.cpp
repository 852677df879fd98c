/*
 * Collects the sections of a book column by column and answers lookups by id and by page number.
 * Position i in each column belongs to the same section, so both forms of append must extend them
 * all together. Body text is folded as it arrives and packed into shared buffers, and an index
 * filled separately can be joined on at the end. Appending leaves the page lookup alone, so
 * finishPageIndex has to run after the last append and before findPage.
 */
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
    // Rejects what no integer equals: 12.0 gives 12, 12.5 gives nothing. The bound stays below
    // 2^63, about 9.22e18, since converting a larger double to qint64 is undefined.
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return qint64(value);
}

} // namespace

std::string& FoldedBodies::text()
{
    if (m_texts.empty())
        m_texts.emplace_back();
    return m_texts.back();
}

void FoldedBodies::reserve(std::size_t bytes)
{
    text().reserve(bytes);
}

void FoldedBodies::append(std::string_view utf8Body)
{
    std::string& into = text();
    const std::size_t start = into.size();
    appendFoldedUtf8(into, utf8Body);
    // The start counts from the beginning of the section's own buffer, so a body is found by
    // buffer number and start together.
    m_segment.push_back(std::uint32_t(m_texts.size() - 1));
    m_start.push_back(start);
    m_length.push_back(std::uint32_t(into.size() - start));
}

void FoldedBodies::append(FoldedBodies&& more)
{
    // Taken before the buffers move in: with two buffers here, buffer 0 of `more` becomes buffer
    // 2. The starts need no shift, as each buffer moves over whole.
    const auto offset = std::uint32_t(m_texts.size());
    for (std::string& text : more.m_texts)
        m_texts.push_back(std::move(text));
    for (const std::uint32_t segment : more.m_segment)
        m_segment.push_back(segment + offset);
    m_start.insert(m_start.end(), more.m_start.begin(), more.m_start.end());
    m_length.insert(m_length.end(), more.m_length.begin(), more.m_length.end());
    more = FoldedBodies();
}

void BookIndex::append(qint64 id, const QVariant& page, const QVariant& roman,
                       const QVariant& note, std::optional<std::string_view> utf8Body)
{
    m_ids.push_back(id);
    m_pages.push_back(page);
    if (roman.typeId() == QMetaType::QString) {
        // Equal titles share one string's storage, because a copied QString refers to the same
        // data.
        const QString title = roman.toString();
        auto shared = m_titles.constFind(title);
        if (shared == m_titles.constEnd())
            shared = m_titles.insert(title, title);
        m_romans.emplace_back(*shared);
    } else {
        m_romans.push_back(roman);
    }
    m_notes.push_back(note);
    // A NULL body folds to the same empty text as an empty one; this flag alone tells them apart.
    m_bodyNull.push_back(!utf8Body);
    m_folded.append(utf8Body.value_or(std::string_view()));
}

void BookIndex::append(BookIndex&& more)
{
    const auto take = [](auto& into, auto& from) {
        into.insert(into.end(), std::make_move_iterator(from.begin()),
                    std::make_move_iterator(from.end()));
        from.clear();
    };
    take(m_ids, more.m_ids);
    take(m_pages, more.m_pages);
    take(m_romans, more.m_romans);
    take(m_notes, more.m_notes);
    m_bodyNull.insert(m_bodyNull.end(), more.m_bodyNull.begin(), more.m_bodyNull.end());
    more.m_bodyNull.clear();
    m_folded.append(std::move(more.m_folded));
}

std::optional<std::size_t> BookIndex::indexOfId(qint64 id) const
{
    // The binary search relies on ids having been appended in ascending order, across joined
    // indexes too.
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
    // Pairs sort by page, then by position, which lets findPage search for both at once.
    std::sort(m_byPage.begin(), m_byPage.end());
}

qsizetype BookIndex::findPage(qint64 page, qsizetype from, int step) const
{
    if (from < 0 && step < 0)
        return -1;
    const std::size_t start = std::size_t(std::max<qsizetype>(from, 0));
    if (step > 0) {
        // `from` itself counts as a match. With page 5 at positions 2 and 7, a search from 3 finds
        // 7 going forward and 2 going backward.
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
