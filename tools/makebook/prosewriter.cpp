// SPDX-License-Identifier: GPL-3.0-or-later
#include "prosewriter.h"

#include "phrasebook.h"

namespace makebook {
namespace {

// Builds text by choosing slot patterns and letting expand fill them, so the code here sets shape
// and length while the phrasebook supplies the words. Draws for shape and for phrases come from
// the same prng_, so the order of calls is part of the result. Meditations and discourses are put
// together from whole paragraphs, and a discourse can also take in a parable.
std::string joined(std::string first, std::string_view separator, std::string_view second)
{
    first.append(separator);
    first.append(second);
    return first;
}

} // namespace

// A single roll of 0 to 99 is split 5, 2 and 93: a roll of 6 misses the first test and gives the
// tithe slot. The returned views point at string literals, so they stay valid after the call.
std::string_view ProseWriter::sentencePattern()
{
    const std::size_t roll = prng_.below(100);
    if (roll < 5)
        return "{quotation}";
    if (roll < 7)
        return "{tithe}";
    return "{teaching}";
}

std::string ProseWriter::paragraph(int sentences)
{
    // One pattern for the whole paragraph, so that no sentence pattern or
    // theme repeats within it while others remain unused.
    std::string pattern(sentencePattern());
    // Counts from 1 because the first pattern is already in place; a count of 0 or less would
    // still give one sentence.
    for (int i = 1; i < sentences; ++i)
        pattern = joined(std::move(pattern), " ", sentencePattern());
    return expand(pattern, prng_);
}

std::string ProseWriter::aphorism()
{
    if (prng_.chance(25))
        return expand("\"{saying}\"", prng_);
    return expand("{teaching}", prng_);
}

std::string ProseWriter::passage()
{
    return paragraph(prng_.between(2, 5));
}

std::string ProseWriter::meditation()
{
    // Decided once, before any text is drawn, because the mark after the first sentence and the
    // note at the end must appear together.
    const bool footnoted = prng_.chance(15);
    std::string text = paragraph(1);
    if (footnoted)
        text += '*';
    text = joined(std::move(text), " ", paragraph(prng_.between(1, 4)));
    // The paragraph begun above counts as the first, so a draw of 3 adds two more.
    for (int count = prng_.between(2, 4); count > 1; --count)
        text = joined(std::move(text), LineBreak, paragraph(prng_.between(2, 5)));
    if (footnoted)
        text = joined(std::move(text), LineBreak, "* " + expand("{footnote}", prng_));
    return text;
}

std::string ProseWriter::verse()
{
    // One pattern per stanza, so that no line comes twice in it.
    std::string stanzaPattern = "{verseOpening}";
    // The same pattern serves each stanza, but each expand call starts with no phrases used, so a
    // line may return in a later stanza.
    for (int line = 0; line < 3; ++line)
        stanzaPattern = joined(std::move(stanzaPattern), LineBreak, "{verseLine}");

    std::string text;
    for (int stanza = prng_.between(1, 4); stanza > 0; --stanza) {
        if (!text.empty())
            text = joined(std::move(text), LineBreak, LineBreak);
        text += expand(stanzaPattern, prng_);
    }
    if (prng_.chance(50))
        text += '.';
    return text;
}

std::string ProseWriter::parable()
{
    // Drawn on its own and kept, since the opening and the answer must name the same trade; a slot
    // in each pattern would draw twice.
    const std::string trade = expand("{trade}", prng_);
    std::string opening = "There was once a " + trade +
                          expand(" named {name} in the town of "
                                 "{village}, who {habit}. ",
                                 prng_);
    opening += capitalised(expand("{people} {opinion}.", prng_));

    std::string meeting = expand("One {season} a stranger came to the door and asked, "
                                 "\"{question}\" ",
                                 prng_);
    meeting += "The " + trade + expand(" answered, \"{answer}\"", prng_);

    std::string ending = expand("The stranger went away {departure}, and in the years that "
                                "followed {outcome}. So it is with {theme}: {moral}.",
                                prng_);
    if (prng_.chance(30))
        ending = joined(std::move(ending), " ", expand("{tithe}", prng_));

    return joined(joined(std::move(opening), LineBreak, meeting), LineBreak, ending);
}

std::string ProseWriter::discourse(std::size_t minimumLength)
{
    std::string text = paragraph(prng_.between(4, 8));
    // The length is tested only between whole pieces, so the text can run past the minimum by most
    // of a paragraph or parable but is never cut.
    while (text.size() < minimumLength) {
        const std::string next = prng_.chance(15) ? parable() : paragraph(prng_.between(4, 8));
        text = joined(std::move(text), LineBreak, next);
    }
    return text;
}

} // namespace makebook
