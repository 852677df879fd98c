// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/book/utf8.h"

namespace platform {

// Converts between code points and UTF-8 one sequence at a time, and checks a whole text by
// stepping through it with the same decoder. The decoder takes the length and the top bits from
// the lead byte, then adds six bits from each continuation byte. Callers advance by the length,
// which counts only when the result is not negative.
int decodeUtf8(const unsigned char* in, std::size_t available, int& length)
{
    if (available == 0)
        return -1;
    const unsigned char lead = in[0];
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // The second byte's range rules out overlong forms, surrogates and what
    // lies past U+10FFFF, as the lead byte alone cannot.
    int code = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms of codes below 0x80, so they end in the last
    // branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    // Must come before the loop, which reads in[1] up to in[length - 1].
    if (std::size_t(length) > available)
        return -1;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = in[k];
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return -1;
        // For E2 82 AC the code goes from 0x02 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

bool isWellFormedUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        // Stays 1 for an ASCII byte, which skips the decoder.
        int length = 1;
        if (bytes[at] >= 0x80 && decodeUtf8(bytes + at, text.size() - at, length) < 0)
            return false;
        at += std::size_t(length);
    }
    return true;
}

unsigned char* writeUtf8(unsigned char* out, char32_t code)
{
    // The shortest form that fits is chosen, so 0xE9 becomes C3 A9.
    if (code < 0x80) {
        *out++ = static_cast<unsigned char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (code >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (code >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | (code >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace platform
