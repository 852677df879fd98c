// SPDX-License-Identifier: GPL-3.0-or-later
#include "phrasebook.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace makebook {
namespace {

// Words and phrases of the book's vocabulary.

constexpr std::string_view theme[] = {
    "grace",     "mercy",      "light",   "unity",    "fasting",     "prayer",
    "justice",   "detachment", "service", "patience", "humility",    "love",
    "faith",     "hope",       "truth",   "kindness", "forgiveness", "stillness",
    "gratitude", "courage",    "wisdom",  "peace",
};
// No article, since the patterns supply "the"; each entry is singular to suit "its" and "is".
constexpr std::string_view heart[] = {
    "heart", "soul", "spirit", "mind", "conscience", "inner eye",
};
// Each entry brings its own article, in lower case; {^seeker} raises it at the start of a
// sentence.
constexpr std::string_view seeker[] = {
    "the seeker",       "the pilgrim",        "the servant",  "the wayfarer", "the believer",
    "the faithful one", "the lover of truth", "the poor man", "the widow",    "the child",
    "the traveller",    "the watchman",       "the gardener", "the student",
};
// Third person, for a subject such as {seeker} or {heart}. The theme follows directly, so any
// preposition belongs to the entry: "waits upon" gives "waits upon mercy".
constexpr std::string_view verbs[] = {
    "seeks",         "loves",    "follows",   "remembers",        "serves",     "guards",
    "holds fast to", "walks in", "longs for", "gives thanks for", "waits upon", "chooses",
};
// The bare form, for commands: "{^verb} {theme} {when}" can become "Walk in mercy at dawn".
constexpr std::string_view verb[] = {
    "seek",    "cherish",      "practise",   "remember", "guard",  "hold fast to",
    "walk in", "turn towards", "labour for", "rest in",  "choose", "ask for",
};
constexpr std::string_view nounOf[] = {
    "doorway", "lamp",   "garment", "bread",   "healing", "crown",
    "root",    "breath", "home",    "shelter", "compass", "treasure",
};
// Must read well both after "is like" and as the subject of "waits for" in a line of verse.
constexpr std::string_view image[] = {
    "a lamp set upon a hill",
    "a spring in the desert",
    "a seed waiting in winter soil",
    "a river that has found the sea",
    "a mirror turned toward the sun",
    "a bird that sings before the dawn",
    "a tree heavy with fruit",
    "a candle in a dark room",
    "a field after rain",
    "a well that never runs dry",
    "a ship that keeps its course",
    "a house built upon rock",
};
// Used at the end of a clause and, capitalised, at the head of a sentence, so entries carry no
// comma of their own.
constexpr std::string_view when[] = {
    "at dawn",
    "in the evening",
    "in the watches of the night",
    "at the turning of the year",
    "in the hour of need",
    "in youth and in old age",
    "day by day",
    "when the house is quiet",
    "before the day's work begins",
};
constexpr std::string_view gift[] = {
    "a quiet joy",        "new strength",       "a peace that no one can take away",
    "a gentle certainty", "rest for the weary", "a song in the night",
    "a clear sight",      "an open door",
};
constexpr std::string_view nearThing[] = {
    "your own breath",         "the door of your house",     "the beating of your heart",
    "the bread on your table", "the hand of your neighbour",
};
// "prayer" and "fasting" are themes as well. Draws are compared by text and not by list, which
// steers "Without {theme}, {practice} is an empty vessel" away from naming one of them twice.
constexpr std::string_view practice[] = {
    "prayer",          "fasting",           "learning", "worship",
    "every good work", "the longest vigil", "charity",  "study",
};
// Already capitalised, because the pattern opens with {comparison} and no caret; the pattern also
// adds the comma and "so".
constexpr std::string_view comparison[] = {
    "As the rain softens the hard ground",    "As the sun warms the cold stone",
    "As the river carves its patient valley", "As the spring wakes the sleeping field",
    "As the morning clears away the mist",    "As salt gives savour to bread",
};
constexpr std::string_view shapes[] = {
    "softens", "warms", "shapes", "awakens", "gladdens", "opens", "renews", "steadies",
};
// Entries also have to work as nouns, as in "only the {adjective} can pass through it".
constexpr std::string_view adjective[] = {
    "patient",  "humble", "steadfast", "gentle", "watchful", "generous", "quiet",
    "faithful", "pure",   "lowly",     "tender", "weary",    "restless", "thankful",
};
constexpr std::string_view shelter[] = {
    "shelter", "lantern", "staff", "refuge", "fortress", "companion",
};
constexpr std::string_view obstacle[] = {
    "pride",
    "anger",
    "envy",
    "idle talk",
    "the love of praise",
    "the weight of possessions",
    "vain desire",
    "haste",
    "self-regard",
    "resentment",
};
// Singular and without an article, to fit "When {trial} comes" and "{trial} passes".
constexpr std::string_view trial[] = {
    "trial", "sorrow",   "darkness", "loss",       "doubt",      "hardship",
    "exile", "sickness", "poverty",  "temptation", "loneliness",
};
constexpr std::string_view thing[] = {
    "leaf",    "stone",    "star",
    "sunrise", "stranger", "sorrow",
    "season",  "river",    "meal shared in kindness",
};
constexpr std::string_view effort[] = {
    "cleverness", "force", "long argument", "wealth", "hurry", "the praise of others",
};
constexpr std::string_view means[] = {
    "a humble heart",   "patient waiting",     "honest labour",
    "a pure intention", "the gift of oneself", "small and daily faithfulness",
};
// Each entry completes "It is ..." and leaves the full stop to the pattern.
constexpr std::string_view definition[] = {
    "to give without counting the cost",
    "to see the stranger as a friend",
    "to rise early for the sake of others",
    "to hold the tongue when anger speaks",
    "the heart's answer to a call it heard long ago",
    "to carry another's burden as one's own",
    "to forgive before forgiveness is asked",
};
constexpr std::string_view place[] = {
    "garden", "house", "inner room", "city", "sanctuary",
};
// Lower case with the article, as a verse line may begin with {nature} while an opening line uses
// {^nature}.
constexpr std::string_view nature[] = {
    "the dawn",   "the rain",         "the wind",    "the sea",   "the mountain",
    "the garden", "the morning star", "the harvest", "the river",
};
constexpr std::string_view question[] = {
    "Where shall I find {theme}?",
    "What is the beginning of {theme}?",
    "How shall I know that my {heart} is awake?",
    "Why does {theme} come so slowly?",
    "What must I leave behind?",
};
// These are patterns, except for entries without a slot, which count as plain phrases. How many
// plain phrases an {answer} adds therefore depends on the entry drawn, and so would any {@n}
// placed after it.
constexpr std::string_view answer[] = {
    "Begin where you stand, and do not wait for tomorrow.",
    "Look for it in the {adjective} {heart}, not in the market.",
    "{^theme} comes to those who make room for it.",
    "Leave behind whatever you cannot carry with love.",
    "Ask the one who is poorer than you.",
};
// Names starting with an accented capital pass through capitalised() untouched, as it changes only
// a to z.
constexpr std::string_view name[] = {
    "José", "Renée", "Brother Müller", "Señora Peña", "Émile", "Hélène", "Jürgen", "Begoña",
};
constexpr std::string_view village[] = {
    "Montañar", "Lündenbach", "Sainte-Bérelle", "Peñalta", "Grünhaven", "Valcerrée",
};
// Each entry fits after "a". Expansion never adjusts an article, so a word such as "innkeeper"
// would read wrongly there.
constexpr std::string_view trade[] = {
    "weaver",    "potter",    "shepherd", "baker",    "ferryman",
    "carpenter", "beekeeper", "midwife",  "mapmaker", "lamplighter",
};
constexpr std::string_view habit[] = {
    "rose every morning before the sun",    "kept a lamp burning in the window for travellers",
    "gave away half of every day's bread",  "spoke little and listened much",
    "kept a day of fasting in every seven", "knew the names of all the poor of the town",
};
constexpr std::string_view people[] = {
    "the neighbours",
    "the elders of the town",
    "the merchants",
    "the children",
};
// Past tense predicates that suit a plural subject such as those in {people}.
constexpr std::string_view opinion[] = {
    "thought this foolish",
    "laughed at such a habit",
    "wondered what it could profit anyone",
    "said nothing, but watched",
};
// With four entries, a fifth {season} within one expansion can only be a repeat.
constexpr std::string_view season[] = {
    "winter",
    "spring",
    "summer",
    "autumn",
};
constexpr std::string_view departure[] = {
    "in silence",
    "thoughtfully",
    "with a lighter step",
    "glad at heart",
};
constexpr std::string_view outcome[] = {
    "the whole town kept the same custom",
    "a school was built on that very street",
    "no traveller was ever again turned from the gate",
    "the harvest was the richest that anyone could remember",
};
constexpr std::string_view moral[] = {
    "what is given in secret returns in the open",
    "it grows in the one who gives it away",
    "it asks to be practised before it is understood",
    "it is learned one small day at a time",
};
// Keep these free of slots. The second {quotation} pattern relies on the saying being plain phrase
// 1 and the name phrase 2; a saying that drew two themes would make {@2} the second theme instead
// of the name.
constexpr std::string_view saying[] = {
    "A lamp does not argue with the dark; it simply shines.",
    "Whoever has two coats owes one to the cold.",
    "Pray as if the harvest depended on heaven, and work as if it depended on you.",
    "I have never met a stranger who was not my neighbour.",
    "Mercy is cheap to give and costly to refuse.",
    "The bread you don't share goes stale in your hand.",
    "Wait for the light, and meanwhile be a little light.",
    "Fasting empties the hands so that grace may fill them.",
    "Unity is not sameness; it is many lamps and one light.",
};
// The two themes in one note come from separate draws, so they normally differ.
constexpr std::string_view footnote[] = {
    "Some readers take this to mean a daily practice rather than a single act.",
    "An older copy reads \"{theme}\" in this place.",
    "The word here may also be read as \"{theme}\" or as \"{theme}\".",
    "The same counsel is given, in other words, in the part on {theme}.",
};

// Sentence patterns, each one whole sentence of teaching.
constexpr std::string_view teaching[] = {
    "{^theme} is the {nounOf} of the {heart}.",
    "The {heart} that {verbs} {theme} is like {image}.",
    "{^verb} {theme} {when}, and {gift} will come to you.",
    "Let no one say that {theme} is far away; it is nearer than {nearThing}.",
    "Without {theme}, {practice} is an empty vessel.",
    "{comparison}, so {theme} {shapes} the {adjective} {heart}.",
    "Blessed is the {adjective} {heart}, for {theme} will be its {shelter}.",
    "{^obstacle} is a veil over the {heart}; {theme} lifts it.",
    "There is no {theme} without {theme}, and no {@2} without {@1}.",
    "{^when}, remember {theme}, and the path will be made plain.",
    "Those who walk in {theme} do not fear {trial}.",
    "Every {thing} speaks of {theme} to the one who listens.",
    "It's not by {effort} that {theme} is won, but by {means}.",
    "The {heart}'s true wealth is {theme}.",
    "Do not let {trial} turn you from {theme}; {trial} passes, but {@2} remains.",
    "{^theme}, {theme} and {theme} are three lamps on a single path.",
    "What is {theme}? It is {definition}.",
    "In the {place} of the {heart}, {theme} keeps its quiet watch.",
    "{^seeker} {verbs} {theme} and does not count the cost.",
    "When {trial} comes, hold to {theme} as a child holds a parent's hand.",
    "Seek {theme} first; {theme} and {theme} will follow of themselves.",
    "Not the length of {practice} but the sincerity of the {heart} is weighed.",
    "A single act of {theme} outweighs a thousand words about it.",
    "The door of {theme} is low; only the {adjective} can pass through it.",
    "{^seeker} who has {theme} lacks nothing, though the house be empty.",
    "Ask for {theme}, and be ready to receive it in a form you did not expect.",
};
// A sentence that quotes one of the book's teachers.
constexpr std::string_view quotation[] = {
    "{^name} used to say: \"{saying}\"",
    "\"{saying}\" So {name} taught, and so {@2} lived.",
};
// The custom of the tithe, which brings a per cent sign into the text.
constexpr std::string_view tithe[] = {
    "The farmers of {village} set aside 10% of every harvest for the stranger, and they "
    "called that portion the share of {theme}.",
    "Even if no more than 1% of the day is given to {theme}, let it be given gladly.",
};
// Lines of verse: an opening line of a stanza, then its further lines, which
// run on from the line before and so begin in lower case.
constexpr std::string_view verseOpening[] = {
    "{^theme} is the road and {theme} the resting place",
    "O {adjective} {heart}, be still",
    "{^nature} is speaking of {theme}",
    "Come early to the well of {theme}",
    "Lift up your eyes, you {adjective} ones",
    "{^theme} at the gate and {theme} at the door",
};
// {nature} has no caret here, which keeps the line in lower case.
constexpr std::string_view verseLine[] = {
    "and walk the long road home in {theme}",
    "for all the night is full of {theme}",
    "{nature} remembers {theme}",
    "and every door is open to {theme}",
    "where {trial} was, there {theme} will be",
    "until the {heart} is {adjective} again",
    "and gather what the morning gives",
    "as {image} waits for {theme}",
};

// Ties the name written between braces to the list it draws from.
struct Slot {
    std::string_view name;
    Phrases phrases;
};

// A list can be reached from a pattern only through its row here, under exactly this spelling.
// Lists of patterns stand beside lists of plain words, which is what lets a slot expand into text
// with slots of its own. No list leads back to itself; keep it so, because nothing in expandInto
// limits the depth of recursion.
constexpr std::array slots = {
    Slot{"theme", theme},
    Slot{"heart", heart},
    Slot{"seeker", seeker},
    Slot{"verbs", verbs},
    Slot{"verb", verb},
    Slot{"nounOf", nounOf},
    Slot{"image", image},
    Slot{"when", when},
    Slot{"gift", gift},
    Slot{"nearThing", nearThing},
    Slot{"practice", practice},
    Slot{"comparison", comparison},
    Slot{"shapes", shapes},
    Slot{"adjective", adjective},
    Slot{"shelter", shelter},
    Slot{"obstacle", obstacle},
    Slot{"trial", trial},
    Slot{"thing", thing},
    Slot{"effort", effort},
    Slot{"means", means},
    Slot{"definition", definition},
    Slot{"place", place},
    Slot{"nature", nature},
    Slot{"question", question},
    Slot{"answer", answer},
    Slot{"name", name},
    Slot{"village", village},
    Slot{"trade", trade},
    Slot{"habit", habit},
    Slot{"people", people},
    Slot{"opinion", opinion},
    Slot{"season", season},
    Slot{"departure", departure},
    Slot{"outcome", outcome},
    Slot{"moral", moral},
    Slot{"saying", saying},
    Slot{"footnote", footnote},
    Slot{"teaching", teaching},
    Slot{"quotation", quotation},
    Slot{"tithe", tithe},
    Slot{"verseOpening", verseOpening},
    Slot{"verseLine", verseLine},
};

// What one expansion has drawn so far: every phrase, so that none is drawn
// twice ("{theme}, {theme} and {theme}" names three themes, a stanza has no
// line twice), and the plain phrases that "{@n}" refers back to.
struct Drawn {
    // Holds patterns as well as plain phrases, in their unexpanded form. The views point into the
    // constant lists above, so they stay valid throughout.
    std::vector<std::string_view> phrases;
    // Shared by all levels of nesting, so phrases drawn inside a nested pattern also count for the
    // pattern around it.
    std::vector<std::string_view> plain;
};

// Picks a phrase this expansion has not used yet, by redrawing on a repeat. Freshness is a strong
// preference and not a guarantee: after the first pick and 16 more, the last one is accepted even
// if already used. That bound lets a pattern with more slots than its list has entries still
// finish.
std::string_view drawFresh(Phrases phrases, const Drawn& drawn, Prng& prng)
{
    std::string_view phrase = prng.pick(phrases);
    for (int attempt = 0;
         attempt < 16 && std::ranges::find(drawn.phrases, phrase) != drawn.phrases.end(); ++attempt)
        phrase = prng.pick(phrases);
    return phrase;
}

// Copies the pattern to out from left to right, replacing each slot as it is met. A drawn phrase
// that contains a brace is itself a pattern and is expanded by a recursive call sharing the same
// Drawn, so repeats are avoided across all levels. For example, "{^theme} is near" with "hope"
// drawn appends "Hope", then " is near".
void expandInto(std::string& out, std::string_view pattern, Drawn& drawn, Prng& prng)
{
    // "{@n}" counts the plain phrases drawn since this pattern began.
    const std::size_t firstPlain = drawn.plain.size();
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        // When no brace is left, open is npos and substr clamps the huge length to the rest of the
        // pattern.
        out.append(pattern.substr(at, open - at));
        if (open == std::string_view::npos)
            return;
        const std::size_t close = pattern.find('}', open);
        if (close == std::string_view::npos)
            throw std::logic_error("unclosed slot in pattern: " + std::string(pattern));
        std::string_view slot = pattern.substr(open + 1, close - open - 1);
        // Moved past the slot before the branches below, so the continue cannot read the same slot
        // again.
        at = close + 1;

        if (slot.starts_with('@')) {
            // Reads a single digit counted from 1, so {@2} is offset 1. In "There is no {theme}
            // without {theme}, and no {@2} without {@1}", drawing grace and mercy ends it with "no
            // mercy without grace". at() throws std::out_of_range if that phrase has not been
            // drawn yet. The reference draws nothing and adds nothing to drawn.
            out.append(drawn.plain.at(firstPlain + static_cast<std::size_t>(slot[1] - '1')));
            continue;
        }
        const bool capital = slot.starts_with('^');
        // The caret must go before the lookup, as the table knows "theme" but not "^theme".
        if (capital)
            slot.remove_prefix(1);
        const std::string_view phrase = drawFresh(slotPhrases(slot), drawn, prng);
        // Recorded before the recursion, so draws inside a nested pattern already see the pattern
        // that holds them.
        drawn.phrases.push_back(phrase);

        std::string filled;
        // Only phrases without slots become targets for {@n}; a pattern contributes the plain
        // phrases found inside it instead.
        if (phrase.find('{') == std::string_view::npos) {
            drawn.plain.push_back(phrase);
            filled = phrase;
        } else {
            expandInto(filled, phrase, drawn, prng);
        }
        // Capitalised after filling, since a nested pattern's first letter is known only once its
        // own first slot has been replaced.
        out.append(capital ? capitalised(std::move(filled)) : filled);
    }
}

} // namespace

// Searches the table in order by exact name, without the caret. An unknown name throws instead of
// yielding an empty list, so a misspelt slot stops the expansion with its name in the message.
Phrases slotPhrases(std::string_view slot)
{
    const auto found = std::ranges::find(slots, slot, &Slot::name);
    if (found == slots.end())
        throw std::out_of_range("no phrases for slot: " + std::string(slot));
    return found->phrases;
}

// Begins with an empty Drawn, so phrases are kept distinct within one call but may recur between
// calls. Text that must not repeat itself, such as the lines of one stanza, therefore has to be
// expanded as a single pattern. A pattern without slots comes back unchanged and draws nothing
// from prng.
std::string expand(std::string_view pattern, Prng& prng)
{
    std::string out;
    Drawn drawn;
    expandInto(out, pattern, drawn, prng);
    return out;
}

std::string capitalised(std::string text)
{
    // Steps over opening quotation marks, so "\"a lamp" becomes "\"A lamp". Text that is empty or
    // all quotation marks gives npos and is returned as it is.
    const std::size_t first = text.find_first_not_of('"');
    // The explicit range leaves digits, capitals and the bytes of accented letters alone, whatever
    // the locale.
    if (first != std::string::npos && text[first] >= 'a' && text[first] <= 'z')
        text[first] = static_cast<char>(text[first] - 'a' + 'A');
    return text;
}

} // namespace makebook
