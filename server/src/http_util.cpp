/*
 * Turns request data into checked values, and results or refusals into JSON replies. jsonBody
 * makes an object of the raw body, the field readers take single members from it, and a value that
 * fails a check is thrown as an HttpError carrying its status and JSON body. A reply built as Json
 * goes through sendJson to sendJsonText, which fills the Response. The rest are small helpers for
 * time and text, and no state is kept between calls.
 */
#include "http_util.h"

#include "json_scan.h"

#include <chrono>
#include <ctime>

HttpError::HttpError(int status, std::string message)
    : m_status(status), m_body(Json{{"message", std::move(message)}}) {}

HttpError HttpError::withBody(int status, Json body) {
    HttpError error;
    error.m_status = status;
    error.m_body = std::move(body);
    return error;
}

// The text is wrapped in an array, so validation("code", "Bad.") gives 422 with
// {"message":"validation_failed","errors":{"code":["Bad."]}}.
HttpError HttpError::validation(std::string_view field, std::string text) {
    Json errors = Json::object();
    errors[std::string(field)] = Json::array({std::move(text)});
    return withBody(422, Json{{"message", "validation_failed"}, {"errors", errors}});
}

void sendJson(Response& res, int status, const Json& body) {
    // Replacing bad UTF-8 keeps one odd stored byte from failing a reply.
    sendJsonText(res, status, body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json payloadTooLarge() {
    return Json{{"message", "payload_too_large"},
                {"errors", {{"file", Json::array({"The request is too large."})}}}};
}

void sendJsonText(Response& res, int status, std::string text) {
    res.status = status;
    res.body = std::move(text);
    res.set_header("Content-Type", "application/json; charset=utf-8");
}

void requireShallowJson(std::string_view body) {
    if (json_scan::nestedDeeperThan(body, kMaxJsonDepth)) throw HttpError(400, "bad_request");
}

Json jsonBody(const Request& req) {
    // A body of blanks alone counts as empty too; its required fields are then reported as
    // missing.
    if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) return Json::object();
    // Depth is measured on the raw text, before the parser builds anything: 64 nested levels pass,
    // the 65th is refused.
    requireShallowJson(req.body);
    // JSON text never holds a raw NUL, and the parser would take one for the
    // end of the body and ignore whatever follows it.
    if (req.body.find('\0') != std::string::npos) throw HttpError(400, "invalid_json");
    Json body = Json::parse(req.body, nullptr, false);
    // With exceptions off, bad syntax comes back as a discarded value. A valid array or scalar is
    // refused as well, so callers can look members up by name.
    if (body.is_discarded() || !body.is_object()) throw HttpError(400, "invalid_json");
    return body;
}

namespace {

// Hands the text back unchanged or throws a 422 naming the field; requiredText and optionalText
// share it, so both refuse the same texts.
std::string storable(std::string text, std::string_view field) {
    if (!isStorableText(text))
        throw HttpError::validation(field, "The " + std::string(field) + " must be text.");
    return text;
}

}  // namespace

std::string requiredSecret(const Json& body, std::string_view field) {
    const auto it = body.find(field);
    // Null counts as missing and is tested before the type, so it gets the "required" message
    // rather than "must be a string". An empty string passes.
    if (it == body.end() || it->is_null())
        throw HttpError::validation(field, "The " + std::string(field) + " field is required.");
    if (!it->is_string())
        throw HttpError::validation(field, "The " + std::string(field) + " must be a string.");
    return it->get<std::string>();
}

std::string requiredText(const Json& body, std::string_view field) {
    return storable(requiredSecret(body, field), field);
}

std::optional<std::string> optionalText(const Json& body, std::string_view field) {
    const auto it = body.find(field);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string())
        throw HttpError::validation(field, "The " + std::string(field) + " must be a string.");
    return storable(it->get<std::string>(), field);
}

std::string pathText(const Request& req, int group) {
    std::string text = req.matches[group].str();
    if (!isStorableText(text)) throw HttpError::notFound();
    return text;
}

std::optional<std::string> formText(const Request& req, const std::string& name) {
    const auto it = req.files.find(name);
    if (it == req.files.end()) return std::nullopt;
    return it->second.content;
}

// Wall-clock milliseconds since the Unix epoch, the unit isoUtc takes. The system clock can be set
// back, so two readings do not reliably measure a duration.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Whole seconds go through the calendar and the remainder is padded to three digits: 1005 splits
// into 1 and 5 and gives 1970-01-01T00:00:01.005Z.
std::string isoUtc(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    // gmtime_r fills our own struct, where gmtime would share one buffer between threads.
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char withMs[40];
    std::snprintf(withMs, sizeof withMs, "%s.%03dZ", text, static_cast<int>(ms % 1000));
    return withMs;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return {};
    // A character to keep exists by now, so this cannot be npos.
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return std::string(text.substr(first, last - first + 1));
}

// Changes ASCII letters only, whatever the locale; the bytes of multi-byte UTF-8 characters stay
// as they are.
std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool isUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The hyphens sit after 8, 4, 4 and 4 digits, each earlier hyphen adding one to the index.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}
