// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/notematcher.h"

#include "platform/book/bookfile.h"
#include "platform/book/emptynote.h"
#include "platform/book/utf8.h"

#include <QHash>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <limits>
#include <tuple>
#include <unordered_set>

namespace annotations {
namespace {

constexpr double LikenessNeeded = 0.9;
// How far from the expected place a changed text is looked for: near
// first, then farther.
constexpr std::size_t NearSections = 16;
constexpr std::size_t FarSections = 128;
constexpr size_t KeySeed = 0x5bd1e995;
// At most this many bodies are read ahead for comparing with the notes'.
constexpr std::size_t MostLoadedBodies = 1 << 16;

using Words = std::vector<size_t>;
// A set of words as bits, one per word by its hash: a word whose bit is
// not set is surely not in the set.
using WordBits = std::bitset<4096>;

// How many sections lie between two places of the book.
std::size_t distanceBetween(std::size_t a, std::size_t b)
{
    return a > b ? a - b : b - a;
}

bool mayHold(const WordBits& bits, size_t word)
{
    return bits.test(word % bits.size());
}

// How many words of a text are read, when it is compared with one other
// text only: past that many in all, or that many not among the other's,
// the two texts cannot be alike enough.
struct WordLimit {
    const WordBits* other = nullptr;
    std::size_t mostWords = 0;
    std::size_t mostNotInOther = 0;
};

// Gathers each word as a hash of its case-folded letters. An apostrophe
// between two letters ("another's", "one’s") is inside the word, as the
// reader counts words: else a change of that one word would count as two,
// and a short section changed by one word would fall below the likeness
// needed.
class WordHashes {
public:
    explicit WordHashes(qsizetype length, const WordLimit* limit = nullptr)
        : m_limit(limit)
    {
        m_words.reserve(std::size_t(length / 5));
    }
    void letter(char32_t folded)
    {
        m_hash = m_hash * 1000003u ^ folded;
        m_inWord = true;
        m_apostrophe = false;
    }
    // An apostrophe: in the word when a letter follows, else a gap.
    void apostrophe()
    {
        if (m_inWord && !m_apostrophe)
            m_apostrophe = true;
        else
            gap();
    }
    void gap()
    {
        m_apostrophe = false;
        if (m_inWord) {
            m_words.push_back(m_hash);
            if (m_limit) {
                m_notInOther += !mayHold(*m_limit->other, m_hash);
                m_overLimit = m_words.size() > m_limit->mostWords ||
                              m_notInOther > m_limit->mostNotInOther;
            }
        }
        m_hash = 0;
        m_inWord = false;
    }
    // Most text is ASCII: its letters and digits, folded to lower case, as
    // the Unicode tables would give them.
    void ascii(char32_t c)
    {
        if (c - U'0' < 10u || (c | 0x20u) - U'a' < 26u)
            letter(c - U'A' < 26u ? c | 0x20u : c);
        else if (c == U'\'')
            apostrophe();
        else
            gap();
    }
    // Any other character: a word is a run of letters, digits and marks.
    void other(char32_t c)
    {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            letter(QChar::toCaseFolded(c));
        else if (c == U'\u2019')
            apostrophe();
        else
            gap();
    }
    bool overLimit() const { return m_overLimit; }
    Words done()
    {
        gap();
        return std::move(m_words);
    }

private:
    const WordLimit* m_limit;
    Words m_words;
    size_t m_hash = 0;
    bool m_inWord = false;
    bool m_apostrophe = false; // one just read inside a word
    std::size_t m_notInOther = 0;
    bool m_overLimit = false;
};

// Each word as a hash of its case-folded letters.
Words wordsOf(QStringView text)
{
    WordHashes words(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            words.ascii(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        words.other(c);
    }
    return words.done();
}

// The code point of the well-formed UTF-8 sequence that starts with a byte
// past ASCII at `at`, and `at` moved past it; nothing for one that is not
// well formed.
std::optional<char32_t> decodeUtf8(QByteArrayView utf8, qsizetype& at)
{
    int length = 0;
    const int code = platform::decodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data() + at),
                                          std::size_t(utf8.size() - at), length);
    if (code < 0)
        return std::nullopt;
    at += length;
    return char32_t(code);
}

// The same of UTF-8 text, read as it is, with no copy as UTF-16 (text that
// is not well-formed UTF-8 is read as QString reads it). Nothing once the
// words pass `limit`.
std::optional<Words> wordsOfUtf8(QByteArrayView utf8, const WordLimit& limit)
{
    WordHashes words(utf8.size(), &limit);
    for (qsizetype at = 0; at < utf8.size() && !words.overLimit();) {
        const char32_t c = static_cast<unsigned char>(utf8[at]);
        if (c < 0x80) {
            words.ascii(c);
            ++at;
        } else if (const std::optional<char32_t> decoded = decodeUtf8(utf8, at)) {
            words.other(*decoded);
        } else {
            return wordsOf(QString::fromUtf8(utf8));
        }
    }
    Words all = words.done();
    if (words.overLimit())
        return std::nullopt;
    return all;
}

std::size_t commonRun(const Words& a, const Words& b)
{
    if (a.empty() || b.empty())
        return 0;
    std::vector<std::uint32_t> row(b.size() + 1, 0);
    for (const size_t word : a) {
        std::uint32_t diagonal = 0;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::uint32_t above = row[j];
            row[j] = word == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row.back();
}

double likeness(const Words& a, const Words& b)
{
    const std::size_t longer = std::max(a.size(), b.size());
    return longer == 0 ? 1.0 : double(commonRun(a, b)) / double(longer);
}

// The words of a text, kept for comparing many others with it: in order,
// sorted, and as a set of bits (one per word, by its hash) that tells at
// once the words that are surely not among them.
struct ComparedWords {
    explicit ComparedWords(Words text)
        : inOrder(std::move(text))
        , sorted(inOrder)
    {
        std::sort(sorted.begin(), sorted.end());
        for (const size_t word : inOrder)
            bits.set(word % bits.size());
    }
    // Where reading another text can stop, its likeness to this one sure
    // to stay below `needed`: with more words than this one's over
    // `needed`, or with more than the remaining share of those not here.
    // Each bound is a word wider than it need be, against rounding.
    WordLimit limitFor(double needed) const
    {
        const double mostWords = double(inOrder.size()) / needed + 1;
        return {&bits, std::size_t(mostWords), std::size_t((1 - needed) * mostWords) + 1};
    }
    Words inOrder;
    Words sorted;
    WordBits bits;
};

// The likeness when it may reach `needed`, or 0 when a cheap bound already
// says it cannot: the shorter text has too few words, or too few of its
// words occur in the other at all.
double likenessReaching(const ComparedWords& a, const Words& b, double needed)
{
    const std::size_t longer = std::max(a.inOrder.size(), b.size());
    const std::size_t shorter = std::min(a.inOrder.size(), b.size());
    if (longer == 0)
        return 1.0;
    if (double(shorter) < needed * double(longer))
        return 0;
    // No more words are shared than those of `b` whose bit `a` has.
    const auto maybeShared =
        std::count_if(b.begin(), b.end(), [&](size_t word) { return mayHold(a.bits, word); });
    if (double(maybeShared) < needed * double(longer))
        return 0;
    Words y = b;
    std::sort(y.begin(), y.end());
    std::size_t shared = 0;
    for (auto i = a.sorted.cbegin(), j = y.cbegin(); i != a.sorted.cend() && j != y.cend();) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++shared, ++i, ++j;
        }
    }
    if (double(shared) < needed * double(longer))
        return 0;
    return likeness(a.inOrder, b);
}

quint64 keyOfUtf8(QByteArrayView utf8)
{
    // 0 stands for a NULL body.
    return quint64(qHash(utf8, KeySeed)) | 1;
}

quint64 keyOfDigest(const std::uint8_t* digest)
{
    quint64 key = 0;
    std::memcpy(&key, digest, sizeof key);
    return key | 1;
}

// a + b and a - b, held at the ends of the range where they would pass
// them: IDs may be anywhere in it, and so may their differences.
qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatedDifference(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

bool isFree(const QString& note)
{
    return !platform::holdsReadersWords(note);
}

} // namespace

double wordLikeness(const QString& a, const QString& b)
{
    return likeness(wordsOf(a), wordsOf(b));
}

bool PlacingTarget::read(platform::BookFile& book, Compare compare, QString* error)
{
    m_book = &book;
    m_compare = compare;
    // What each part of the book gives, gathered on its own thread and put
    // together in order after.
    struct Part {
        std::vector<qint64> ids;
        std::vector<std::pair<std::size_t, QString>> notes; // by index in the part
        std::vector<quint64> keys;
        std::vector<Digest> digests;
    };
    std::vector<Part> parts;
    const bool read = book.scanInParts(
        platform::BookFile::Rows::Bodies,
        [&](std::size_t count) { parts.assign(count, Part()); },
        [&](std::size_t part, const platform::BookRow& row) {
            Part& into = parts[part];
            const std::size_t index = into.ids.size();
            into.ids.push_back(row.id);
            if (platform::holdsReadersWords(row.note))
                into.notes.emplace_back(index, row.note.toString());
            quint64 key = 0;
            if (row.body) {
                const QByteArrayView body(row.body->data(), qsizetype(row.body->size()));
                if (m_compare == Compare::Text) {
                    key = keyOfUtf8(body);
                } else {
                    const Digest d = platform::bodySha256(*row.body);
                    into.digests.push_back(d);
                    key = keyOfDigest(d.data());
                }
            } else if (m_compare == Compare::Sha256) {
                into.digests.push_back({});
            }
            into.keys.push_back(key);
        },
        error);
    if (!read)
        return false;
    for (Part& part : parts) {
        const std::size_t offset = m_ids.size();
        m_ids.insert(m_ids.end(), part.ids.begin(), part.ids.end());
        for (auto& [index, note] : part.notes)
            m_notes.emplace_back(offset + index, std::move(note));
        m_keys.insert(m_keys.end(), part.keys.begin(), part.keys.end());
        m_digests.insert(m_digests.end(), part.digests.begin(), part.digests.end());
    }
    return true;
}

void PlacingTarget::lookUpBodiesOf(const std::vector<IncomingNote>& notes)
{
    m_byKey.clear();
    std::unordered_set<quint64> wanted;
    for (const IncomingNote& note : notes) {
        if (const std::optional<quint64> key = keyOf(note).key)
            wanted.insert(*key);
    }
    m_loaded.clear();
    m_loadedBodies.clear();
    for (std::size_t index = 0; index < m_keys.size(); ++index) {
        if (m_keys[index] != 0 && wanted.contains(m_keys[index])) {
            m_byKey[m_keys[index]].push_back(std::uint32_t(index));
            m_loaded.push_back(std::uint32_t(index));
        }
    }
    // The bodies compared byte for byte with the notes' are those of these
    // sections: read at once, in parts, rather than one by one as each note
    // is placed. Not for a book that holds a note's text in so many
    // sections that they would take much memory.
    if (m_compare != Compare::Text || m_loaded.size() > MostLoadedBodies) {
        m_loaded.clear();
        return;
    }
    std::vector<qint64> ids;
    ids.reserve(m_loaded.size());
    for (const std::uint32_t index : m_loaded)
        ids.push_back(m_ids[index]);
    m_loadedBodies.assign(ids.size(), std::nullopt);
    const bool read = m_book->bodiesInParts(ids, [&](std::size_t k, std::optional<std::string_view> body) {
        m_loadedBodies[k] =
            body ? std::optional(QByteArray(body->data(), qsizetype(body->size()))) : std::nullopt;
    });
    if (!read) { // read one by one when needed, as any other body
        m_loaded.clear();
        m_loadedBodies.clear();
    }
}

const QString& PlacingTarget::note(std::size_t index) const
{
    static const QString none;
    const auto it = std::lower_bound(m_notes.begin(), m_notes.end(), index,
                                     [](const auto& held, std::size_t i) { return held.first < i; });
    return it != m_notes.end() && it->first == index ? it->second : none;
}

std::optional<std::size_t> PlacingTarget::indexOfId(qint64 id) const
{
    const std::size_t at = lowerBound(id);
    if (at < m_ids.size() && m_ids[at] == id)
        return at;
    return std::nullopt;
}

std::size_t PlacingTarget::lowerBound(qint64 id) const
{
    return std::size_t(std::lower_bound(m_ids.begin(), m_ids.end(), id) - m_ids.begin());
}

PlacingTarget::NoteKey PlacingTarget::keyOf(const IncomingNote& note) const
{
    NoteKey key;
    if (m_compare == Compare::Text) {
        if (note.body) {
            key.bytes = *note.body;
            key.key = keyOfUtf8(key.bytes);
        }
    } else if (note.entry.bodySha256) {
        key.bytes = QByteArray::fromHex(*note.entry.bodySha256);
        if (key.bytes.size() == 32)
            key.key = keyOfDigest(reinterpret_cast<const std::uint8_t*>(key.bytes.constData()));
    }
    return key;
}

std::optional<QByteArray> PlacingTarget::bodyUtf8(std::size_t index) const
{
    const auto loaded = std::lower_bound(m_loaded.begin(), m_loaded.end(), index);
    if (loaded != m_loaded.end() && *loaded == index)
        return m_loadedBodies[std::size_t(loaded - m_loaded.begin())];
    return m_book->body(m_ids[index]);
}

bool PlacingTarget::hasSameBody(std::size_t index, const NoteKey& note) const
{
    if (!note.key || m_keys[index] != *note.key)
        return false;
    if (m_compare == Compare::Sha256)
        return QByteArrayView(reinterpret_cast<const char*>(m_digests[index].data()), 32) ==
               note.bytes;
    return bodyUtf8(index) == note.bytes;
}

std::optional<std::size_t>
PlacingTarget::nearestSameBody(const NoteKey& note, std::size_t expected,
                               const std::function<bool(std::size_t)>& preferred,
                               bool anywhere) const
{
    if (!note.key)
        return std::nullopt;
    const auto it = m_byKey.find(*note.key);
    if (it == m_byKey.end())
        return std::nullopt;
    // A book may hold one text many times: the candidates are ordered first,
    // and only as many bodies are compared as it takes to find one.
    // Of several sections of one text, only one near the place expected is
    // taken: one far away is likely another passage that happens to read the
    // same.
    const bool several = it->second.size() > 1;
    // (not preferred, not near, distance, section): the near preferred ones
    // first, then the preferred ones farther on, then the near others.
    std::vector<std::tuple<bool, bool, std::size_t, std::uint32_t>> ranked;
    bool anyNear = false;
    for (const std::uint32_t index : it->second) {
        const std::size_t far = distanceBetween(index, expected);
        const bool near = anywhere || !several || far <= FarSections;
        anyNear = anyNear || near;
        ranked.emplace_back(!preferred(index), !near, far, index);
    }
    if (!anyNear)
        return std::nullopt;
    std::sort(ranked.begin(), ranked.end());
    for (const auto& [notPreferred, notNear, far, index] : ranked) {
        // A far one only ever stands in for a near one taken.
        if (notNear && notPreferred)
            break;
        if (hasSameBody(index, note))
            return index;
    }
    return std::nullopt;
}

void PlacingTarget::readBodies(std::size_t first, std::size_t last,
                               const std::function<void(std::size_t, QByteArrayView)>& body) const
{
    std::size_t index = first;
    m_book->scanRange(m_ids[first], m_ids[last], [&](const platform::BookRow& row) {
        while (index <= last && m_ids[index] < row.id)
            ++index;
        if (index <= last && m_ids[index] == row.id)
            body(index, row.body ? QByteArrayView(row.body->data(), qsizetype(row.body->size()))
                                 : QByteArrayView());
    });
}

namespace {

// The section most like the note's body (or, for a note that brings only
// the opening of its section, most like at its opening), searched near
// `expected` first and then farther; nothing when none reaches the
// likeness needed.
std::optional<std::size_t> mostLike(const IncomingNote& note, const PlacingTarget& target,
                                    std::size_t expected)
{
    if (target.size() == 0)
        return std::nullopt;
    const bool byOpening = !note.body;
    if (byOpening && note.entry.opening.isEmpty())
        return std::nullopt;
    // An opening cut at its length may end in part of a word, which a
    // change earlier in the text moves: the last word of a cut opening is
    // left out on both sides.
    const auto openingWords = [](const QString& opening, bool cut) {
        Words words = wordsOf(opening);
        if (cut && !words.empty())
            words.pop_back();
        return words;
    };
    const ComparedWords source(
        byOpening ? openingWords(note.entry.opening, note.entry.opening.size() >= OpeningLength - 1)
                  : wordsOf(QString::fromUtf8(*note.body)));
    const WordLimit limit = source.limitFor(LikenessNeeded);
    std::optional<std::size_t> best;
    double bestLikeness = 0;
    const auto consider = [&](std::size_t index, QByteArrayView utf8) {
        Words words;
        if (byOpening) {
            const QString body = QString::fromUtf8(utf8);
            words = openingWords(openingOf(body), body.size() > OpeningLength);
        } else if (std::optional<Words> read = wordsOfUtf8(utf8, limit)) {
            words = std::move(*read);
        } else {
            return; // surely not alike enough
        }
        const double like = likenessReaching(source, words, LikenessNeeded);
        if (like >= LikenessNeeded &&
            (like > bestLikeness ||
             (like == bestLikeness && distanceBetween(index, expected) < distanceBetween(*best, expected)))) {
            best = index;
            bestLikeness = like;
        }
    };
    const auto around = [&](std::size_t reach) {
        const std::size_t first = expected > reach ? expected - reach : 0;
        const std::size_t last = std::min(target.size() - 1, expected + reach);
        return std::pair(first, last);
    };
    const auto [nearFirst, nearLast] = around(NearSections);
    target.readBodies(nearFirst, nearLast, consider);
    if (!best) {
        // Farther on both sides, in book order, around what was read.
        const auto [farFirst, farLast] = around(FarSections);
        if (farFirst < nearFirst)
            target.readBodies(farFirst, nearFirst - 1, consider);
        if (nearLast < farLast)
            target.readBodies(nearLast + 1, farLast, consider);
    }
    return best;
}

} // namespace

Placing placeNotes(const std::vector<IncomingNote>& notes, const PlacingTarget& target)
{
    Placing result;
    result.placements.resize(notes.size());
    QHash<std::size_t, QString> placedHere; // by this import
    const auto noteAt = [&](std::size_t index) {
        const auto it = placedHere.constFind(index);
        return it != placedHere.cend() ? *it : target.note(index);
    };
    // How far the IDs of the sections placed lately lie from their notes'
    // IDs: where the next note is expected. Not known before a note is
    // placed, when the note's ID lies before or past every ID of the book:
    // then a passage the book repeats goes to its first free copy.
    qint64 shift = 0;
    bool shiftKnown = false;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const IncomingNote& in = notes[k];
        const std::size_t expected =
            target.size() == 0
                ? 0
                : std::min(target.lowerBound(saturatedSum(in.entry.id, shift)), target.size() - 1);
        const std::size_t idAt = target.lowerBound(in.entry.id);
        const bool expectedKnown = shiftKnown || (idAt > 0 && idAt < target.size());
        std::optional<std::size_t> at;
        Outcome placed = Outcome::Placed;
        const PlacingTarget::NoteKey key = target.keyOf(in);
        if (!in.body && !in.entry.bodySha256) {
            at = target.indexOfId(in.entry.id);
        } else if (const auto same = target.indexOfId(in.entry.id);
                   same && target.hasSameBody(*same, key)) {
            at = same;
        } else if (const auto moved = target.nearestSameBody(
                       key, expectedKnown ? expected : 0,
                       [&](std::size_t i) {
                           const QString held = noteAt(i);
                           return isFree(held) || held == in.entry.note;
                       },
                       !expectedKnown)) {
            at = moved;
        } else {
            at = mostLike(in, target, expected);
            placed = Outcome::PlacedTextChanged;
        }
        Placement& placement = result.placements[k];
        if (!at)
            continue;
        shift = saturatedDifference(target.id(*at), in.entry.id);
        shiftKnown = true;
        placement.target = at;
        const QString held = noteAt(*at);
        if (held == in.entry.note) {
            placement.outcome = Outcome::AlreadyThere;
        } else if (isFree(held)) {
            placement.outcome = placed;
            placedHere.insert(*at, in.entry.note);
        } else {
            placement.outcome = Outcome::Conflict;
        }
    }
    return result;
}

} // namespace annotations
