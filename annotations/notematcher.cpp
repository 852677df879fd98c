#include "annotations/notematcher.h"

#include "platform/book/bookfile.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <cstring>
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

using Words = std::vector<size_t>;

// Each word as a hash of its case-folded letters: a word is a run of
// letters, digits and marks.
Words wordsOf(QStringView text)
{
    Words words;
    words.reserve(std::size_t(text.size() / 5));
    size_t hash = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            // Most text is ASCII: its letters and digits, folded to lower
            // case, exactly as the Unicode tables below would give them.
            if (c - U'0' < 10u || (c | 0x20u) - U'a' < 26u) {
                hash = hash * 1000003u ^ (c - U'A' < 26u ? c | 0x20u : c);
                inWord = true;
            } else if (inWord) {
                words.push_back(hash);
                hash = 0;
                inWord = false;
            }
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            hash = hash * 1000003u ^ QChar::toCaseFolded(c);
            inWord = true;
        } else if (inWord) {
            words.push_back(hash);
            hash = 0;
            inWord = false;
        }
    }
    if (inWord)
        words.push_back(hash);
    return words;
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

// The likeness when it may reach `needed`, or 0 when a cheap bound already
// says it cannot: the shorter text has too few words, or too few of its
// words occur in the other at all.
double likenessReaching(const Words& a, const Words& b, double needed)
{
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t shorter = std::min(a.size(), b.size());
    if (longer == 0)
        return 1.0;
    if (double(shorter) < needed * double(longer))
        return 0;
    Words x = a, y = b;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    std::size_t shared = 0;
    for (auto i = x.begin(), j = y.begin(); i != x.end() && j != y.end();) {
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
    return likeness(a, b);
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

bool isFree(const QString& note)
{
    // The program's empty note, a single blank, holds nothing of the reader's.
    return note.isEmpty() || note == QLatin1String(" ");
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
    return book.scan(platform::BookFile::Rows::Bodies, [&](const platform::BookRow& row) {
        const std::size_t index = m_ids.size();
        m_ids.push_back(row.id);
        if (!row.note.isNull()) {
            QString note = row.note.toString();
            if (!note.isEmpty())
                m_notes.emplace_back(index, std::move(note));
        }
        quint64 key = 0;
        if (row.body) {
            const QByteArrayView body(row.body->data(), qsizetype(row.body->size()));
            if (m_compare == Compare::Text) {
                key = keyOfUtf8(body);
            } else {
                const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
                Digest d{};
                std::memcpy(d.data(), digest.constData(), d.size());
                m_digests.push_back(d);
                key = keyOfDigest(d.data());
            }
        } else if (m_compare == Compare::Sha256) {
            m_digests.push_back({});
        }
        m_keys.push_back(key);
    }, error);
}

void PlacingTarget::lookUpBodiesOf(const std::vector<IncomingNote>& notes)
{
    m_byKey.clear();
    std::unordered_set<quint64> wanted;
    for (const IncomingNote& note : notes) {
        if (const std::optional<quint64> key = keyOf(note))
            wanted.insert(*key);
    }
    for (std::size_t index = 0; index < m_keys.size(); ++index) {
        if (m_keys[index] != 0 && wanted.contains(m_keys[index]))
            m_byKey[m_keys[index]].push_back(std::uint32_t(index));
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

std::optional<quint64> PlacingTarget::keyOf(const IncomingNote& note) const
{
    if (m_compare == Compare::Text)
        return note.body ? std::optional(keyOfUtf8(note.body->toUtf8())) : std::nullopt;
    if (!note.entry.bodySha256)
        return std::nullopt;
    const QByteArray digest = QByteArray::fromHex(*note.entry.bodySha256);
    return digest.size() == 32
               ? std::optional(keyOfDigest(reinterpret_cast<const std::uint8_t*>(digest.constData())))
               : std::nullopt;
}

std::optional<QByteArray> PlacingTarget::bodyUtf8(std::size_t index) const
{
    return m_book->body(m_ids[index]);
}

bool PlacingTarget::hasSameBody(std::size_t index, const IncomingNote& note) const
{
    const std::optional<quint64> key = keyOf(note);
    if (!key || m_keys[index] != *key)
        return false;
    if (m_compare == Compare::Sha256)
        return QByteArrayView(reinterpret_cast<const char*>(m_digests[index].data()), 32) ==
               QByteArray::fromHex(*note.entry.bodySha256);
    return bodyUtf8(index) == note.body->toUtf8();
}

std::optional<std::size_t> PlacingTarget::nearestSameBody(
    const IncomingNote& note, std::size_t expected,
    const std::function<bool(std::size_t)>& preferred) const
{
    const std::optional<quint64> key = keyOf(note);
    if (!key)
        return std::nullopt;
    const auto it = m_byKey.find(*key);
    if (it == m_byKey.end())
        return std::nullopt;
    // A book may hold one text many times: the candidates are ordered first,
    // and only as many bodies are compared as it takes to find one.
    const auto distance = [&](std::size_t i) { return i > expected ? i - expected : expected - i; };
    // Of several sections of one text, only one near the place expected is
    // taken: one far away is likely another passage that happens to read the
    // same.
    const bool several = it->second.size() > 1;
    std::vector<std::tuple<bool, std::size_t, std::uint32_t>> ranked;
    for (const std::uint32_t index : it->second) {
        if (!several || distance(index) <= FarSections)
            ranked.emplace_back(!preferred(index), distance(index), index);
    }
    std::sort(ranked.begin(), ranked.end());
    for (const auto& [notPreferred, far, index] : ranked) {
        if (hasSameBody(index, note))
            return index;
    }
    return std::nullopt;
}

void PlacingTarget::readBodies(std::size_t first, std::size_t last,
                               const std::function<void(std::size_t, const QString&)>& body) const
{
    std::size_t index = first;
    m_book->scanRange(m_ids[first], m_ids[last], [&](const platform::BookRow& row) {
        while (index <= last && m_ids[index] < row.id)
            ++index;
        if (index <= last && m_ids[index] == row.id)
            body(index, row.body ? QString::fromUtf8(row.body->data(), qsizetype(row.body->size()))
                                 : QString());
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
    const Words source =
        byOpening ? openingWords(note.entry.opening, note.entry.opening.size() >= OpeningLength - 1)
                  : wordsOf(*note.body);
    std::optional<std::size_t> best;
    double bestLikeness = 0;
    std::size_t searchedFirst = expected, searchedLast = expected;
    bool searched = false;
    const auto search = [&](std::size_t first, std::size_t last) {
        const auto consider = [&](std::size_t index, const QString& body) {
            if (searched && index >= searchedFirst && index <= searchedLast)
                return;
            const Words words = byOpening ? openingWords(openingOf(body), body.size() > OpeningLength)
                                          : wordsOf(body);
            const double like = likenessReaching(source, words, LikenessNeeded);
            const auto distance = [&](std::size_t i) { return i > expected ? i - expected : expected - i; };
            if (like >= LikenessNeeded &&
                (like > bestLikeness || (like == bestLikeness && distance(index) < distance(*best)))) {
                best = index;
                bestLikeness = like;
            }
        };
        target.readBodies(first, last, consider);
        searchedFirst = first;
        searchedLast = last;
        searched = true;
    };
    const auto around = [&](std::size_t reach) {
        const std::size_t first = expected > reach ? expected - reach : 0;
        const std::size_t last = std::min(target.size() - 1, expected + reach);
        return std::pair(first, last);
    };
    const auto [nearFirst, nearLast] = around(NearSections);
    search(nearFirst, nearLast);
    if (!best) {
        const auto [farFirst, farLast] = around(FarSections);
        search(farFirst, farLast);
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
    // IDs: where the next note is expected.
    qint64 shift = 0;
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const IncomingNote& in = notes[k];
        const std::size_t expected =
            target.size() == 0 ? 0 : std::min(target.lowerBound(in.entry.id + shift), target.size() - 1);
        std::optional<std::size_t> at;
        Outcome placed = Outcome::Placed;
        if (!in.body && !in.entry.bodySha256) {
            at = target.indexOfId(in.entry.id);
        } else if (const auto same = target.indexOfId(in.entry.id);
                   same && target.hasSameBody(*same, in)) {
            at = same;
        } else if (const auto moved = target.nearestSameBody(in, expected, [&](std::size_t i) {
                       const QString held = noteAt(i);
                       return isFree(held) || held == in.entry.note;
                   })) {
            at = moved;
        } else {
            at = mostLike(in, target, expected);
            placed = Outcome::PlacedTextChanged;
        }
        Placement& placement = result.placements[k];
        if (!at)
            continue;
        shift = target.id(*at) - in.entry.id;
        placement.target = at;
        const QString held = noteAt(*at);
        if (held == in.entry.note) {
            placement.outcome = Outcome::AlreadyThere;
        } else if (isFree(held)) {
            placement.outcome = placed;
            placedHere.insert(*at, in.entry.note);
            result.writes.emplace_back(*at, in.entry.note);
        } else {
            placement.outcome = Outcome::Conflict;
        }
    }
    return result;
}

} // namespace annotations
