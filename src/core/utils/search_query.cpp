#include "core/utils/search_query.h"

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

// Writes the normalised text of in[0..n) at dst and returns the end. Folding
// never lengthens text (no BMP code point lower-cases outside the BMP, and a
// run of blanks becomes one), so n units at dst always suffice.
char16_t *normalizeInto(const char16_t *in, qsizetype n, char16_t *dst) {
    char16_t *const begin = dst;
    bool pendingBlank = false;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            c = QChar::surrogateToUcs4(in[i], in[i + 1]);
            ++i;
        }
        char32_t folded;
        if (c < 0x80) {
            // ASCII, the common case: no table look-ups.
            if (c >= U'A' && c <= U'Z') {
                folded = c + (U'a' - U'A');
            } else if (c == U' ' || (c >= 0x09 && c <= 0x0D)) {
                folded = kBlank;
            } else {
                folded = c == U',' ? kDrop : c;
            }
        } else if (c >= 0x0600 && c <= 0x06FF) {
            folded = foldArabic(c);
        } else if (c >= 0x200B && c <= 0x200F) {
            // Zero-width space, non-joiner and joiner, and the direction marks.
            folded = kBlank;
        } else {
            // Per code point, so the result never depends on neighbours or on
            // a language's special casing. Unicode White_Space, not only ASCII:
            // no-break, narrow and ideographic spaces too.
            folded = QChar::isSpace(c) ? kBlank : lower(c);
        }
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
    qsizetype capacity = 0;
    for (const QString& field : fields) capacity += field.size() + 1;
    QString out(capacity, Qt::Uninitialized);
    char16_t *const begin = dataOf(out);
    char16_t *dst = begin;
    for (const QString& field : fields) {
        if (field.isEmpty()) continue;
        if (dst != begin) *dst++ = u' ';
        dst =
            normalizeInto(reinterpret_cast<const char16_t *>(field.constData()), field.size(), dst);
    }
    out.truncate(dst - begin);
    return out;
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
