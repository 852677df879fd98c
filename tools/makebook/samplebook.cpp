// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplebook.h"

#include "pagelayout.h"
#include "prosewriter.h"
#include "reading/sectiontitles.h"

#include <array>
#include <cstdint>
#include <numeric>

namespace makebook {
namespace {

// Assembles the book in memory: fixed front matter, then the generated sections part by part, and
// finally one layout pass over the whole list. The generator starts from this constant and is
// shared with the writer, so section kinds, lengths and phrases form one sequence of draws. An
// added, removed or reordered draw therefore shifts the text generated after it.
constexpr std::uint64_t Seed = 0x56454C4D4152494Eull;

// Sections in each part; with the front matter about 1,500 in all.
constexpr std::array<int, 15> PartSizes = {96, 104, 91, 110, 88,  118, 97, 102,
                                           85, 121, 94, 99,  107, 90,  93};
// The five front matter sections bring this to 1,500. Changing one size without balancing it in
// another stops the build here.
static_assert(std::accumulate(PartSizes.begin(), PartSizes.end(), 0) == 1495);

// A run of long discourses, together longer than a page can display.
constexpr int LongRunPart = 6;
// Counted from 0 within the part: indexes 20 to 29 are its 21st to 30th sections, well inside the
// 118 that part 6 holds.
constexpr int LongRunFirst = 20;
constexpr int LongRunLength = 10;
constexpr std::size_t LongRunSectionLength = 3600;

// Turns each UTF-16 unit into one byte with no conversion, so titles must be plain ASCII; a unit
// above 0x7F would not come out as the same character in UTF-8.
std::string asciiText(std::u16string_view title)
{
    std::string text;
    for (const char16_t c : title)
        text += static_cast<char>(c);
    return text;
}

void addFrontMatter(std::vector<BookSection>& book)
{
    // A missing roman and an empty one are distinct cases: the two texts with a heading line pass
    // an empty string, the other three pass nullopt.
    const auto add = [&book](std::string body, std::optional<std::string> roman) {
        book.push_back({std::move(body), std::move(roman), 0, 0});
    };
    add("Velmarin\r\nReadings for the quiet hour, in fifteen parts", std::nullopt);
    add("For all who rise before the dawn to pray, and for those who cannot.", std::nullopt);
    add("A word to the reader\r\n"
        "This book is meant to be read slowly. Open it anywhere: each section stands on its "
        "own, and a single line may be enough for a day. Some readers keep one part for each "
        "season of fasting; others read a page at dawn and another when the lamps are lit. "
        "Whatever the plan, let the reading end in prayer, and let the prayer end in "
        "service.\r\n"
        "The sayings of the teachers are given as they were remembered, in plain words. Where "
        "an older copy reads differently, a note marked * follows the section.",
        "");
    add("How the book is arranged\r\n"
        "The fifteen parts move from the first light of morning to the promise of the dawn. "
        "The early parts speak of grace and mercy, of prayer and of the fast; the middle "
        "parts of justice, unity and detachment; the last of service, patience, sorrow and "
        "hope. Between the seventh and the eighth part stand the plates, which carry no "
        "text.",
        "");
    add("Light upon light, and the road still long\r\n"
        "mercy for the journey, and for the evening a song.",
        std::nullopt);
}

BookSection partSection(ProseWriter& writer, Prng& prng, bool inLongRun)
{
    BookSection section;
    // Returns before the roll below, so a section of the long run uses no draw for its kind.
    if (inLongRun) {
        section.body = writer.discourse(LongRunSectionLength);
        return section;
    }
    // The limits are cumulative, giving shares of 25, 38, 22, 6, 6 and 3 in 100; a roll of 90
    // fails the test for 85, passes the one for 91 and gives a verse.
    const std::size_t roll = prng.below(100);
    if (roll < 25)
        section.body = writer.aphorism();
    else if (roll < 63)
        section.body = writer.passage();
    else if (roll < 85)
        section.body = writer.meditation();
    else if (roll < 91)
        section.body = writer.verse();
    else if (roll < 97)
        section.body = writer.parable();
    else
        section.body = writer.discourse(static_cast<std::size_t>(prng.between(5000, 9000)));
    return section;
}

} // namespace

std::vector<BookSection> sampleBook()
{
    // The writer holds a reference to this generator, so it must be declared first and outlive the
    // writer.
    Prng prng(Seed);
    ProseWriter writer(prng);
    std::vector<BookSection> book;
    addFrontMatter(book);

    for (int part = 1; part <= static_cast<int>(PartSizes.size()); ++part) {
        // Parts are numbered from 1 but both tables are indexed from 0, hence part - 1; the title
        // table needs an entry for each size.
        const std::string title = asciiText(reading::SectionTitleTexts[part - 1]);
        for (int index = 0; index < PartSizes[part - 1]; ++index) {
            const bool inLongRun = part == LongRunPart && index >= LongRunFirst &&
                                   index < LongRunFirst + LongRunLength;
            BookSection section = partSection(writer, prng, inLongRun);
            // partSection fills in only the body, so the title and part number are set here before
            // the section is moved into the book.
            section.roman = title;
            section.part = part;
            book.push_back(std::move(section));
        }
    }

    // Runs once, after the last section is added, so that the layout sees the complete book in its
    // final order.
    layOutPages(book);
    return book;
}

} // namespace makebook
