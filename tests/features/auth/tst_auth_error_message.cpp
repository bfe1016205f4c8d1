/*
 * Checks how a failed request becomes text for the user. authErrorText() picks a translation key
 * and arguments from an exception_ptr, and authErrorMessage() renders that pair in the current
 * language. Further cases cover the notice for a disabled account and the reason read from a
 * reply's body. The rows build their failures directly, without a server. The language is shared
 * state: initTestCase() sets English, which the literal texts of the notice test depend on, and
 * the test that switches languages sets English again at its end.
 */
#include "core/api/api_exception.h"
#include "core/l10n/localization.h"
#include "core/session/auth_errors.h"

#include "support/qml_test_env.h"
#include "support/test_main.h"

#include <QtTest>

#include <stdexcept>

namespace tst_auth_error_message {

namespace {

// Builds a failure without throwing it. A negative status stands for no reply and becomes nullopt,
// and an empty body likewise leaves the JSON unset, so a row can tell "no body" from a body
// without useful members.
std::exception_ptr apiFailure(const QString& message, int status, const QByteArray& body) {
    std::optional<int> st = status < 0 ? std::nullopt : std::optional<int>(status);
    std::optional<Json> json;
    if (!body.isEmpty()) json = Json::parse(body.toStdString());
    return std::make_exception_ptr(ApiException(message, st, json));
}

}  // namespace

class TestAuthErrorMessage : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareQmlTestEnvironment();
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("en"));
    }

    // The rows fix the order of the rules as well as their results. Known codes in the message
    // come first, then the validation members, then the general failure; a missing status reads as
    // a network error.
    void firstMatchingRuleGivesTheKey_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");  // -1: no reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        const QByteArray none;
        QTest::newRow("credentials")
            << "invalid_credentials" << 422 << none << "auth.invalid_credentials";
        QTest::newRow("code") << "invalid_code" << 422 << none << "auth.invalid_code";
        // The message decides, not the status: it is 401 here, while the test of the reason below
        // builds the same code with 403.
        QTest::newRow("disabled, any status")
            << "account_disabled" << 401 << none << "auth.account_disabled";
        QTest::newRow("rate limit") << "too_many_requests" << 429 << none << "auth.resend_wait";
        // A wrong current password has a code of its own but shares its text with wrong
        // credentials.
        QTest::newRow("current password")
            << "invalid_current_password" << 422 << none << "auth.invalid_credentials";
        QTest::newRow("password") << "invalid_password" << 422 << none << "auth.invalid_password";
        // The code wins over any validation members.
        QTest::newRow("code before members")
            << "invalid_code" << 422 << QByteArray(R"({"errors":{"email":["taken"]}})")
            << "auth.invalid_code";
        QTest::newRow("email taken, in a list")
            << "validation" << 422 << QByteArray(R"({"errors":{"email":["taken"]}})")
            << "auth.email_taken";
        // E-mail wins although mobile is written first in the body. "has been taken" counts like
        // "taken", so the word is looked for inside the message and not compared with the whole of
        // it.
        QTest::newRow("email and mobile taken")
            << "validation" << 422
            << QByteArray(R"({"errors":{"mobile":["taken"],"email":["has been taken"]}})")
            << "auth.email_taken";
        // The member is a bare string here and a list in the other rows; both forms must be read.
        QTest::newRow("mobile taken")
            << "validation" << 422 << QByteArray(R"({"errors":{"mobile":"taken"}})")
            << "auth.mobile_taken";
        // "bad" is not about a taken number, so the key is the one for an invalid mobile, and it
        // still comes before the short password.
        QTest::newRow("mobile before password")
            << "validation" << 422
            << QByteArray(R"({"errors":{"password":["short"],"mobile":["bad"]}})")
            << "auth.invalid_mobile";
        // An e-mail that is merely invalid ranks below the password. Together with the rows above,
        // the order is e-mail taken, mobile, password, e-mail invalid.
        QTest::newRow("email not taken, with password")
            << "validation" << 422
            << QByteArray(R"({"errors":{"email":["invalid"],"password":["short"]}})")
            << "auth.weak_password";
        QTest::newRow("email invalid")
            << "validation" << 422 << QByteArray(R"({"errors":{"email":["invalid"]}})")
            << "auth.invalid_email";
        // With an array in place of an object there are no members to look up, and the text "email
        // taken" inside it must not be mistaken for one.
        QTest::newRow("errors not an object")
            << "validation" << 422 << QByteArray(R"({"errors":["email taken"]})")
            << "common.error_failed";
        // A status without a body means that the server did answer, so this is a general failure.
        // The next row has no status and therefore counts as a network error.
        QTest::newRow("500 without a JSON body") << "error" << 500 << none << "common.error_failed";
        QTest::newRow("no reply") << "network_error" << -1 << none << "common.error_network";
    }
    void firstMatchingRuleGivesTheKey() {
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        const auto failure = apiFailure(message, status, body);
        // The key is checked before the rendered text, so a wrong rule can be told from a wrong
        // translation. The arguments go into the expected text as well, since the rate-limit
        // message contains the seconds.
        QCOMPARE(authErrorText(failure).key, key);
        QCOMPARE(authErrorMessage(failure),
                 localizationProvider().t(key, authErrorText(failure).args));
    }

    void otherFailuresReadAsNetworkErrors() {
        QCOMPARE(authErrorText(std::make_exception_ptr(std::runtime_error("socket"))).key,
                 QStringLiteral("common.error_network"));
        // A thrown int does not derive from std::exception, so a handler for that type alone would
        // miss it.
        QCOMPARE(authErrorText(std::make_exception_ptr(42)).key,
                 QStringLiteral("common.error_network"));
    }

    void rateLimitWaitIsNinetyInTheLanguagesDigits_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("fa") << "fa" << QStringLiteral("۹۰");
        QTest::newRow("en") << "en"
                            << "90";
        QTest::newRow("tr") << "tr"
                            << "90";
        QTest::newRow("fr") << "fr"
                            << "90";
    }
    void rateLimitWaitIsNinetyInTheLanguagesDigits() {
        QFETCH(QString, language);
        QFETCH(QString, seconds);
        localizationProvider().setLanguage(language);
        const auto failure = apiFailure("too_many_requests", 429, {});
        // The argument is already text in the language's digits, "۹۰" under fa, so the translation
        // can insert it unchanged.
        QCOMPARE(authErrorText(failure).args.value("seconds").toString(), seconds);
        QVERIFY(authErrorMessage(failure).contains(seconds));
        // noticeMessage() compares with English literals, so the language goes back before it
        // runs.
        localizationProvider().setLanguage(QStringLiteral("en"));
    }

    void noticeMessage_data() {
        QTest::addColumn<bool>("hasNotice");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("expected");
        // No notice gives no text at all, while an empty notice still says that the account is
        // disabled and just leaves out the reason line.
        QTest::newRow("none") << false << QString() << QString();
        QTest::newRow("empty") << true << QString() << "This account has been disabled.";
        QTest::newRow("reason") << true << "unpaid invoice"
                                << "This account has been disabled.\nReason: unpaid invoice";
    }
    void noticeMessage() {
        QFETCH(bool, hasNotice);
        QFETCH(QString, notice);
        QFETCH(QString, expected);
        // The optional carries that difference: nullopt is no notice, and an empty string is a
        // notice without a reason.
        QCOMPARE(sessionNoticeMessage(hasNotice ? std::optional(notice) : std::nullopt), expected);
    }

    void disabledReasonIsTrimmedText_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("padded") << QByteArray(R"({"reason":"  overdue \n"})") << "overdue";
        QTest::newRow("blank") << QByteArray(R"({"reason":"   "})") << QString();
        QTest::newRow("missing") << QByteArray(R"({"message":"account_disabled"})") << QString();
        // A number is not turned into "7"; a reason that is not a string counts as missing.
        QTest::newRow("not a text") << QByteArray(R"({"reason":7})") << QString();
    }
    void disabledReasonIsTrimmedText() {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        const ApiException e("account_disabled", 403, Json::parse(body.toStdString()));
        QCOMPARE(disabledReason(e), reason);
    }
};

KORVALT_TEST_MAIN(TestAuthErrorMessage)

}  // namespace tst_auth_error_message
#include "tst_auth_error_message.moc"
