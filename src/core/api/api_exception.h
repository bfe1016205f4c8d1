#pragma once

#include "core/models/stored_record.h"

#include <QString>

#include <optional>
#include <stdexcept>

// A failed server call: the server's message code (or one of ours:
// "error", "network_error", "download_failed"), the HTTP status when a reply
// arrived, and the reply's body when it was a JSON object.
class ApiException : public std::runtime_error {
  public:
    ApiException(QString message, std::optional<int> status, std::optional<Json> body = {});

    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] std::optional<int> status() const { return m_status; }
    [[nodiscard]] const std::optional<Json>& body() const { return m_body; }

    // "ApiException(422, validation)", or "ApiException(null, network_error)".
    [[nodiscard]] QString text() const;
    // The first text of the body's first "errors" member, in body order.
    [[nodiscard]] std::optional<QString> firstValidationError() const;

  private:
    QString m_message;
    std::optional<int> m_status;
    std::optional<Json> m_body;
};

// A JSON value as text: a string as it stands, anything else as compact JSON.
[[nodiscard]] QString jsonText(const Json& value);
