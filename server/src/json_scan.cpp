#include "json_scan.h"

#include <nlohmann/json.hpp>

namespace json_scan {

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

namespace {

std::size_t stringEnd(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    return std::min(i + 1, text.size());
}

std::string decodeKey(std::string_view token) {
    if (token.find('\\') == std::string_view::npos)
        return std::string(token.substr(1, token.size() - 2));
    return nlohmann::json::parse(token).get<std::string>();
}

}  // namespace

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
    std::size_t i = at;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
           text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
        ++i;
    return i;
}

std::string_view valueAt(std::string_view text, std::size_t at) {
    const std::size_t start = skipSpace(text, at);
    return text.substr(start, valueEnd(text, start) - start);
}

void forEachMember(std::string_view object,
                   const std::function<void(const std::string&, std::string_view)>& visit) {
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
