#include "textmatch.h"

#include <QChar>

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

} // namespace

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

bool TextMatcher::containedInFoldedUtf8(std::string_view folded) const
{
    return findBytes(folded, m_needleUtf8) != std::string_view::npos;
}

} // namespace platform
