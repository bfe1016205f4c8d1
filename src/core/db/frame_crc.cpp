#include "core/db/frame_crc.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVALT_FRAME_CRC_FOLDS 1
#include <immintrin.h>
#endif

namespace FrameCrc {

namespace {

std::uint32_t zlibCrc(std::uint32_t crc, const char *data, qsizetype size) {
    // zlib takes the length as uInt; a frame is far below 4 GiB, a whole
    // file need not be.
    while (size > 0) {
        const auto chunk = uInt(std::min<qsizetype>(size, qsizetype(1) << 30));
        crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef *>(data), chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

#ifdef KORVALT_FRAME_CRC_FOLDS

// Folding the message with carry-less multiplication: four 128-bit lanes
// advance 512 bits at a time, multiplied by x^(512±64) mod P; then the lanes
// fold into one (x^(128±64) mod P), the last 128 bits into 64 and 32, and a
// Barrett reduction gives the remainder. All in the bit-reflected domain of
// the zlib CRC, so the constants are the reflected ones of P = 0x104C11DB7.
constexpr std::uint64_t kFold512Lo = 0x154442bd4;  // folds a lane across 512 bits
constexpr std::uint64_t kFold512Hi = 0x1c6e41596;
constexpr std::uint64_t kFold128Lo = 0x1751997d0;  // across 128 bits
constexpr std::uint64_t kFold128Hi = 0x0ccaa009e;
constexpr std::uint64_t kFold64 = 0x163cd6124;   // 64 bits into 32
constexpr std::uint64_t kPoly = 0x1db710641;     // P
constexpr std::uint64_t kBarrett = 0x1f7011641;  // floor(x^64 / P)

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i lane, __m128i by,
                                                             __m128i next) {
    const __m128i lo = _mm_clmulepi64_si128(lane, by, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(lane, by, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// The raw register (not inverted) after `size` bytes, size >= 64 and a
// multiple of 16, starting from the raw register `reg`.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t foldBlocks(std::uint32_t reg, const char *p,
                                                                  qsizetype size) {
    __m128i a = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(reg)));
    __m128i b = load(p + 16);
    __m128i c = load(p + 32);
    __m128i d = load(p + 48);
    p += 64;
    size -= 64;

    const __m128i by512 = _mm_set_epi64x(qint64(kFold512Hi), qint64(kFold512Lo));
    while (size >= 64) {
        a = fold(a, by512, load(p));
        b = fold(b, by512, load(p + 16));
        c = fold(c, by512, load(p + 32));
        d = fold(d, by512, load(p + 48));
        p += 64;
        size -= 64;
    }

    const __m128i by128 = _mm_set_epi64x(qint64(kFold128Hi), qint64(kFold128Lo));
    __m128i x = fold(a, by128, b);
    x = fold(x, by128, c);
    x = fold(x, by128, d);
    while (size >= 16) {
        x = fold(x, by128, load(p));
        p += 16;
        size -= 16;
    }

    // 128 bits to 64: the low half times x^(128-32), added to the high half.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, by128, 0x10));
    // 64 bits to 32 bits and a carry: the low word times x^64.
    const __m128i by64 = _mm_set_epi64x(0, qint64(kFold64));
    x = _mm_xor_si128(_mm_srli_si128(x, 4),
                      _mm_clmulepi64_si128(_mm_and_si128(x, low32), by64, 0x00));

    // Barrett: q = (x mod x^32) * floor(x^64 / P), remainder = x + (q mod x^32) * P.
    const __m128i poly = _mm_set_epi64x(qint64(kBarrett), qint64(kPoly));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), poly, 0x00);
    x = _mm_xor_si128(x, q);
    return std::uint32_t(_mm_extract_epi32(x, 1));
}

bool haveFolding() {
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

#endif

}  // namespace

std::uint32_t updateTable(std::uint32_t crc, const char *data, qsizetype size) {
    return zlibCrc(crc, data, size);
}

bool folds() {
#ifdef KORVALT_FRAME_CRC_FOLDS
    return haveFolding();
#else
    return false;
#endif
}

std::uint32_t update(std::uint32_t crc, const char *data, qsizetype size) {
#ifdef KORVALT_FRAME_CRC_FOLDS
    if (size >= 64 && haveFolding()) {
        const qsizetype whole = size & ~qsizetype(15);
        // zlib's value is the register inverted before and after.
        const std::uint32_t reg = foldBlocks(~crc, data, whole);
        return zlibCrc(~reg, data + whole, size - whole);
    }
#endif
    return zlibCrc(crc, data, size);
}

}  // namespace FrameCrc
