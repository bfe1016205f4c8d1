#include "core/utils/search_query.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// What a code point folds to besides another code point: a blank, or nothing.
constexpr char32_t kBlank = U' ';
constexpr char32_t kDrop = 0xFFFFFFFF;

// Arabic script (U+0600..U+06FF): digits, letter variants, separators. No case, no white space.
inline char32_t foldArabic(char32_t c) {
    if (c >= 0x06F0 && c <= 0x06F9) return U'0' + (c - 0x06F0);  // Persian digits
    if (c >= 0x0660 && c <= 0x0669) return U'0' + (c - 0x0660);  // Arabic-Indic digits
    switch (c) {
        case 0x064A:
            return 0x06CC;  // Arabic yeh -> Persian yeh
        case 0x0643:
            return 0x06A9;  // Arabic kaf -> Persian kaf
        case 0x06C0:        // heh with yeh above
        case 0x0629:
            return 0x0647;  // teh marbuta -> heh
        case 0x0622:        // alef with madda above
        case 0x0623:        // alef with hamza above
        case 0x0625:
            return 0x0627;  // alef with hamza below -> bare alef
        case 0x066C:        // Arabic thousands separator
        case 0x060C:
            return kDrop;  // Arabic comma
        default:
            return c;
    }
}

// Unicode's simple lower-case mapping. Qt leaves U+0130 (capital I with dot)
// unchanged because its full mapping is two code points ("i" and a combining
// dot, which would keep "istanbul" from finding "İstanbul"); its simple
// mapping is a plain "i". It is the only code point Qt treats that way.
char32_t lower(char32_t c) {
    return c == 0x0130 ? U'i' : QChar::toLower(c);
}

// What one code point folds to: another code point, kBlank or kDrop.
char32_t fold(char32_t c) {
    if (c < 0x80) {
        if (c >= U'A' && c <= U'Z') return c + (U'a' - U'A');
        if (c == U' ' || (c >= 0x09 && c <= 0x0D)) return kBlank;
        return c == U',' ? kDrop : c;
    }
    if (c >= 0x0600 && c <= 0x06FF) return foldArabic(c);
    // Zero-width space, non-joiner and joiner, and the direction marks.
    if (c >= 0x200B && c <= 0x200F) return kBlank;
    // Per code point, so the result never depends on neighbours or on a
    // language's special casing. Unicode White_Space, not only ASCII:
    // no-break, narrow and ideographic spaces too.
    return QChar::isSpace(c) ? kBlank : lower(c);
}

// fold() of every code point below U+0700, which holds ASCII, the Latin,
// Greek and Cyrillic letters and the Arabic script: one look-up for nearly
// every character of a Persian or English text. A blank and nothing are
// written as two non-characters, which no code point folds to.
constexpr char16_t kBlankUnit = 0xFFFE;
constexpr char16_t kDropUnit = 0xFFFF;
constexpr char32_t kTableEnd = 0x0700;

const std::array<char16_t, kTableEnd>& foldTable() {
    static const auto table = [] {
        std::array<char16_t, kTableEnd> folds{};
        for (char32_t c = 0; c < kTableEnd; ++c) {
            const char32_t folded = fold(c);
            folds[c] = folded == kBlank  ? kBlankUnit
                       : folded == kDrop ? kDropUnit
                                         : static_cast<char16_t>(folded);
        }
        return folds;
    }();
    return table;
}

// Writes the normalised text of in[0..n) at dst and returns the end. Folding
// never lengthens text (no BMP code point lower-cases outside the BMP, and a
// run of blanks becomes one), so n units at dst always suffice.
char16_t *normalizeInto(const char16_t *in, qsizetype n, char16_t *dst) {
    const std::array<char16_t, kTableEnd>& table = foldTable();
    char16_t *const begin = dst;
    bool pendingBlank = false;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (c < kTableEnd) {
            // Without branches: blanks fall between words at no fixed
            // distance, and a branch on them would be mispredicted once a
            // word. The unit at dst is written either way and kept or not;
            // the text written never passes what was read, so dst is
            // always inside the n units.
            const char16_t unit = table[c];
            const bool blank = unit == kBlankUnit;
            const bool keep = unit < kBlankUnit;
            *dst = u' ';
            dst += pendingBlank & keep;
            *dst = unit;
            dst += keep;
            pendingBlank = blank ? dst != begin : pendingBlank & !keep;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            c = QChar::surrogateToUcs4(in[i], in[i + 1]);
            ++i;
        }
        const char32_t folded = fold(c);
        if (folded == kDrop) continue;
        if (folded == kBlank) {
            pendingBlank = dst != begin;
            continue;
        }
        if (pendingBlank) {
            *dst++ = u' ';
            pendingBlank = false;
        }
        if (QChar::requiresSurrogates(folded)) {
            *dst++ = QChar::highSurrogate(folded);
            *dst++ = QChar::lowSurrogate(folded);
        } else {
            *dst++ = static_cast<char16_t>(folded);
        }
    }
    return dst;
}

char16_t *dataOf(QString& text) {
    return reinterpret_cast<char16_t *>(text.data());
}

// Room for the haystack of these fields.
qsizetype haystackCapacity(const QStringList& fields) {
    qsizetype capacity = 0;
    for (const QString& field : fields) capacity += field.size() + 1;
    return capacity;
}

// Writes the haystack of these fields at dst and returns its end.
char16_t *haystackInto(const QStringList& fields, char16_t *dst) {
    char16_t *const begin = dst;
    for (const QString& field : fields) {
        if (field.isEmpty()) continue;
        if (dst != begin) *dst++ = u' ';
        dst =
            normalizeInto(reinterpret_cast<const char16_t *>(field.constData()), field.size(), dst);
    }
    return dst;
}

// A word distinctWords kept, by its hash: where it starts and how long it is.
struct WordSlot {
    quint32 stamp = 0;
    quint32 at = 0;
    quint32 length = 0;
};
constexpr std::size_t kWordSlots = 1024;

}  // namespace

QString searchNormalize(const QString& text) {
    QString out(text.size(), Qt::Uninitialized);
    const char16_t *end = normalizeInto(reinterpret_cast<const char16_t *>(text.constData()),
                                        text.size(), dataOf(out));
    out.truncate(end - dataOf(out));
    return out;
}

SearchQuery::SearchQuery(const QString& text)
    : m_tokens(searchNormalize(text).split(u' ', Qt::SkipEmptyParts)) {}

QString SearchQuery::haystack(const QStringList& fields) {
    // One buffer for all fields: lists build this for every record.
    QString out(haystackCapacity(fields), Qt::Uninitialized);
    char16_t *const begin = dataOf(out);
    out.truncate(haystackInto(fields, begin) - begin);
    return out;
}

QString SearchQuery::distinctWords(const QStringList& fields) {
    // The haystack is made in a buffer kept between calls and its repeated
    // words are dropped in place, so the one text allocated is the result.
    thread_local std::vector<char16_t> text;
    thread_local std::vector<WordSlot> seenWords(kWordSlots);
    thread_local quint32 stamp = 0;
    text.resize(std::size_t(haystackCapacity(fields)));
    char16_t *const begin = text.data();
    const char16_t *const end = haystackInto(fields, begin);
    if (++stamp == 0) {
        // A wrapped stamp would take the words of long ago for this text's.
        std::fill(seenWords.begin(), seenWords.end(), WordSlot{});
        stamp = 1;
    }
    // Where the blanks are, found without a branch per unit, so the words
    // are walked with about one branch each.
    const auto length = quint32(end - begin);
    thread_local std::vector<quint32> blanks;
    blanks.resize(std::size_t(length) + 1);
    std::size_t count = 0;
    for (quint32 i = 0; i < length; ++i) {
        blanks[count] = i;
        count += begin[i] == u' ';
    }
    blanks[count++] = length;
    char16_t *dst = begin;
    quint32 from = 0;
    for (std::size_t b = 0; b < count; from = blanks[b++] + 1) {
        const quint32 size = blanks[b] - from;
        if (size == 0) continue;
        const char16_t *const word = begin + from;
        // The slot by the word's length and its first, middle and last
        // units: cheap, and seldom the same for two words of one text. A word
        // is dropped only when it equals the one kept there, so a clash keeps
        // both.
        quint32 hash = (quint32(word[0]) << 16 | word[size / 2]) * 0x9E3779B1u;
        hash ^= (quint32(word[size - 1]) << 16 | size) * 0x85EBCA77u;
        WordSlot& slot = seenWords[(hash >> 16) & (kWordSlots - 1)];
        const bool seen = slot.stamp == stamp && slot.length == size &&
                          std::memcmp(word, begin + slot.at, size * sizeof(char16_t)) == 0;
        if (seen) continue;
        if (dst != begin) *dst++ = u' ';
        slot = {stamp, quint32(dst - begin), size};
        // The kept text never gets ahead of the reading.
        if (dst != word) std::copy(word, word + size, dst);
        dst += size;
    }
    return QString(reinterpret_cast<const QChar *>(begin), dst - begin);
}

bool SearchQuery::matchesNormalized(QStringView haystack) const {
    for (const QString& token : m_tokens) {
        if (!haystack.contains(token)) return false;
    }
    return true;
}

bool SearchQuery::matches(const QStringList& fields) const {
    if (m_tokens.isEmpty()) return true;
    return matchesNormalized(haystack(fields));
}

bool SearchScan::occurs(QStringView token, QStringView haystack) {
    // QStringView::contains, found by the token's first unit, which Qt
    // looks for many units at a time, and then the rest compared there:
    // short haystacks made of distinct words hold that unit only a few
    // times.
    const qsizetype last = haystack.size() - token.size();
    const QChar first = token.front();
    const QStringView rest = token.sliced(1);
    for (qsizetype at = 0; at <= last; ++at) {
        at = haystack.indexOf(first, at);
        if (at < 0 || at > last) return false;
        if (haystack.sliced(at + 1, rest.size()) == rest) return true;
    }
    return false;
}

SearchScan::SearchScan(const SearchQuery& query) {
    m_tokens.reserve(std::size_t(query.tokens().size()));
    for (const QString& token : query.tokens()) m_tokens.push_back({token});
}

bool SearchScan::matches(QStringView haystack) {
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (occurs(m_tokens[i].text, haystack)) continue;
        // One step to the front each time it fails more often than the
        // token before it; the order never changes the answer.
        if (++m_tokens[i].misses > (i > 0 ? m_tokens[i - 1].misses : ~quint64(0)))
            std::swap(m_tokens[i], m_tokens[i - 1]);
        return false;
    }
    return true;
}
