#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Finds where values lie inside JSON text that has already been checked to
// be valid, without decoding them: sync keeps each payload exactly as it
// arrived, so it is cut out of the request rather than parsed and re-dumped.
namespace json_scan {

// Whether `text` is one JSON value by the grammar alone: escapes and numbers
// are checked for their form, not for what they decode to, so text with a
// lone surrogate escape or a number beyond a double passes. Lets a request be
// split into parts that are then judged one by one.
bool wellFormed(std::string_view text);

// For text that is wellFormed() and valid UTF-8: true when it also holds
// no \u escape, no number with an exponent and no run of more than 300
// digits, so that nothing in it can fail to decode and it is valid JSON
// without a full parse. False says only that a full parse must decide.
bool plain(std::string_view text);

// Whether arrays and objects in `text` nest more than `limit` deep anywhere.
// Reads only the brackets outside strings, in one pass and without
// recursion, so it answers for any text, well formed or not, before a parser
// builds (and later copies and frees, recursively) a value that deep.
bool nestedDeeperThan(std::string_view text, std::size_t limit);

std::size_t skipSpace(std::string_view text, std::size_t at);
// One past the end of the value that starts at `at`.
std::size_t valueEnd(std::string_view text, std::size_t at);
// The value starting at the first non-blank character from `at`.
std::string_view valueAt(std::string_view text, std::size_t at);

// Each member of the object `object` (its whole text), in order: the decoded
// key and the text of its value.
void forEachMember(std::string_view object,
                   const std::function<void(const std::string&, std::string_view)>& visit);
// Each element of the array `array` (its whole text), in order.
void forEachElement(std::string_view array, const std::function<void(std::string_view)>& visit);

}  // namespace json_scan
