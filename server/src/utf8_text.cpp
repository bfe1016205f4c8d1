/*
 * Checks and counts UTF-8 text. isValidUtf8 decodes each sequence and tests the resulting code
 * point, and isStorableText adds the ban on NUL; utf8Length checks nothing, so its result means
 * characters only for text that has passed.
 */
#include "utf8_text.h"

#include <cstdint>
#include <cstring>

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Eight ASCII bytes at a time: synced payloads are mostly ASCII.
        while (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            // The mask picks the top bit of each byte; one set bit means non-ASCII, and the bytes
            // are then taken singly.
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end: a lone 0xC3 in last place needs index i + 1,
        // which equals the size.
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Smallest code point for each number of extra bytes. C0 AF decodes to 0x2F, below 0x80,
        // so this overlong form is refused.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (point < kMin[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Continuation bytes are skipped, so C3 A9 counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

bool isStorableText(std::string_view text) {
    return std::memchr(text.data(), 0, text.size()) == nullptr && isValidUtf8(text);
}
