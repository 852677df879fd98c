// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodyhash.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace platform {
namespace {

// Computes SHA-256 digests, of a whole string in bodySha256 or of bytes added piece by piece in
// Sha256. `instructions` chooses between the processor's SHA instructions and Qt's hash, which
// give the same digest. On the instruction path initialState supplies the starting state,
// compressBlocks works whole blocks of 64 bytes into it, and finishedDigest pads what is left and
// writes out the bytes. Sha256 holds back an unfinished block between calls, so the way the input
// is split does not change the result.
BodySha256 digestOf(QByteArrayView digest)
{
    BodySha256 result{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.data()), result.size(), result.begin());
    return result;
}

QByteArrayView viewOf(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

#if defined(__x86_64__)

// Hashing every body of a book is most of what knowing the book costs; the
// processor's SHA instructions do it several times faster than portable
// code, where it has them.
bool hasShaInstructions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 reports SSE4.1 and SSSE3 in ecx. Both are needed besides SHA, for the blends and byte
    // shuffles below.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}

// One constant for each of the 64 rounds. compressBlocks loads four at a time with _mm_load_si128,
// which requires the 16-byte alignment.
alignas(16) constexpr std::uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The hash's state as the instructions want it: ABEF and CDGH.
struct InstructionState {
    // Named from the highest 32-bit lane down, the order in which _mm_sha256rnds2_epu32 takes its
    // operands.
    __m128i abef;
    __m128i cdgh;
};

__attribute__((target("sha,sse4.1,ssse3"))) InstructionState initialState()
{
    alignas(16) static constexpr std::uint32_t Initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372,
                                                              0xa54ff53a, 0x510e527f, 0x9b05688c,
                                                              0x1f83d9ab, 0x5be0cd19};
    const __m128i dcba =
        _mm_shuffle_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(Initial)), 0xb1);
    const __m128i efgh =
        _mm_shuffle_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(Initial + 4)), 0x1b);
    // From the highest lane down, the shuffles give C D A B and E F G H. The alignr joins A B to E
    // F, and the blend puts C D above G H.
    return {_mm_alignr_epi8(dcba, efgh, 8), _mm_blend_epi16(efgh, dcba, 0xf0)};
}

__attribute__((target("sha,sse4.1,ssse3"))) void compressBlocks(InstructionState& state,
                                                                 const std::uint8_t* data,
                                                                 std::size_t blocks)
{
    // SHA-256 reads its input as big-endian words, so this mask reverses the bytes within each
    // lane: 01 02 03 04 becomes 0x01020304.
    const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i abef = state.abef;
    __m128i cdgh = state.cdgh;
    for (; blocks > 0; --blocks, data += 64) {
        // The state from before the block is added back after its 64 rounds, as SHA-256 requires.
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[16];
        // Each pass makes four message words and does four rounds with them.
        for (int g = 0; g < 16; ++g) {
            if (g < 4) {
                w[g] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), bigEndian);
            } else {
                // A new word is the sum of the words 16 and 7 places back and of mixed forms of
                // those 15 and 2 back. For g = 4, making words 16 to 19, the alignr picks words 9
                // to 12, those 7 back; msg2 then adds the part from 2 back.
                const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(w[g - 4], w[g - 3]),
                                                  _mm_alignr_epi8(w[g - 1], w[g - 2], 4));
                w[g] = _mm_sha256msg2_epu32(sum, w[g - 1]);
            }
            const __m128i message = _mm_add_epi32(
                w[g], _mm_load_si128(reinterpret_cast<const __m128i*>(RoundConstants + 4 * g)));
            // Two rounds turn the old A B E F into the new C D G H, so just the new A B E F is
            // computed. The variables swap roles here and are back in place after the second call,
            // for which 0x0e brings the upper two words down.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0e));
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    state = {abef, cdgh};
}

// The digest of `total` bytes, of which the `rest` at `last` (under a block)
// are not compressed yet: they, the bit 1 after them and the length in
// bits, big-endian, make one block or two.
__attribute__((target("sha,sse4.1,ssse3"))) BodySha256
finishedDigest(InstructionState state, const std::uint8_t* last, std::size_t rest, std::uint64_t total)
{
    std::uint8_t tail[128] = {};
    // An empty string_view may hold a null pointer, which memcpy must not be given even for no
    // bytes.
    if (rest > 0)
        std::memcpy(tail, last, rest);
    tail[rest] = 0x80;
    // The 0x80 and the length take 9 bytes: 55 + 9 = 64 still fits one block, while 56 needs a
    // second.
    const std::size_t tailBlocks = rest < 56 ? 1 : 2;
    const std::uint64_t bits = total * 8;
    // Writes the lowest byte last. For 3 bytes of input the length is 24 bits, so tail[63] becomes
    // 0x18.
    for (int i = 0; i < 8; ++i)
        tail[64 * tailBlocks - 1 - i] = std::uint8_t(bits >> (8 * i));
    compressBlocks(state, tail, tailBlocks);

    // Undoes the lane order of initialState, so that `words` holds A to H in sequence.
    const __m128i feba = _mm_shuffle_epi32(state.abef, 0x1b);
    const __m128i dchg = _mm_shuffle_epi32(state.cdgh, 0xb1);
    alignas(16) std::uint32_t words[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_store_si128(reinterpret_cast<__m128i*>(words + 4), _mm_alignr_epi8(dchg, feba, 8));
    BodySha256 result;
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t k = 0; k < 4; ++k)
            result[4 * i + k] = std::uint8_t(words[i] >> (24 - 8 * k));
    }
    return result;
}

const bool instructions = hasShaInstructions();

#else

constexpr bool instructions = false;

#endif

} // namespace

BodySha256 bodySha256(std::string_view utf8)
{
#if defined(__x86_64__)
    if (instructions) {
        InstructionState state = initialState();
        const auto* data = reinterpret_cast<const std::uint8_t*>(utf8.data());
        // Whole blocks are compressed where they lie. Of 150 bytes, two blocks go this way and 22
        // bytes are left for the padding.
        const std::size_t whole = utf8.size() / 64;
        compressBlocks(state, data, whole);
        return finishedDigest(state, data + 64 * whole, utf8.size() % 64, utf8.size());
    }
#endif
    // One hash object per thread, reset for each body: a book's worth of
    // bodies then costs no allocation each.
    thread_local QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.reset();
    hash.addData(viewOf(utf8));
    // The view points into the hash object, so digestOf copies the bytes out before the next
    // reset.
    return digestOf(hash.resultView());
}

struct Sha256::Impl {
#if defined(__x86_64__)
    InstructionState state{};
    std::uint8_t pending[64] = {};
    // Below 64 whenever add returns, as finishedDigest requires of its rest.
    std::size_t pendingBytes = 0;
    std::uint64_t total = 0;
#endif
    QCryptographicHash portable{QCryptographicHash::Sha256};
};

Sha256::Sha256()
    : d(std::make_unique<Impl>())
{
#if defined(__x86_64__)
    if (instructions)
        d->state = initialState();
#endif
}

Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes)
{
    if (!instructions) {
        d->portable.addData(viewOf(bytes));
        return;
    }
#if defined(__x86_64__)
    d->total += bytes.size();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t size = bytes.size();
    // A block begun earlier is filled first. With 60 bytes pending and 100 added, 4 complete it;
    // of the other 96, 64 are compressed straight from the input and 32 wait.
    if (d->pendingBytes > 0) {
        const std::size_t taken = std::min(size, 64 - d->pendingBytes);
        std::memcpy(d->pending + d->pendingBytes, data, taken);
        d->pendingBytes += taken;
        data += taken;
        size -= taken;
        if (d->pendingBytes < 64)
            return;
        compressBlocks(d->state, d->pending, 1);
        d->pendingBytes = 0;
    }
    compressBlocks(d->state, data, size / 64);
    d->pendingBytes = size % 64;
    std::memcpy(d->pending, data + size - d->pendingBytes, d->pendingBytes);
#endif
}

BodySha256 Sha256::result() const
{
#if defined(__x86_64__)
    // The state is passed by value and the pending bytes are padded in a copy, so more can be
    // added afterwards.
    if (instructions)
        return finishedDigest(d->state, d->pending, d->pendingBytes, d->total);
#endif
    return digestOf(d->portable.result());
}

} // namespace platform
