// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bodyhash.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class TextMatcher;

// The bodies of all sections folded with foldCase() and encoded as UTF-8,
// end to end in a few large buffers (one per part of the book read at
// once): half the bytes of UTF-16 to scan, and no allocation per section.
// A NULL body is empty here.
class FoldedBodies {
public:
    std::string_view body(std::size_t index) const
    {
        return std::string_view(m_texts[m_segment[index]]).substr(m_start[index], m_length[index]);
    }

    std::size_t size() const { return m_segment.size(); }
    // The first body at or after `from` that holds the matcher's text (not
    // empty), or -1. Each buffer is searched in one sweep, not body by body.
    qsizetype findForward(const TextMatcher& matcher, std::size_t from) const;

    // Room for `bytes` of folded text. Memory not yet written is only
    // reserved address space, so a generous guess costs nothing.
    void reserve(std::size_t sections, std::size_t bytes);
    // Folds the UTF-8 text of one more body onto the end.
    void append(std::string_view utf8Body);
    // Takes over the bodies of `more`, which follow these, without copying.
    void append(FoldedBodies&& more);
    // Gives back the pages of the room reserved past the last body.
    void releaseUnusedRoom();

private:
    std::string& text();

    std::vector<std::string> m_texts;
    // Body i is m_length[i] bytes at m_start[i] in m_texts[m_segment[i]].
    std::vector<std::uint32_t> m_segment;
    std::vector<std::size_t> m_start;
    std::vector<std::uint32_t> m_length;
};

// What the record sets keep of each section, in ID order: its key, page,
// part title and note as read, its body folded for finds, and the SHA-256
// of its body, taken on the same read (a book's bodies never change while
// it is open, so what knows the book by them needs no read of its own). The
// body as written is not held: it is read from the file when a page shows
// it, so the book's text is in memory once, folded.
class BookIndex {
public:
    std::size_t size() const { return m_ids.size(); }
    qint64 id(std::size_t index) const { return m_ids[index]; }
    qint64 lastId() const { return m_ids.empty() ? 0 : m_ids.back(); }
    QVariant page(std::size_t index) const;
    const QVariant& roman(std::size_t index) const { return m_titles[m_titleOf[index]]; }
    const QVariant& note(std::size_t index) const;
    bool bodyIsNull(std::size_t index) const { return m_bodyNull[index]; }
    // The folded bodies of the first sections: of all of them, but while a
    // find that read on ahead of the book's worker has added sections
    // without theirs (appendUnfolded).
    const FoldedBodies& foldedBodies() const { return m_folded; }
    // The SHA-256 of the body of a section whose folded body is held
    // (`index` below foldedBodies().size()); of no bytes for a NULL one.
    const BodySha256& bodySha256(std::size_t index) const { return m_bodySha256[index]; }

    // Room for `sections` more sections holding `textBytes` of text in all;
    // with no text, for sections added without their folded bodies.
    void reserve(std::size_t sections, std::size_t textBytes);
    // Adds the section that follows every section held (a greater ID). A
    // missing body is a NULL one.
    void append(qint64 id, const QVariant& page, const QVariant& roman, const QVariant& note,
                std::optional<std::string_view> utf8Body);
    // The same without the folded body, which finds then cannot search:
    // enough to move to the section and show it.
    void appendUnfolded(qint64 id, const QVariant& page, const QVariant& roman,
                        const QVariant& note, bool bodyIsNull);
    // Takes over the sections of `more`, whose IDs follow these.
    void append(BookIndex&& more);
    // Gives back the memory reserved for sections that did not come.
    void releaseUnusedRoom() { m_folded.releaseUnusedRoom(); }
    void setNote(std::size_t index, const QVariant& note);
    // The notes the sections have, as (index, note) in book order.
    const std::vector<std::pair<std::size_t, QVariant>>& notes() const { return m_notes; }

    // The index of the section with that ID, found by halving.
    std::optional<std::size_t> indexOfId(qint64 id) const;

    // Sorts the page index; called once the last section is in.
    void finishPageIndex();
    // The first index at or after `from` (step 1), or the last at or before
    // it (step -1), of a section whose page equals `page`; -1 for none.
    // Found by halving in the page index, so a page that no section begins
    // on costs no scan of the book.
    qsizetype findPage(qint64 page, qsizetype from, int step) const;

private:
    // The place of `roman` among the distinct titles, added when new.
    std::uint32_t titleIndex(const QVariant& roman);

    std::vector<qint64> m_ids;
    // A page is nearly always a whole number, held as one; a NULL one as
    // such; anything else as read, aside.
    enum class PageKind : std::uint8_t { Null, Number, Other };
    std::vector<qint64> m_pageNumbers;
    std::vector<PageKind> m_pageKinds;
    std::vector<std::pair<std::size_t, QVariant>> m_otherPages; // by index
    // Each section's part title, as an index into the distinct titles.
    std::vector<std::uint32_t> m_titleOf;
    std::vector<QVariant> m_titles;
    // The notes of the sections that have one, by index: most have none,
    // and a column of empty values would be the largest part of the index
    // (and of what a find ahead of the worker has to join).
    std::vector<std::pair<std::size_t, QVariant>> m_notes;
    std::vector<bool> m_bodyNull;
    FoldedBodies m_folded;
    std::vector<BodySha256> m_bodySha256; // as many as m_folded holds
    // Where each distinct title text is in m_titles.
    QHash<QString, std::uint32_t> m_titleIndex;
    // (page, index) for every section whose page is a whole number, sorted;
    // empty when every page is a whole number and they rise with the
    // sections, so that m_pageNumbers serves as it is.
    std::vector<std::pair<qint64, std::size_t>> m_byPage;
    bool m_pagesInOrder = false;
};

} // namespace platform
