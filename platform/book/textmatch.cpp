// SPDX-License-Identifier: GPL-3.0-or-later
#include "textmatch.h"

#include "platform/book/utf8.h"

#include <QChar>

#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {
namespace {

char16_t foldBmp(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    const char32_t folded = QChar::toCaseFolded(char32_t(c));
    // A fold that leaves the basic plane would take two units: keep the
    // character as it is so that positions stay put.
    return QChar::requiresSurrogates(folded) ? c : char16_t(folded);
}

// Position of `needle` in `haystack`, or npos. Candidates are the places
// where both the first and the last byte of the needle match, tested sixteen
// at a time; only those are compared in full. In prose a pair of bytes at
// the needle's distance is rare, where its first byte alone is not.
std::size_t findBytes(std::string_view haystack, std::string_view needle)
{
    const std::size_t n = needle.size();
    if (n < 2 || haystack.size() < n)
        return haystack.find(needle);
    const char* text = haystack.data();
    const char first = needle.front();
    const char last = needle.back();
    const std::size_t candidates = haystack.size() - n + 1;
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i lasts = _mm_set1_epi8(last);
    for (; i + 16 <= candidates; i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + n - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(atFirst, firsts), _mm_cmpeq_epi8(atLast, lasts))));
        while (mask) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (std::memcmp(text + at + 1, needle.data() + 1, n - 2) == 0)
                return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < candidates; ++i) {
        if (text[i] == first && text[i + n - 1] == last &&
            std::memcmp(text + i + 1, needle.data() + 1, n - 2) == 0)
            return i;
    }
    return std::string_view::npos;
}

unsigned char foldAscii(unsigned char c)
{
    return c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0);
}

// The fold of one code point as foldCase() does it in UTF-16: a letter whose
// fold would change the number of units it takes stays as it is.
char32_t foldCodePoint(char32_t code)
{
    const char32_t folded = QChar::toCaseFolded(code);
    return QChar::requiresSurrogates(code) == QChar::requiresSurrogates(folded) ? folded : code;
}

// The folds of the letters written in two bytes, the accented Latin,
// Greek and Cyrillic ones among them, looked up rather than asked of Qt.
const std::array<char32_t, 0x800>& twoByteFolds()
{
    static const std::array<char32_t, 0x800> folds = [] {
        std::array<char32_t, 0x800> table{};
        for (char32_t code = 0; code < 0x800; ++code)
            table[code] = foldCodePoint(code);
        return table;
    }();
    return folds;
}

} // namespace

void appendFoldedUtf8(std::string& out, std::string_view utf8)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    const std::size_t start = out.size();
    // Most bodies are ASCII throughout: one pass to tell, one to fold, both
    // simple enough for the compiler to do sixteen bytes at a time.
    unsigned char seen = 0;
    for (std::size_t i = 0; i < size; ++i)
        seen |= in[i];
    if (seen < 0x80) {
        out.resize(start + size);
        auto* folded = reinterpret_cast<unsigned char*>(out.data() + start);
        for (std::size_t i = 0; i < size; ++i)
            folded[i] = foldAscii(in[i]);
        return;
    }
    // A leading byte order mark is the one place where decoding to UTF-16
    // may do more than decode; that rare text takes the long way.
    if (size >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
        out += foldCase(QString::fromUtf8(utf8.data(), qsizetype(size))).toStdString();
        return;
    }
    // A folded letter takes at most half as many bytes again as the
    // letter (two bytes become three at most).
    out.resize(start + size + size / 2 + 4);
    auto* const begin = reinterpret_cast<unsigned char*>(out.data() + start);
    unsigned char* folded = begin;
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time where the text allows.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                folded[k] = foldAscii(in[i + std::size_t(k)]);
            folded += 8;
            i += 8;
        }
        if (i == size)
            break;
        const unsigned char c = in[i];
        if (c < 0x80) {
            *folded++ = foldAscii(c);
            ++i;
            continue;
        }
        int length = 0;
        const int code = decodeUtf8(in + i, size - i, length);
        if (code < 0) {
            // Text that is not well-formed UTF-8 is decoded as Qt decodes it.
            out.resize(start);
            out += foldCase(QString::fromUtf8(utf8.data(), qsizetype(size))).toStdString();
            return;
        }
        folded = writeUtf8(folded, code < 0x800 ? twoByteFolds()[code] : foldCodePoint(char32_t(code)));
        i += std::size_t(length);
    }
    out.resize(start + std::size_t(folded - begin));
}

QString foldCase(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t code = QChar::surrogateToUcs4(c, in[i + 1]);
            const char32_t f = QChar::toCaseFolded(code);
            if (QChar::requiresSurrogates(f)) {
                out[i] = QChar::highSurrogate(f);
                out[i + 1] = QChar::lowSurrogate(f);
            } else {
                out[i] = c;
                out[i + 1] = in[i + 1];
            }
            ++i;
        } else {
            out[i] = foldBmp(c);
        }
    }
    return folded;
}

TextMatcher::TextMatcher(QStringView needle)
    : m_needle(foldCase(needle))
    , m_needleUtf8(m_needle.toStdString())
{
}

qsizetype TextMatcher::indexIn(QStringView haystack, qsizetype from) const
{
    if (from < 0 || from > haystack.size())
        return -1;
    const qsizetype found = indexInFolded(foldCase(haystack.sliced(from)));
    return found < 0 ? -1 : from + found;
}

qsizetype TextMatcher::indexInFolded(QStringView foldedHaystack, qsizetype from) const
{
    if (from < 0 || from > foldedHaystack.size())
        return -1;
    // Both sides are folded, so an exact comparison is the case-insensitive
    // one; Qt's exact search is vectorised.
    return foldedHaystack.indexOf(QStringView(m_needle), from, Qt::CaseSensitive);
}

std::size_t TextMatcher::findInFoldedUtf8(std::string_view folded) const
{
    return findBytes(folded, m_needleUtf8);
}

bool TextMatcher::containedInFoldedUtf8(std::string_view folded) const
{
    return findBytes(folded, m_needleUtf8) != std::string_view::npos;
}

} // namespace platform
