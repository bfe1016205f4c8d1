#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <cstdint>
#include <cstring>

// A hash of a run of bytes for the tables a start fills with one entry per
// record (a box's keys, the uuids records name): eight bytes at a time, each
// folded in by a 64-bit multiply, under the process's hash seed. Qt's own
// qHash of a text runs SipHash on builds for any x86-64, which costs several
// times the lookup it serves for a 36-character uuid.
namespace TextHash {

namespace detail {

// The high and low halves of the 128-bit product, xored.
[[nodiscard]] inline std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

constexpr std::uint64_t kOdd1 = 0xa0761d6478bd642full;
constexpr std::uint64_t kOdd2 = 0xe7037ed1a0b428dbull;

}  // namespace detail

[[nodiscard]] inline std::uint64_t of(const void *data, std::size_t size) {
    static const std::uint64_t seed = std::uint64_t(QHashSeed::globalSeed()) ^ detail::kOdd2;
    const auto *p = static_cast<const unsigned char *>(data);
    std::uint64_t h = seed ^ (std::uint64_t(size) * detail::kOdd1);
    std::size_t left = size;
    for (; left >= 8; left -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = detail::fold(h ^ word, detail::kOdd1);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, left);
        h = detail::fold(h ^ word, detail::kOdd1);
    }
    return detail::fold(h, detail::kOdd2);
}

}  // namespace TextHash
