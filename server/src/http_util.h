#pragma once

#include "http_message.h"
#include "utf8_text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

// A refusal that ends a request: its status and JSON body. Handlers throw it;
// the router turns it into the reply.
class HttpError : public std::exception {
  public:
    HttpError(int status, std::string message);
    HttpError(int status, const char *message) : HttpError(status, std::string(message)) {}
    // A refusal with a body of its own (errors, reason).
    static HttpError withBody(int status, Json body);

    // 422 with the field's first text under errors, the form the client reads.
    static HttpError validation(std::string_view field, std::string text);
    static HttpError notFound() { return HttpError(404, "not_found"); }

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const Json& body() const { return m_body; }
    [[nodiscard]] const char *what() const noexcept override { return "http error"; }

  private:
    HttpError() = default;
    int m_status = 500;
    Json m_body;
};

void sendJson(Response& res, int status, const Json& body);
// The body of a 413: the attachment screen shows errors.file.
Json payloadTooLarge();
void sendJsonText(Response& res, int status, std::string text);

// How deep arrays and objects may nest in a request body. Far beyond what
// any client sends; a deeper body answers 400 bad_request before it is parsed.
constexpr std::size_t kMaxJsonDepth = 64;
// Throws that 400 for a body nested deeper than kMaxJsonDepth.
void requireShallowJson(std::string_view body);

// The request's JSON body as an object; an empty body counts as {}.
Json jsonBody(const Request& req);

// Members of a JSON body, checked for their type. A missing member of a
// required field is a validation error for that field, and so is a text with
// a NUL, which no database keeps as given.
std::string requiredText(const Json& body, std::string_view field);
std::optional<std::string> optionalText(const Json& body, std::string_view field);
// A required text that is only compared or hashed, never stored (passwords,
// codes): any characters, as they always were.
std::string requiredSecret(const Json& body, std::string_view field);

// The text the route's pattern matched as its `group`: 404 when it is not
// UTF-8 or holds a NUL, as no stored id is.
std::string pathText(const Request& req, int group);

// A multipart text field, or none.
std::optional<std::string> formText(const Request& req, const std::string& name);

std::int64_t nowMs();
// UTC, ISO-8601 with milliseconds and "Z".
std::string isoUtc(std::int64_t ms);

std::string trimmed(std::string_view text);
std::string lowercase(std::string_view text);
// 8-4-4-4-12 hexadecimal digits, either case.
bool isUuid(std::string_view text);
