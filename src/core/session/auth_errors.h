#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

class ApiException;

// The translation key (and its arguments) of a failed account request.
struct AuthErrorText {
    QString key;
    QVariantMap args;
};

// What a failed account request tells the user: the first matching rule of a
// fixed table (server codes first, then validation members, then status).
[[nodiscard]] AuthErrorText authErrorText(const std::exception_ptr& error);
[[nodiscard]] AuthErrorText authErrorText(const ApiException& error);
[[nodiscard]] QString authErrorMessage(const std::exception_ptr& error);
[[nodiscard]] QString authErrorMessage(const ApiException& error);

// The fixed wait of a refused-as-too-frequent request, "90": Persian digits
// when the current language writes "auth.resend_wait" in Arabic script.
[[nodiscard]] QString rateLimitWaitDigits();

// The sign-in screen's text for the session notice: nothing without a
// notice, the bare "disabled" message for an empty one, else with the reason.
[[nodiscard]] QString sessionNoticeMessage(const std::optional<QString>& notice);

// The body member "reason" of a refusal, trimmed, or the empty text when it
// is missing, not a text, or blank.
[[nodiscard]] QString disabledReason(const ApiException& error);
