// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagelayout.h"

#include <stdexcept>

namespace makebook {
namespace {

constexpr int PartAfterPlates = 8;
constexpr std::size_t PlatePages = 12;
// The blank lines and the space around a section's heading on a printed page.
constexpr std::size_t SectionSpacing = 80;

std::size_t roundedUp(std::size_t position, std::size_t pageSize)
{
    return (position + pageSize - 1) / pageSize * pageSize;
}

// Lays the book out on pages of `pageSize` characters; returns the page the
// last section begins on. A larger page size never gives a later page.
int layOut(std::vector<BookSection>& book, std::size_t pageSize)
{
    std::size_t position = 0; // characters from the top of the first page
    int part = book.empty() ? 0 : book.front().part;
    for (BookSection& section : book) {
        if (section.part != part) {
            part = section.part;
            position = roundedUp(position, pageSize);
            if (part == PartAfterPlates)
                position += PlatePages * pageSize;
        }
        section.page = FirstPage + static_cast<int>(position / pageSize);
        position += section.body.size() + SectionSpacing;
    }
    return book.empty() ? FirstPage : book.back().page;
}

} // namespace

void layOutPages(std::vector<BookSection>& book)
{
    // The smallest page size whose layout ends by LastPage ends on it, unless
    // no size lands there exactly.
    std::size_t smallest = 1;
    std::size_t largest = 1;
    for (const BookSection& section : book)
        largest += section.body.size() + SectionSpacing;
    while (smallest < largest) {
        const std::size_t middle = smallest + (largest - smallest) / 2;
        if (layOut(book, middle) <= LastPage)
            largest = middle;
        else
            smallest = middle + 1;
    }
    if (layOut(book, smallest) != LastPage)
        throw std::runtime_error("the book's pages cannot be laid out to end on page " +
                                 std::to_string(LastPage));
}

} // namespace makebook
