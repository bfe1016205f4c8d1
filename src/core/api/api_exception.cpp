/*
 * Carries a failed call's code, status and body, and turns them into text for logs and messages.
 */
#include "core/api/api_exception.h"

namespace {
std::string textFor(const QString& message, std::optional<int> status) {
    return "ApiException(" + (status ? std::to_string(*status) : std::string("null")) + ", " +
           message.toStdString() + ")";
}
}  // namespace

QString jsonText(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

ApiException::ApiException(QString message, std::optional<int> status, std::optional<Json> body)
    : std::runtime_error(textFor(message, status))
    , m_message(std::move(message))
    , m_status(status)
    , m_body(std::move(body)) {}

QString ApiException::text() const {
    return QString::fromStdString(what());
}

std::optional<QString> ApiException::firstValidationError() const {
    if (!m_body || !m_body->is_object()) return std::nullopt;
    const auto errors = m_body->find("errors");
    if (errors == m_body->end() || !errors->is_object() || errors->empty()) return std::nullopt;
    // For {"errors": {"file": ["too big", "bad"]}} the result is "too big"; an empty or non-array
    // first member gives none, even if later members hold texts.
    const Json& first = errors->begin().value();
    if (!first.is_array() || first.empty()) return std::nullopt;
    return jsonText(first.front());
}
