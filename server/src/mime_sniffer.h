#pragma once

#include <string>
#include <string_view>

// What a file is, judged by its bytes (the uploaded name only tells apart
// formats that share a container, such as the Office ones inside ZIP).
std::string detectMime(std::string_view bytes, std::string_view name);

// Programs and scripts, by content or by name: never stored.
bool isBlockedFile(std::string_view bytes, std::string_view name);

// Images a support ticket may carry: jpg, jpeg, png, webp, heic, heif, gif,
// by extension and by content.
bool isTicketImage(std::string_view bytes, std::string_view name);
