/*
 * Scans JSON text in place and keeps the top-level members of an object as names and values that
 * point into that text, without building a tree. Scanner checks the syntax by recursive descent,
 * moving one pointer forward, and RecordView::read drives it while keep() stores each member as it
 * passes. Nested objects and arrays are checked in full but kept as a span of text, for another
 * view or nextElement to read later. Escapes are decoded only when a RecordValue is asked for its
 * text. A false from read() leaves the text to the JSON parser, and the text must outlive the
 * views made from it.
 */
#include "core/models/record_view.h"

#include <bit>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <string>

namespace {

// Deeper text is left to the JSON parser, which does not recurse.
constexpr int kMaxDepth = 64;

// JSON allows just these four; std::isspace would also accept a vertical tab and a form feed.
bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// -1 marks anything that is not a hex digit, and hex4 relies on it being negative.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Gives the number of bytes in the sequence at p, or 0 when it is malformed or cut off by end. p
// must be before end, as the lead byte is read without a check.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end) {
    const unsigned char lead = *p;
    int length = 0;
    // Limits for the second byte, which some leads narrow: after E0 or F0 a lower one would be an
    // overlong form, after ED a higher one would encode a surrogate, and after F4 it would pass
    // U+10FFFF.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 are left out: they could only spell an ASCII character in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // ASCII bytes land here too, so callers must deal with them first.
        return 0;
    }
    // Must come before p[1] and the later bytes are read.
    if (end - p < length) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    }
    return length;
}

namespace {

// Checks JSON text as RFC 8259 has it, with strict UTF-8 (RFC 3629) in
// strings and paired surrogates in escapes: what the parser accepts.
struct Scanner {
    // The next byte to look at. After a false it may stand anywhere, so a failed scan cannot be
    // resumed.
    const char *p;
    const char *end;

    [[nodiscard]] bool atEnd() const { return p == end; }
    [[nodiscard]] bool at(char c) const { return p != end && *p == c; }

    void skipSpace() {
        while (p != end && isSpace(*p)) ++p;
    }

    // Moves p only when all four digits are good; 00E9 gives 233.
    bool hex4(unsigned& value) {
        if (end - p < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(p[i]);
            if (digit < 0) return false;
            value = value << 4 | unsigned(digit);
        }
        p += 4;
        return true;
    }

    // One UTF-8 sequence whose lead byte (>= 0x80) is at p.
    bool utf8() {
        const int length = utf8SequenceLength(reinterpret_cast<const unsigned char *>(p),
                                              reinterpret_cast<const unsigned char *>(end));
        p += length;
        return length > 0;
    }

    // How many bytes from p on are plain: ASCII that is neither a control
    // character, a quote nor a backslash. Looks at sixteen bytes at a time
    // where the processor has SSE2, then at eight: a record's notes and
    // descriptions are long runs of such bytes.
    [[nodiscard]] std::size_t plainRun() const {
        // Zero is a correct answer, only a slower one, since string() then tests byte by byte. The
        // eight-byte step below finds the first marked byte by counting trailing zeros, which
        // works only when the first byte in memory is the lowest.
        if constexpr (std::endian::native != std::endian::little) return 0;
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        const char *q = p;
#ifdef __SSE2__
        const __m128i quotes = _mm_set1_epi8('"');
        const __m128i backslashes = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        while (end - q >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
            // Signed, a byte of 0x80 or more is below zero: one comparison
            // marks the control characters and whatever is not ASCII.
            const __m128i marked = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes)),
                _mm_cmplt_epi8(v, space));
            // Bit i of the mask stands for byte i, so in abc" the lowest set bit is 3 and the run
            // is three bytes long.
            if (const int mask = _mm_movemask_epi8(marked))
                return std::size_t(q - p) + std::size_t(std::countr_zero(unsigned(mask)));
            q += 16;
        }
#endif
        while (end - q >= 8) {
            std::uint64_t w;
            // Copied because q need not be aligned for a 64-bit read.
            std::memcpy(&w, q, 8);
            // The XOR turns a matching byte into zero, and taking one from a zero byte sets its
            // high bit. The borrow can spread to higher bytes and mark them wrongly, but not to
            // lower ones, which is why only the lowest mark is used.
            const std::uint64_t quote = w ^ (kOnes * '"');
            const std::uint64_t backslash = w ^ (kOnes * '\\');
            // A byte's high bit marks it when it is below 0x20, a quote, a
            // backslash or not ASCII; the lowest marked byte is always one.
            const std::uint64_t marked = ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) |
                                         ((backslash - kOnes) & ~backslash) | w;
            // The mark of byte i is bit 8 * i + 7: in ab" it is bit 23, and 23 / 8 gives a run of
            // 2.
            if (const std::uint64_t first = marked & kHighs)
                return std::size_t(q - p) + std::size_t(std::countr_zero(first) / 8);
            q += 8;
        }
        // Fewer than eight bytes are left, and loading eight would read past end. string() tests
        // the rest one at a time.
        return std::size_t(q - p);
    }

    // The rest of a string whose opening quote has been taken.
    bool string(std::string_view& inner, bool& escaped) {
        // inner is set only on success and keeps its escapes as written. escaped is raised but not
        // cleared here, so the caller must set it to false first.
        const char *start = p;
        while (p != end) {
            p += plainRun();
            if (p == end) break;
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                inner = std::string_view(start, std::size_t(p - start));
                ++p;
                return true;
            }
            if (c == '\\') {
                escaped = true;
                if (++p == end) return false;
                switch (*p) {
                    case '"':
                    case '\\':
                    case '/':
                    case 'b':
                    case 'f':
                    case 'n':
                    case 'r':
                    case 't':
                        ++p;
                        break;
                    case 'u': {
                        ++p;
                        unsigned unit = 0;
                        if (!hex4(unit)) return false;
                        if (unit >= 0xD800 && unit <= 0xDBFF) {
                            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
                            p += 2;
                            unsigned low = 0;
                            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                            return false;
                        }
                        break;
                    }
                    default:
                        return false;
                }
            } else if (c < 0x20) {
                // A raw control character, such as a line break that was not written as \n.
                return false;
            } else if (c < 0x80) {
                // Plain bytes get here when plainRun stopped short of them, as it does near the
                // end of the text.
                ++p;
            } else if (!utf8()) {
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // At least one digit is required, so "1." and "1e" are refused.
    bool digits() {
        if (p == end || !isDigit(*p)) return false;
        while (p != end && isDigit(*p)) ++p;
        return true;
    }

    bool number(RecordValue& out) {
        const bool negative = at('-');
        if (negative) ++p;
        const char *first = p;
        // A leading zero stands alone: for 012 the number ends after the 0, and the 1 is then
        // refused by whoever expected a comma or a bracket.
        if (at('0')) {
            ++p;
        } else if (!digits()) {
            return false;
        }
        const char *last = p;
        bool integral = true;
        if (at('.')) {
            integral = false;
            ++p;
            if (!digits()) return false;
        }
        if (at('e') || at('E')) {
            integral = false;
            ++p;
            if (at('+') || at('-')) ++p;
            if (!digits()) return false;
        }
        // The kind changes to Integer only below, once the value is known to fit. 5.0 and 1e3 stay
        // Number although they are whole.
        out.kind = RecordValue::Kind::Number;
        if (!integral) return true;
        // The magnitude, up to 2^63 for a negative number.
        std::uint64_t magnitude = 0;
        for (const char *d = first; d != last; ++d) {
            // Too many digits for 64 bits is still valid JSON, so the scan succeeds and the kind
            // stays Number.
            if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                __builtin_add_overflow(magnitude, std::uint64_t(*d - '0'), &magnitude))
                return true;
        }
        constexpr std::uint64_t kMaxPositive = std::uint64_t(INT64_MAX);
        // The negative range reaches one further: -9223372036854775808 is an Integer, while the
        // same digits without the sign stay a Number. That value is assigned directly, because
        // negating it as a qint64 would overflow.
        if (negative && magnitude <= kMaxPositive + 1) {
            out.kind = RecordValue::Kind::Integer;
            out.integer = magnitude == kMaxPositive + 1 ? INT64_MIN : -qint64(magnitude);
        } else if (!negative && magnitude <= kMaxPositive) {
            out.kind = RecordValue::Kind::Integer;
            out.integer = qint64(magnitude);
        }
        return true;
    }

    // What follows the word is not looked at: in truex the x is refused by the caller, which
    // expects a comma or a bracket.
    bool literal(std::string_view word) {
        if (std::size_t(end - p) < word.size() || std::string_view(p, word.size()) != word)
            return false;
        p += word.size();
        return true;
    }

    // Items separated by commas, up to and with the closing bracket; the
    // opening one has been taken.
    template <class F>
    bool items(char close, F&& item) {
        // An empty list is accepted only here, before the first item. After a comma another item
        // must follow, so [1,] fails.
        skipSpace();
        if (at(close)) {
            ++p;
            return true;
        }
        for (;;) {
            if (!item()) return false;
            skipSpace();
            if (at(',')) {
                ++p;
                skipSpace();
            } else if (at(close)) {
                ++p;
                return true;
            } else {
                return false;
            }
        }
    }

    // One "name": value, handed to f(name, escaped, value).
    template <class F>
    bool member(int depth, F&& f) {
        if (!at('"')) return false;
        ++p;
        std::string_view name;
        bool escaped = false;
        if (!string(name, escaped)) return false;
        skipSpace();
        if (!at(':')) return false;
        ++p;
        skipSpace();
        // f runs only once the value has been read whole, and a false from it stops the scan like
        // a syntax error.
        RecordValue read;
        return value(read, depth) && f(name, escaped, read);
    }

    // Members at this level are checked and then dropped; only the span of the whole object
    // survives, set in value().
    bool object(int depth) {
        return items('}', [this, depth] {
            return member(depth, [](std::string_view, bool, const RecordValue&) { return true; });
        });
    }

    bool array(int depth) {
        return items(']', [this, depth] {
            RecordValue element;
            return value(element, depth);
        });
    }

    // Expects p at the value's first byte, with spaces already skipped. After a false, out may be
    // half filled and must not be used.
    bool value(RecordValue& out, int depth) {
        if (p == end) return false;
        const char *start = p;
        switch (*p) {
            case '{':
            case '[': {
                const bool isObject = *p == '{';
                // depth counts the brackets already open, the outermost object making it 1, so 64
                // levels pass and a 65th is refused. This bounds the recursion from value()
                // through object() or array() and back.
                if (depth >= kMaxDepth) return false;
                ++p;
                if (!(isObject ? object(depth + 1) : array(depth + 1))) return false;
                out.kind = isObject ? RecordValue::Kind::Object : RecordValue::Kind::Array;
                // The span includes both brackets, so the text of an object can be given to
                // RecordView::read as it stands.
                out.text = std::string_view(start, std::size_t(p - start));
                return true;
            }
            case '"':
                ++p;
                out.kind = RecordValue::Kind::Text;
                out.escaped = false;
                return string(out.text, out.escaped);
            case 't':
                out.kind = RecordValue::Kind::Boolean;
                out.flag = true;
                return literal("true");
            case 'f':
                out.kind = RecordValue::Kind::Boolean;
                out.flag = false;
                return literal("false");
            case 'n':
                out.kind = RecordValue::Kind::Null;
                return literal("null");
            default:
                return (*p == '-' || isDigit(*p)) && number(out);
        }
    }
};

// Takes a whole code point, with surrogate pairs already joined. U+00E9 becomes the bytes C3 A9.
void appendUtf8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | codePoint >> 6);
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | codePoint >> 12);
        out += char(0x80 | (codePoint >> 6 & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | codePoint >> 18);
        out += char(0x80 | (codePoint >> 12 & 0x3F));
        out += char(0x80 | (codePoint >> 6 & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// Checks neither bounds nor digits, so it may be used only on text that Scanner has accepted.
unsigned hex4At(const char *p) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) value = value << 4 | unsigned(hexValue(p[i]));
    return value;
}

}  // namespace

QString RecordValue::toQString() const {
    if (!escaped) return QString::fromUtf8(text.data(), qsizetype(text.size()));
    const std::string bytes = toUtf8();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string RecordValue::toUtf8() const {
    if (!escaped) return std::string(text);
    // Checked when it was read: every escape here is whole.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        const char e = text[++i];
        switch (e) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // i stands on the u, its digits are the next four bytes, and adding 4 leaves i on
                // the last of them for the loop to step past.
                unsigned codePoint = hex4At(text.data() + i + 1);
                i += 4;
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                    const unsigned low = hex4At(text.data() + i + 3);
                    i += 6;
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200,
                    // which is U+1F600.
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, codePoint);
                break;
            }
            default:  // '"', '\\', '/'
                out += e;
                break;
        }
    }
    return out;
}

// A false stops the scan, so an object with too many members is refused as a whole and does not
// become a view that lacks some of them.
bool RecordView::keep(std::string_view name, bool escaped, const RecordValue& value) {
    // A name is looked up by its bytes: escaped names go to the parser.
    if (escaped || m_count == kMaxMembers) return false;
    add(name, value);
    return true;
}

// After a false the view may hold the members kept up to that point, so its contents must not be
// used.
bool RecordView::read(std::string_view text) {
    Scanner in{text.data(), text.data() + text.size()};
    m_count = 0;
    in.skipSpace();
    if (!in.at('{')) return false;
    ++in.p;
    const auto keep = [this](std::string_view name, bool escaped, const RecordValue& value) {
        return this->keep(name, escaped, value);
    };
    if (!in.items('}', [&in, &keep] { return in.member(1, keep); })) return false;
    in.skipSpace();
    // Only spaces may follow the closing brace; {} x is refused.
    return in.atEnd();
}

// Works as read(text), and also puts the members of the object named by nested into inner during
// the same pass. It can succeed with inner empty, when that name is missing or holds no object, so
// callers must look at the member's kind, as readEnvelope does. The two views must be different
// ones.
bool RecordView::read(std::string_view text, std::string_view nested, RecordView& inner) {
    Scanner in{text.data(), text.data() + text.size()};
    m_count = 0;
    inner.m_count = 0;
    in.skipSpace();
    if (!in.at('{')) return false;
    ++in.p;
    const auto keep = [this](std::string_view name, bool escaped, const RecordValue& value) {
        return this->keep(name, escaped, value);
    };
    // What inner.read would refuse of the nested object read last; the scan
    // of the whole text goes on all the same.
    bool innerRefused = false;
    const auto keepInner = [&inner, &innerRefused](std::string_view name, bool escaped,
                                                   const RecordValue& value) {
        if (escaped || inner.m_count == kMaxMembers) {
            innerRefused = true;
        } else if (!innerRefused) {
            inner.add(name, value);
        }
        // True even after a refusal, because a later member of the same name may replace this
        // object and clear innerRefused.
        return true;
    };
    // Repeats the steps of Scanner::member, since the name has to be known before the value is
    // scanned.
    const auto member = [&] {
        if (!in.at('"')) return false;
        ++in.p;
        std::string_view name;
        bool escaped = false;
        if (!in.string(name, escaped)) return false;
        in.skipSpace();
        if (!in.at(':')) return false;
        ++in.p;
        in.skipSpace();
        RecordValue value;
        // The first byte tells most names apart without a call to compare
        // them: "deleted" and "blocked" are as long as "payload".
        const bool isNested = !escaped && name.size() == nested.size() &&
                              (name.empty() || name[0] == nested[0]) && name == nested;
        // A nested member that is not an object is kept here like any other and leaves inner as it
        // was.
        if (!isNested || !in.at('{')) return in.value(value, 1) && keep(name, escaped, value);
        // The nested object is scanned once, its members kept as they pass,
        // at the depth the scan of the whole text gives them.
        const char *start = in.p;
        ++in.p;
        // A repeated nested name starts inner afresh, so the last object counts, in step with
        // find().
        inner.m_count = 0;
        innerRefused = false;
        if (!in.items('}', [&in, &keepInner] { return in.member(2, keepInner); })) return false;
        value.kind = RecordValue::Kind::Object;
        value.text = std::string_view(start, std::size_t(in.p - start));
        // The outer view keeps the object too, so callers can check its kind there.
        return keep(name, escaped, value);
    };
    if (!in.items('}', member)) return false;
    in.skipSpace();
    return in.atEnd() && !innerRefused;
}

// Searches from the end so that the last of repeated names wins: {"a":1,"a":2} gives 2.
const RecordValue *RecordView::find(std::string_view name) const {
    for (int i = m_count - 1; i >= 0; --i) {
        if (m_members.at[std::size_t(i)].name == name) return &m_members.at[std::size_t(i)].value;
    }
    return nullptr;
}

const RecordValue *RecordView::find(const char *name) const {
    // The same as headOf(name) without measuring name: its second byte is
    // its NUL when it has one byte only.
    const auto first = static_cast<unsigned char>(name[0]);
    // name must end in a NUL, and its second byte is read only when the first is not that NUL.
    // "id" gives 0x6469, the first letter in the low byte.
    const std::uint16_t head =
        first == 0 ? 0 : std::uint16_t(first | static_cast<unsigned char>(name[1]) << 8);
    for (int i = m_count - 1; i >= 0; --i) {
        // Equal heads only mean the names may match: "deleted" and "description" both start with
        // "de", so the bytes are still compared in full.
        if (m_heads.at[std::size_t(i)] != head) continue;
        const Member& member = m_members.at[std::size_t(i)];
        // A kept name holds no NUL (JSON text has no raw control characters
        // and escaped names are not kept), so name is never read past its end.
        std::size_t k = 0;
        while (k < member.name.size() && member.name[k] == name[k]) ++k;
        // Both names must end together; without the NUL test a kept "up" would answer for
        // "updated_ms".
        if (k == member.name.size() && name[k] == '\0') return &member.value;
    }
    return nullptr;
}

// Counts open brackets outside strings without checking the syntax, and does not recurse, so deep
// text costs no stack. [[1]] exceeds a limit of 1 but not of 2.
bool RecordView::nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Compares each name with those before it; the work grows with the square of the count, which
// keep() holds to kMaxMembers.
bool RecordView::repeatsAName() const {
    for (int i = 1; i < m_count; ++i) {
        for (int j = 0; j < i; ++j) {
            if (m_members.at[std::size_t(i)].name == m_members.at[std::size_t(j)].name) return true;
        }
    }
    return false;
}

// rest must start after the array's opening bracket, or the whole array would be taken as one
// element. From 1, 2] a call yields 1 and leaves , 2] whose comma the next call skips. False means
// the end or a malformed element alike, and rest is then unchanged.
bool RecordView::nextElement(std::string_view& rest, RecordValue& element) {
    Scanner in{rest.data(), rest.data() + rest.size()};
    in.skipSpace();
    if (in.atEnd() || in.at(']')) return false;
    if (in.at(',')) {
        ++in.p;
        in.skipSpace();
    }
    // Cleared so that nothing of the previous element, such as its text, carries over into this
    // one.
    element = RecordValue();
    if (!in.value(element, 1)) return false;
    rest = std::string_view(in.p, std::size_t(in.end - in.p));
    return true;
}
