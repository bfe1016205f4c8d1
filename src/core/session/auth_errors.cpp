/*
 * Turns a failed account request into a translation key, its arguments and finally the text shown
 * to the user. An exception pointer is first narrowed to an ApiException, then rules() is walked
 * until a predicate matches the message code, the validation members or the status; translate()
 * looks the key up in the current language. The last two functions serve disabled accounts,
 * wording the notice and reading the server's reason.
 */
#include "core/session/auth_errors.h"

#include "core/api/api_exception.h"
#include "core/l10n/localization.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"

#include <array>
#include <functional>

namespace {

constexpr int kRateLimitWaitSeconds = 90;

// The body's "errors" member when it is an object.
const Json *validationErrors(const ApiException& e) {
    if (!e.body() || !e.body()->is_object()) return nullptr;
    const auto it = e.body()->find("errors");
    if (it == e.body()->end() || !it->is_object()) return nullptr;
    return &*it;
}

// The pointer refers into the body held by e, so it must not outlive the exception. A member that
// is present but null is still found.
const Json *errorMember(const ApiException& e, const char *name) {
    const Json *errors = validationErrors(e);
    if (!errors) return nullptr;
    const auto it = errors->find(name);
    return it == errors->end() ? nullptr : &*it;
}

bool hasMember(const ApiException& e, const char *name) {
    return errorMember(e, name) != nullptr;
}

// Written as text the way any value is, so ["taken"] still says taken.
bool memberSaysTaken(const ApiException& e, const char *name) {
    const Json *value = errorMember(e, name);
    // A case-sensitive substring test on the whole value, so one entry of several is enough.
    return value && jsonText(*value).contains(QLatin1String("taken"));
}

bool messageIs(const ApiException& e, const char *code) {
    return e.message() == QLatin1String(code);
}

struct Rule {
    std::function<bool(const ApiException&)> applies;
    const char *key;
    // Set for the message whose text takes the wait as its seconds argument.
    bool withWait = false;
};

// Tried top to bottom; the first that applies gives the message. (A failure
// that is not an ApiException never gets here: it reads as a network error.)
const std::array<Rule, 13>& rules() {
    // Order matters: when the email member says taken, the taken rule must come before the plain
    // email rule, or the user would read auth.invalid_email. With mobile and password both present
    // and nothing taken, mobile wins.
    static const std::array<Rule, 13> table{{
        {[](const auto& e) { return messageIs(e, "invalid_credentials"); },
         "auth.invalid_credentials"},
        {[](const auto& e) { return messageIs(e, "invalid_code"); }, "auth.invalid_code"},
        {[](const auto& e) { return messageIs(e, "account_disabled"); }, "auth.account_disabled"},
        {[](const auto& e) { return messageIs(e, "too_many_requests"); }, "auth.resend_wait", true},
        {[](const auto& e) { return messageIs(e, "invalid_current_password"); },
         "auth.invalid_credentials"},
        {[](const auto& e) { return messageIs(e, "invalid_password"); }, "auth.invalid_password"},
        {[](const auto& e) { return memberSaysTaken(e, "email"); }, "auth.email_taken"},
        {[](const auto& e) { return memberSaysTaken(e, "mobile"); }, "auth.mobile_taken"},
        {[](const auto& e) { return hasMember(e, "mobile"); }, "auth.invalid_mobile"},
        {[](const auto& e) { return hasMember(e, "password"); }, "auth.weak_password"},
        {[](const auto& e) { return hasMember(e, "email"); }, "auth.invalid_email"},
        {[](const auto& e) { return e.status().has_value(); }, "common.error_failed"},
        // No reply reached us.
        {[](const auto&) { return true; }, "common.error_network"},
    }};
    return table;
}

QString translate(const AuthErrorText& text) {
    return localizationProvider().t(text.key, text.args);
}

}  // namespace

AuthErrorText authErrorText(const ApiException& error) {
    for (const Rule& rule : rules()) {
        if (!rule.applies(error)) continue;
        AuthErrorText text{QString::fromLatin1(rule.key), {}};
        if (rule.withWait) text.args.insert(QStringLiteral("seconds"), rateLimitWaitDigits());
        return text;
    }
    // The last rule accepts everything, so this return is reached only if the table loses it.
    return {QStringLiteral("common.error_network"), {}};
}

AuthErrorText authErrorText(const std::exception_ptr& error) {
    try {
        // Rethrowing a null pointer is undefined behaviour, so null skips to the network text.
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return authErrorText(e);
    } catch (...) {
    }
    return {QStringLiteral("common.error_network"), {}};
}

QString authErrorMessage(const std::exception_ptr& error) {
    return translate(authErrorText(error));
}

QString authErrorMessage(const ApiException& error) {
    return translate(authErrorText(error));
}

QString rateLimitWaitDigits() {
    // Looked up without arguments, since only the script of the text matters; one character from
    // U+0600 to U+06FF is enough to choose Persian digits.
    const QString wait = localizationProvider().t(QStringLiteral("auth.resend_wait"));
    const bool arabicScript = std::any_of(wait.begin(), wait.end(), [](QChar c) {
        return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF;
    });
    const QString digits = QString::number(kRateLimitWaitSeconds);
    return arabicScript ? Digits::toPersian(digits) : digits;
}

QString sessionNoticeMessage(const std::optional<QString>& notice) {
    if (!notice) return {};
    const QString disabled = localizationProvider().t(QStringLiteral("auth.account_disabled"));
    // An empty notice differs from none: the account was disabled but no reason came with it.
    if (notice->isEmpty()) return disabled;
    return disabled + QLatin1Char('\n') +
           localizationProvider().t(QStringLiteral("auth.blocked_reason")) + Formats::colon() +
           *notice;
}

QString disabledReason(const ApiException& error) {
    if (!error.body() || !error.body()->is_object()) return {};
    const auto it = error.body()->find("reason");
    // The type check comes first because get() throws on a value that is not a string.
    if (it == error.body()->end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}
