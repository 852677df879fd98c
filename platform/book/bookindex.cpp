// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookindex.h"

#include "pagevalue.h"
#include "textmatch.h"

#include <algorithm>

#include <sys/mman.h>

namespace platform {
namespace {

// The entry for `index` in a list of (index, value) sorted by index, or
// the end.
template <typename Entries>
auto entryAt(Entries& entries, std::size_t index)
{
    // The list must be sorted by index. The search stops at the first entry not below `index`,
    // which may belong to a later section: with entries for 3 and 7, asking for 5 stops at 7, and
    // the comparison turns that into the end.
    const auto found = std::lower_bound(entries.begin(), entries.end(), index,
                                        [](const auto& entry, std::size_t i) { return entry.first < i; });
    return found != entries.end() && found->first == index ? found : entries.end();
}

} // namespace

// New text goes into the last buffer, which is made on first use. Buffers taken over from another
// object keep their places before it or become the last themselves.
std::string& FoldedBodies::text()
{
    if (m_texts.empty())
        m_texts.emplace_back();
    return m_texts.back();
}

void FoldedBodies::reserve(std::size_t sections, std::size_t bytes)
{
    m_segment.reserve(m_segment.size() + sections);
    m_start.reserve(m_start.size() + sections);
    m_length.reserve(m_length.size() + sections);
    std::string& into = text();
    into.reserve(bytes);
    // Large pages for the folded text: filling a book's worth of small pages
    // one fault at a time costs more than folding the text, and so does
    // giving them back at exit.
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    // The start is rounded up and the end down, so that the advice covers only whole large pages
    // inside the buffer. A buffer at 3 MB with room for 6 MB gives 4 MB to 8 MB; one too small to
    // hold a whole large page gives no range and is skipped.
    const auto begin = (reinterpret_cast<std::uintptr_t>(into.data()) + Huge - 1) & ~(Huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(into.data()) + into.capacity()) & ~(Huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Gives the memory behind the unused end of the last buffer back to the system without changing
// the string's capacity. Text can still be appended afterwards, as the pages come back when they
// are written to.
void FoldedBodies::releaseUnusedRoom()
{
    if (m_texts.empty())
        return;
    // The last large page is taken whole at its first byte; a part of the
    // book read side by side leaves most of one unused, and every part
    // leaving one is several megabytes at the peak.
    const std::string& last = m_texts.back();
    constexpr std::uintptr_t Page = 4096;
    // Released pages lose what they held, so the start is rounded up past the text and its closing
    // zero byte, and the end down so that nothing behind the buffer is touched. For a buffer
    // starting on a page boundary with 5000 bytes of text, the first 8192 bytes stay.
    const auto begin = (reinterpret_cast<std::uintptr_t>(last.data()) + last.size() + 1 + Page - 1) &
                       ~(Page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(last.data()) + last.capacity()) & ~(Page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void FoldedBodies::append(std::string_view utf8Body)
{
    std::string& into = text();
    // The length is measured in the buffer after folding, since folding can change the number of
    // bytes. Bodies follow each other without a separator, which findForward relies on; an empty
    // body still gets its entry, so that positions here match the sections.
    const std::size_t start = into.size();
    appendFoldedUtf8(into, utf8Body);
    m_segment.push_back(std::uint32_t(m_texts.size() - 1));
    m_start.push_back(start);
    m_length.push_back(std::uint32_t(into.size() - start));
}

void FoldedBodies::append(FoldedBodies&& more)
{
    // The buffers are moved over, not joined, so each start stays right within its own buffer and
    // only the buffer numbers shift. With two buffers held here, number 0 of `more` becomes 2.
    const auto offset = std::uint32_t(m_texts.size());
    for (std::string& text : more.m_texts)
        m_texts.push_back(std::move(text));
    for (const std::uint32_t segment : more.m_segment)
        m_segment.push_back(segment + offset);
    m_start.insert(m_start.end(), more.m_start.begin(), more.m_start.end());
    m_length.insert(m_length.end(), more.m_length.begin(), more.m_length.end());
    more = FoldedBodies();
}

std::uint32_t BookIndex::titleIndex(const QVariant& roman)
{
    // Only text titles are looked up and shared. A value of another type, NULL included, gets a
    // new entry at each call.
    if (roman.typeId() == QMetaType::QString) {
        const QString title = roman.toString();
        const auto found = m_titleIndex.constFind(title);
        if (found != m_titleIndex.constEnd())
            return *found;
        // Stored before the title is added below, while the size of the list is still the number
        // the title will get.
        m_titleIndex.insert(title, std::uint32_t(m_titles.size()));
    }
    m_titles.push_back(roman);
    return std::uint32_t(m_titles.size() - 1);
}

// Searches each buffer's bodies as one stretch of text instead of one by one, then works out which
// body a hit lies in. Returns the first body at or after `from` that holds a whole occurrence, or
// -1.
qsizetype FoldedBodies::findForward(const TextMatcher& matcher, std::size_t from) const
{
    // Counted in UTF-8 bytes, as the starts and lengths are.
    const std::size_t needle = matcher.foldedNeedle().toUtf8().size();
    std::size_t i = from;
    while (i < size()) {
        // Bodies i to last - 1 lie end to end in one buffer.
        const std::uint32_t segment = m_segment[i];
        // Buffer numbers never fall from one body to the next, so a binary search finds where this
        // buffer's bodies end.
        const std::size_t last =
            std::size_t(std::upper_bound(m_segment.begin() + qsizetype(i), m_segment.end(), segment) -
                        m_segment.begin());
        const std::string_view text = m_texts[segment];
        const std::size_t begin = m_start[i];
        const std::size_t end = m_start[last - 1] + m_length[last - 1];
        std::size_t at = begin;
        while (at < end) {
            const std::size_t hit = matcher.findInFoldedUtf8(text.substr(at, end - at));
            if (hit == std::string_view::npos)
                break;
            const std::size_t offset = at + hit;
            // The body the occurrence begins in: the last to start at or
            // before it. An occurrence that runs on into the next body is
            // in neither.
            const std::size_t body =
                std::size_t(std::upper_bound(m_start.begin() + qsizetype(i),
                                             m_start.begin() + qsizetype(last), offset) -
                            m_start.begin()) - 1;
            // With bodies starting at 0 and 10, a needle of 4 bytes found at 8 would end at 12,
            // beyond the first body, so it is passed over. The search goes on one byte later, at
            // 9, so that an occurrence overlapping this one is not missed.
            if (offset + needle <= m_start[body] + m_length[body])
                return qsizetype(body);
            at = offset + 1;
        }
        i = last;
    }
    return -1;
}

void BookIndex::reserve(std::size_t sections, std::size_t textBytes)
{
    const std::size_t total = m_ids.size() + sections;
    m_ids.reserve(total);
    m_pageNumbers.reserve(total);
    m_pageKinds.reserve(total);
    m_titleOf.reserve(total);
    m_bodyNull.reserve(total);
    // With no text expected, as when rows come through appendUnfolded, the folded text and the
    // hashes get no room.
    if (textBytes > 0) {
        m_folded.reserve(sections, textBytes);
        m_bodySha256.reserve(total);
    }
}

// A NULL body is folded and hashed as an empty one, which keeps both lists in step with the
// sections; only m_bodyNull tells the two apart. The hash is taken of the body as given, not of
// its folded form.
void BookIndex::append(qint64 id, const QVariant& page, const QVariant& roman,
                       const QVariant& note, std::optional<std::string_view> utf8Body)
{
    appendUnfolded(id, page, roman, note, !utf8Body);
    m_folded.append(utf8Body.value_or(std::string_view()));
    m_bodySha256.push_back(platform::bodySha256(utf8Body.value_or(std::string_view())));
}

// Sections must come in rising ID order, since indexOfId searches the IDs by halves. Page numbers
// get a 0 even where there is none, to keep positions aligned, so the kind must be checked before
// the number is used.
void BookIndex::appendUnfolded(qint64 id, const QVariant& page, const QVariant& roman,
                               const QVariant& note, bool bodyIsNull)
{
    m_ids.push_back(id);
    if (page.isNull()) {
        m_pageKinds.push_back(PageKind::Null);
        m_pageNumbers.push_back(0);
    } else if (page.typeId() == QMetaType::LongLong) {
        m_pageKinds.push_back(PageKind::Number);
        m_pageNumbers.push_back(page.toLongLong());
    } else {
        m_pageKinds.push_back(PageKind::Other);
        m_pageNumbers.push_back(0);
        // The ID is already in the list, so this section's index is the size less one. Adding at
        // the end keeps the list sorted for entryAt.
        m_otherPages.emplace_back(m_ids.size() - 1, page);
    }
    // Neighbouring sections mostly share their part's title.
    const bool sameTitle = !m_titleOf.empty() && m_titles[m_titleOf.back()] == roman &&
                           m_titles[m_titleOf.back()].typeId() == roman.typeId();
    m_titleOf.push_back(sameTitle ? m_titleOf.back() : titleIndex(roman));
    if (note.isValid())
        m_notes.emplace_back(m_ids.size() - 1, note);
    m_bodyNull.push_back(bodyIsNull);
}

QVariant BookIndex::page(std::size_t index) const
{
    switch (m_pageKinds[index]) {
    case PageKind::Null: return {};
    case PageKind::Number: return m_pageNumbers[index];
    case PageKind::Other: break;
    }
    const auto found = entryAt(m_otherPages, index);
    return found != m_otherPages.end() ? found->second : QVariant();
}

// The reference points into the list of notes, or to one shared empty value, so it must not be
// kept across a call that changes the notes.
const QVariant& BookIndex::note(std::size_t index) const
{
    static const QVariant none;
    const auto found = entryAt(m_notes, index);
    return found != m_notes.end() ? found->second : none;
}

void BookIndex::setNote(std::size_t index, const QVariant& note)
{
    const auto held = entryAt(m_notes, index);
    if (held != m_notes.end()) {
        if (note.isValid())
            held->second = note;
        else
            m_notes.erase(held);
    } else if (note.isValid()) {
        // Inserted in index order, which entryAt needs: with notes at 2 and 9, one for 5 goes
        // before 9.
        const auto after = std::upper_bound(
            m_notes.begin(), m_notes.end(), index,
            [](std::size_t i, const auto& entry) { return i < entry.first; });
        m_notes.emplace(after, index, note);
    }
}

// Every ID in `more` must be above those held here, or the ID search breaks. The page index is not
// updated, so finishPageIndex has to run after the last part is joined.
void BookIndex::append(BookIndex&& more)
{
    const std::size_t offset = m_ids.size();
    // Joining many parts in turn, each insert must grow the vector by
    // half again, not to the exact size, or every part copies all before it.
    const auto take = [](auto& into, auto& from) {
        into.insert(into.end(), std::make_move_iterator(from.begin()),
                    std::make_move_iterator(from.end()));
        from = {};
    };
    take(m_ids, more.m_ids);
    take(m_pageNumbers, more.m_pageNumbers);
    take(m_pageKinds, more.m_pageKinds);
    for (auto& [index, page] : more.m_otherPages)
        m_otherPages.emplace_back(index + offset, std::move(page));
    // Title numbers of `more` are translated into numbers here. If this index holds only "A" and
    // `more` holds "B", "A", the table becomes 1, 0, and its sections are renumbered through it.
    std::vector<std::uint32_t> titles;
    for (const QVariant& title : more.m_titles)
        titles.push_back(titleIndex(title));
    for (const std::uint32_t title : more.m_titleOf)
        m_titleOf.push_back(titles[title]);
    for (auto& [index, note] : more.m_notes)
        m_notes.emplace_back(index + offset, std::move(note));
    m_bodyNull.insert(m_bodyNull.end(), more.m_bodyNull.begin(), more.m_bodyNull.end());
    m_folded.append(std::move(more.m_folded));
    take(m_bodySha256, more.m_bodySha256);
    more = BookIndex();
}

std::optional<std::size_t> BookIndex::indexOfId(qint64 id) const
{
    const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (found == m_ids.end() || *found != id)
        return std::nullopt;
    return std::size_t(found - m_ids.begin());
}

// Prepares findPage in one of two ways. When every page is a number and none falls, the page
// numbers themselves are searched and m_byPage stays empty; otherwise m_byPage lists (page,
// section) pairs, leaving out sections whose page gives no number.
void BookIndex::finishPageIndex()
{
    m_byPage.clear();
    m_pagesInOrder = m_otherPages.empty() &&
                     std::find(m_pageKinds.begin(), m_pageKinds.end(), PageKind::Null) ==
                         m_pageKinds.end() &&
                     std::is_sorted(m_pageNumbers.begin(), m_pageNumbers.end());
    if (m_pagesInOrder)
        return;
    m_byPage.reserve(m_ids.size());
    auto other = m_otherPages.begin();
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        if (m_pageKinds[i] == PageKind::Number) {
            m_byPage.emplace_back(m_pageNumbers[i], i);
        } else if (m_pageKinds[i] == PageKind::Other) {
            if (const auto number = pageNumber(other->second))
                m_byPage.emplace_back(*number, i);
            // Moves on even when the value gave no number, since the list has one entry for each
            // section of this kind, in the same order.
            ++other;
        }
    }
    // Pages rise with the sections in a well-made book: then the index is
    // sorted already.
    if (!std::is_sorted(m_byPage.begin(), m_byPage.end()))
        std::sort(m_byPage.begin(), m_byPage.end());
}

// Finds the nearest section on that page, at or after `from` for a positive step, at or before it
// otherwise; -1 if there is none. A negative `from` counts as 0 going forward and finds nothing
// going back.
qsizetype BookIndex::findPage(qint64 page, qsizetype from, int step) const
{
    if (from < 0 && step < 0)
        return -1;
    const std::size_t start = std::size_t(std::max<qsizetype>(from, 0));
    if (m_pagesInOrder) {
        // The sections on that page are one run; the run's part at or after
        // `from`, or at or before it.
        const auto first = std::lower_bound(m_pageNumbers.begin(), m_pageNumbers.end(), page);
        const auto end = std::upper_bound(first, m_pageNumbers.end(), page);
        const std::size_t runBegin = std::size_t(first - m_pageNumbers.begin());
        const std::size_t runEnd = std::size_t(end - m_pageNumbers.begin());
        if (runBegin == runEnd)
            return -1;
        // With pages 1, 2, 2, 2, 3, page 2 runs from 1 up to but not including 4. Forward from 0
        // gives 1 and from 4 gives -1; backward from 4 gives 3 and from 0 gives -1.
        if (step > 0)
            return start < runEnd ? qsizetype(std::max(start, runBegin)) : -1;
        return start >= runBegin ? qsizetype(std::min(start, runEnd - 1)) : -1;
    }
    if (step > 0) {
        // Pairs sort by page, then section, so the first one not before (page, start) is the
        // answer if its page matches. With (5, 0), (5, 4), (7, 2), page 5 from 1 gives 4; going
        // back from 3, the search below gives 0.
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
