/*
 * Reads JSON as raw text, finding where values start and end without building a tree of the
 * document. The strict scanners behind wellFormed check the grammar and report failure as npos or
 * false, while stringEnd, valueEnd and the forEach walkers look for boundaries and take the
 * grammar for granted. Text should therefore pass wellFormed before it is walked; nestedDeeperThan
 * also works on unchecked text. Positions are byte offsets, an end is one past the last byte, and
 * the views handed out point into the caller's text, which must outlive them.
 */
#include "json_scan.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace json_scan {

// Skips just the four blanks JSON allows. The result can be text.size(), so test it before reading
// there.
std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

namespace {

// Past the string that starts at `at`: its closing quote is the first quote
// after an even run of backslashes (each escape is a backslash and one more
// character). memchr finds the quotes, so a long text costs little.
std::size_t stringEnd(std::string_view text, std::size_t at) {
    // In "a\"b" the quote at 3 follows one backslash, so the search goes on from 4; the quote at 5
    // follows none, and 6 is returned. A string left open ends at text.size().
    std::size_t i = at + 1;
    while (i < text.size()) {
        const void *quote = std::memchr(text.data() + i, '"', text.size() - i);
        if (!quote) return text.size();
        const std::size_t q =
            static_cast<std::size_t>(static_cast<const char *>(quote) - text.data());
        // The count stops at the opening quote, so backslashes in front of the string play no
        // part.
        std::size_t backslashes = 0;
        while (q - backslashes > at + 1 && text[q - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return q + 1;
        i = q + 1;
    }
    return text.size();
}

std::string decodeKey(std::string_view token) {
    // The token still has its quotes. Without a backslash its inside already is the key, so the
    // parser runs for escaped keys only.
    if (token.find('\\') == std::string_view::npos)
        return std::string(token.substr(1, token.size() - 2));
    // A key that does not decode matches no name we look for.
    const auto key = nlohmann::json::parse(token, nullptr, false);
    return key.is_string() ? key.get<std::string>() : std::string();
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One past a well-formed string starting at `at`, or npos.
std::size_t checkedString(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    while (i < text.size()) {
        // Unsigned, because a UTF-8 byte of 0x80 or more could otherwise be negative and be
        // refused as a control character below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') return i + 1;
        if (c < 0x20) return std::string_view::npos;
        if (c != '\\') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::string_view::npos;
        const char e = text[i + 1];
        if (e == 'u') {
            if (i + 6 > text.size()) return std::string_view::npos;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                if (!isHex(text[k])) return std::string_view::npos;
            }
            i += 6;
        } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
            i += 2;
        } else {
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

std::size_t digits(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i;
}

// One past a well-formed number, literal or string at `at`, or npos.
std::size_t checkedScalar(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::string_view::npos;
    const char c = text[at];
    if (c == '"') return checkedString(text, at);
    // A matching prefix is enough here: for truex the position after true is returned, and
    // wellFormed then refuses the x.
    for (std::string_view word : {"true", "false", "null"}) {
        if (text.substr(at, word.size()) == word) return at + word.size();
    }
    std::size_t i = at;
    if (text[i] == '-') ++i;
    if (i >= text.size()) return std::string_view::npos;
    // A leading zero is the whole integer part, so 01 stops after the 0 and wellFormed refuses the
    // 1 left over.
    if (text[i] == '0') {
        ++i;
    } else if (text[i] >= '1' && text[i] <= '9') {
        i = digits(text, i);
    } else {
        return std::string_view::npos;
    }
    if (i < text.size() && text[i] == '.') {
        // The point needs a digit after it: 1. is refused, 1.5 ends after the 5.
        const std::size_t end = digits(text, i + 1);
        if (end == i + 1) return std::string_view::npos;
        i = end;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        // The sign is optional, the digits are not: 1e+ is refused, 1e+5 passes.
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t end = digits(text, i);
        if (end == i) return std::string_view::npos;
        i = end;
    }
    return i;
}

}  // namespace

namespace {

// Past a member's key and colon to where its value starts, or npos.
std::size_t memberValue(std::string_view text, std::size_t at) {
    // `at` must be on the key's opening quote: for {"a" : 1} and 1, the key ends at 4, the colon
    // is at 5 and 7 is returned.
    if (at >= text.size() || text[at] != '"') return std::string_view::npos;
    std::size_t i = checkedString(text, at);
    if (i == std::string_view::npos) return i;
    i = skipSpace(text, i);
    if (i >= text.size() || text[i] != ':') return std::string_view::npos;
    return skipSpace(text, i + 1);
}

}  // namespace

// While wantValue is set, i is where a value must start; otherwise one has just ended and a comma
// or the matching bracket must follow. In [1,{}] the '[' is pushed, 1 is read, the comma asks for
// a value, {} opens and closes at once, and ']' empties the stack and ends the loop.
bool wellFormed(std::string_view text) {
    // Iterative: each open container is one entry, '{' or '['.
    std::string open;
    std::size_t i = skipSpace(text, 0);
    bool wantValue = true;
    for (;;) {
        if (wantValue) {
            if (i >= text.size()) return false;
            const char c = text[i];
            if (c == '{' || c == '[') {
                open.push_back(c);
                i = skipSpace(text, i + 1);
                // An empty container can close only here, right after its opening bracket. The
                // test is not repeated after a comma, which is why [1,] fails.
                if (i < text.size() && text[i] == (c == '{' ? '}' : ']')) {
                    open.pop_back();
                    ++i;
                    wantValue = false;
                    if (open.empty()) break;
                    continue;
                }
                if (c == '{' && (i = memberValue(text, i)) == std::string_view::npos) return false;
                continue;
            }
            i = checkedScalar(text, i);
            if (i == std::string_view::npos) return false;
            wantValue = false;
            if (open.empty()) break;
        }
        // `open` has an entry here, since every path that empties it leaves the loop; open.back()
        // below relies on that.
        i = skipSpace(text, i);
        if (i >= text.size()) return false;
        const char c = text[i];
        if (c == ',') {
            i = skipSpace(text, i + 1);
            // In an object a comma must lead to another key, so {"a":1,} fails in memberValue.
            if (open.back() == '{' && (i = memberValue(text, i)) == std::string_view::npos)
                return false;
            wantValue = true;
        } else if (c == (open.back() == '{' ? '}' : ']')) {
            open.pop_back();
            ++i;
            if (open.empty()) break;
        } else {
            return false;
        }
    }
    // Only blanks may follow the top value: {} {} is refused.
    return skipSpace(text, i) == text.size();
}

// Both kinds of bracket share one counter and are not matched against each other. With a limit of
// 2, [[1]] passes and [[[ returns true at the third bracket, without reading the rest.
bool nestedDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Brackets inside a string do not count; the loop's own ++i then lands just past the
            // closing quote.
            i = stringEnd(text, i) - 1;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // At depth 0 a stray closing bracket is ignored, as the unsigned counter would wrap.
            --depth;
        }
    }
    return false;
}

bool plain(std::string_view text) {
    bool quoted = false;
    std::size_t digitRun = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') {
                if (i + 1 < text.size() && text[i + 1] == 'u') return false;
                // Steps over the escaped character too, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (++digitRun > 300) return false;
            continue;
        }
        // Outside strings an e follows a digit or a point only in a number;
        // in true and false it follows a letter.
        if ((c == 'e' || c == 'E') && i > 0 && (digitRun > 0 || text[i - 1] == '.')) return false;
        // A point also resets the run, so the digits before and after it are counted apart.
        digitRun = 0;
        if (c == '"') quoted = true;
    }
    return true;
}

// `at` must be on the value itself, not on a blank before it. For {"a":[1]},2 the depth goes 1, 2,
// 1, 0 and the result is 9. A container left open ends at text.size().
std::size_t valueEnd(std::string_view text, std::size_t at) {
    if (at >= text.size()) return at;
    const char first = text[at];
    if (first == '"') return stringEnd(text, at);
    if (first == '{' || first == '[') {
        // Iterative, so that deep nesting cannot exhaust the stack.
        std::size_t depth = 0;
        std::size_t i = at;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }
    // A number or literal runs to the next comma, closing bracket or blank; its spelling is not
    // checked.
    std::size_t i = at;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
           text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
        ++i;
    return i;
}

// `at` may equal text.size(), which gives an empty view, but must not exceed it, as substr would
// throw.
std::string_view valueAt(std::string_view text, std::size_t at) {
    const std::size_t start = skipSpace(text, at);
    return text.substr(start, valueEnd(text, start) - start);
}

// Visits members in text order, a repeated key each time it occurs. The key is decoded, but the
// value is raw text: a string keeps its quotes and escapes.
void forEachMember(std::string_view object,
                   const std::function<void(const std::string&, std::string_view)>& visit) {
    // Starts at 1 to step over the opening brace, so `object` must have no blanks before it.
    std::size_t i = skipSpace(object, 1);
    while (i < object.size() && object[i] == '"') {
        const std::size_t keyEnd = stringEnd(object, i);
        const std::string key = decodeKey(object.substr(i, keyEnd - i));
        i = skipSpace(object, keyEnd);
        i = skipSpace(object, i + 1);  // past ':'
        const std::size_t end = valueEnd(object, i);
        visit(key, object.substr(i, end - i));
        i = skipSpace(object, end);
        if (i < object.size() && object[i] == ',') i = skipSpace(object, i + 1);
    }
}

// Nested containers are passed whole and not entered: [1,[2,3]] visits 1 and then [2,3], and []
// visits nothing. As with forEachMember, the opening bracket must be the first character.
void forEachElement(std::string_view array, const std::function<void(std::string_view)>& visit) {
    std::size_t i = skipSpace(array, 1);
    while (i < array.size() && array[i] != ']') {
        const std::size_t end = valueEnd(array, i);
        visit(array.substr(i, end - i));
        i = skipSpace(array, end);
        if (i < array.size() && array[i] == ',') i = skipSpace(array, i + 1);
    }
}

}  // namespace json_scan
