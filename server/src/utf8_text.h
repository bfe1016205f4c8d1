#pragma once

#include <cstddef>
#include <string_view>

// Characters (code points) of valid UTF-8 text.
std::size_t utf8Length(std::string_view text);
bool isValidUtf8(std::string_view text);
// What either database keeps exactly as given: valid UTF-8 without NUL.
// PostgreSQL refuses other bytes in a text and ends a text at its first NUL.
bool isStorableText(std::string_view text);
