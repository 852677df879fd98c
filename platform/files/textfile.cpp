// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/textfile.h"

#include "platform/files/replacefile.h"

#include <array>
#include <optional>

namespace platform {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F: these are the
// characters of those bytes, 0 where the code page has none.
constexpr std::array<char16_t, 32> Cp1252HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Gives nothing for a surrogate half, so a character beyond U+FFFF sends encodeTextFile() to
// UTF-8.
std::optional<char> cp1252Byte(char16_t c)
{
    // Here code and byte are equal: é, 0xE9, is byte 0xE9. The controls U+0080 to U+009F fall
    // through and find no match.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // An entry's index is its byte's distance from 0x80: 0x2019 at index 18 gives 0x92.
    for (std::size_t i = 0; i < Cp1252HighControls.size(); ++i)
        if (Cp1252HighControls[i] != 0 && Cp1252HighControls[i] == c)
            return char(0x80 + i);
    return std::nullopt;
}

} // namespace

QByteArray encodeTextFile(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const std::optional<char> byte = cp1252Byte(c.unicode());
        // One character without a byte discards the bytes gathered so far, so the two encodings
        // never mix in a file.
        if (!byte)
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        bytes += *byte;
    }
    // No mark precedes these bytes, and an empty text gives an empty file.
    return bytes;
}

bool writeTextFile(const QString& path, const QString& text, QString* error,
                   FileAccess access)
{
    return replaceFile(path, encodeTextFile(text), error, access);
}

} // namespace platform
