/*
 * Looks up headers without regard to case, splits multipart/form-data bodies and decodes percent
 * escapes. parseFormData() gets the boundary from the Content-Type through parameter(), then walks
 * the body from delimiter to delimiter and uses parameter() again for each part's field and file
 * name. Malformed input is reported by the return value, and no state is kept between calls.
 */
#include "http_message.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// std::tolower is undefined for negative values, which a plain char can hold for bytes from 0x80
// up, hence the cast.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool equalsCaseless(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool startsWithCaseless(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsCaseless(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmedView(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The value of `key` among the `; key=value` parameters of a header, quoted
// or not; nullopt when it is not there or its quotes do not close.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
    const std::size_t size = header.size();
    // Without a semicolon find() gives npos, which is not below size, so the loop is skipped.
    std::size_t i = header.find(';');
    while (i < size) {
        ++i;
        const std::size_t nameStart = i;
        while (i < size && header[i] != '=' && header[i] != ';') ++i;
        const std::string_view name = trimmedView(header.substr(nameStart, i - nameStart));
        std::string value;
        if (i < size && header[i] == '=') {
            ++i;
            while (i < size && (header[i] == ' ' || header[i] == '\t')) ++i;
            if (i < size && header[i] == '"') {
                // A semicolon inside quotes belongs to the value, and a backslash makes the next
                // character literal: "a\"b;c" gives a"b;c.
                for (++i; i < size && header[i] != '"'; ++i) {
                    if (header[i] == '\\' && i + 1 < size) ++i;
                    value += header[i];
                }
                if (i >= size) return std::nullopt;
                // Anything between the closing quote and the next semicolon is ignored; min()
                // turns npos into size, which ends the loop.
                i = std::min(header.find(';', i), size);
            } else {
                const std::size_t end = std::min(header.find(';', i), size);
                value = std::string(trimmedView(header.substr(i, end - i)));
                i = end;
            }
        }
        // The first match wins. A key without an equals sign counts as present, with an empty
        // value.
        if (equalsCaseless(name, key)) return value;
    }
    return std::nullopt;
}

}  // namespace

bool CaselessLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

bool Request::has_header(std::string_view name) const {
    return headers.find(name) != headers.end();
}

// An absent header and one with an empty value both give an empty string; has_header() tells them
// apart.
std::string Request::get_header_value(std::string_view name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

bool Request::is_multipart_form_data() const {
    return startsWithCaseless(get_header_value("Content-Type"), "multipart/form-data");
}

// Adds to a multimap, so a second call with the same name keeps both values.
void Response::set_header(std::string name, std::string value) {
    headers.emplace(std::move(name), std::move(value));
}

// Parts are added as they are parsed: after a false return, fields may still hold those that came
// before the malformed one.
bool parseFormData(std::string_view contentType, std::string_view body,
                   std::multimap<std::string, FormPart>& fields) {
    const auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return false;
    const std::string delimiter = "--" + *boundary;
    // The first delimiter may follow a preamble; each later one starts a line.
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos) return false;
    const std::string next = "\r\n" + delimiter;
    for (;;) {
        // Here at stands on the first dash of a delimiter, in the first round and in each later
        // one.
        at += delimiter.size();
        if (body.substr(at, 2) == "--") return true;  // the closing delimiter
        // Transport padding, then the line break that ends the delimiter line.
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
        if (body.substr(at, 2) != "\r\n") return false;
        at += 2;
        const auto headEnd = body.find("\r\n\r\n", at);
        const auto end = body.find(next, at);
        if (end == std::string_view::npos) return false;
        // A part with no blank line after its head is malformed, and so is
        // one whose blank line is also the next delimiter's line break: its
        // content would run on over that delimiter.
        if (headEnd == std::string_view::npos || headEnd + 4 > end) return false;
        FormPart part;
        bool named = false;
        std::string_view head = body.substr(at, headEnd - at);
        while (!head.empty()) {
            const auto lineEnd = std::min(head.find("\r\n"), head.size());
            const std::string_view line = head.substr(0, lineEnd);
            // The last head line has no line break of its own, so the step is capped at what is
            // left.
            head.remove_prefix(std::min(lineEnd + 2, head.size()));
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) return false;
            const std::string_view key = trimmedView(line.substr(0, colon));
            const std::string_view value = trimmedView(line.substr(colon + 1));
            if (equalsCaseless(key, "Content-Disposition")) {
                if (!startsWithCaseless(value, "form-data")) return false;
                const auto name = parameter(value, "name");
                if (!name) return false;
                part.name = *name;
                // A flag rather than a test for an empty name, because name="" is accepted.
                named = true;
                if (auto file = parameter(value, "filename")) part.filename = std::move(*file);
            } else if (equalsCaseless(key, "Content-Type")) {
                part.content_type = std::string(value);
            }
        }
        // Skips the four bytes of the blank line: with headEnd 60 and end 69, the content is the 5
        // bytes from 64 on.
        part.content = std::string(body.substr(headEnd + 4, end - headEnd - 4));
        if (!named) return false;
        // The key is copied from part.name before part is moved from, since a pair builds its
        // first member first.
        fields.emplace(part.name, std::move(part));
        // Steps over the line break only, leaving at on the delimiter's dashes for the next round.
        at = end + 2;
    }
}

std::string percentDecoded(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text, so a cut-off escape stays as it is: "%41%zz%4"
        // gives "A%zz%4". Output is not decoded again: "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex(text[i + 1]);
            const int low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
