// How a route reads its JSON body and fields when the client does not play
// fair: bodies that are no object, too deep, cut short or with bytes after a
// NUL; fields of the wrong type or with text no database keeps; ids that only
// look like ids.
#include "http_util.h"
#include "support/test_main.h"

#include <QTest>

#include <string>

namespace tst_server_http_util {

using namespace std::string_literals;

namespace {

// Sets the body alone, so the rest of the request keeps its defaults and jsonBody() is judged on
// the bytes of the body.
Request withBody(const std::string& body) {
    Request request;
    request.body = body;
    return request;
}

// The status and message a refusal answers with; 0 when none.
std::pair<int, std::string> refusal(const std::function<void()>& read) {
    try {
        // HttpError is the one exception turned into a result. Another type thrown by the reader
        // escapes and fails the test, so a parser error that leaks out is not mistaken for a
        // proper refusal.
        read();
    } catch (const HttpError& error) {
        // An error body without "message" yields an empty text, which then differs from the code
        // the row expects.
        return {error.status(), error.body().value("message", std::string())};
    }
    return {0, {}};
}

// Wraps the innermost {} in depth - 1 objects, so that one counts as a level too: nested(3) is
// {"a":{"a":{}}}.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth - 1; ++i) text += "{\"a\":";
    text += "{}";
    for (int i = 0; i < depth - 1; ++i) text += "}";
    return text;
}

}  // namespace

// Qt Test pairs each slot with the _data function of the same name and runs it once per row, so
// the two must be renamed together.
class TstServerHttpUtil : public QObject {
    Q_OBJECT

  private slots:
    void bodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Takes the body as std::string because a NUL must survive; rows that hold one need the s
        // suffix, or the literal would end at it.
        const auto row = [](const char *name, const std::string& body, int status,
                            const char *message) {
            QTest::newRow(name) << QByteArray::fromStdString(body) << status << message;
        };
        row("empty is an empty object", "", 0, "");
        row("blanks are an empty object", " \r\n\t", 0, "");
        row("object", "{\"a\":[1,{\"b\":null}]}", 0, "");
        row("64 levels", nested(64), 0, "");
        // One level past the row above: 64 is the deepest body taken, the innermost object
        // included.
        row("65 levels", nested(65), 400, "bad_request");
        // Both too deep and unclosed. Expecting bad_request instead of invalid_json pins the
        // order: depth is judged before a parser sees the text.
        row("deep and broken", std::string(100000, '['), 400, "bad_request");
        row("array", "[]", 400, "invalid_json");
        row("number", "1", 400, "invalid_json");
        row("null", "null", 400, "invalid_json");
        row("string", "\"{}\"", 400, "invalid_json");
        row("cut short", "{\"a\":", 400, "invalid_json");
        row("two objects", "{} {}", 400, "invalid_json");
        row("NUL inside a string", "{\"a\":\"x\0y\"}"s, 400, "invalid_json");
        // A parser that takes NUL for the end would accept {"a":1} and silently drop the rest, so
        // the whole body has to be refused.
        row("NUL and more after the object", "{\"a\":1}\0{\"admin\":true}"s, 400, "invalid_json");
        row("NUL after the object", "{}\0"s, 400, "invalid_json");
        row("NUL first", "\0{}"s, 400, "invalid_json");
        row("byte order mark", "\xef\xbb\xbf{}", 0, "");
    }
    void bodies() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Request request = withBody(body.toStdString());
        const auto [answered, said] = refusal([&] { (void)jsonBody(request); });
        QCOMPARE(answered, status);
        // Both kinds of refusal answer 400; the message alone tells too deep from malformed.
        QCOMPARE(QString::fromStdString(said), message);
    }

    void fields_data() {
        QTest::addColumn<QByteArray>("body");
        // required text, optional text, required secret: "ok" or the status
        QTest::addColumn<QString>("required");
        QTest::addColumn<QString>("optional");
        QTest::addColumn<QString>("secret");
        const auto row = [](const char *name, const std::string& body, const char *required,
                            const char *optional, const char *secret) {
            QTest::newRow(name) << QByteArray::fromStdString(body) << required << optional
                                << secret;
        };
        // A cell holds the very text read, "none" for an absent optional, the status of a refusal,
        // or "parse" when jsonBody() already refuses the body.
        row("text", R"({"f":"Ann"})", "Ann", "Ann", "Ann");
        row("missing", R"({})", "422", "none", "422");
        row("null", R"({"f":null})", "422", "none", "422");
        row("number", R"({"f":12})", "422", "422", "422");
        row("array", R"({"f":["a"]})", "422", "422", "422");
        // The secret reader accepts the NUL that the text readers refuse. Its value is a, NUL, b;
        // the cell says "a" because answer() cuts at the NUL.
        row("NUL escape", R"({"f":"a\u0000b"})", "422", "422", "a");
        row("lone surrogate escape", R"({"f":"\udc00"})", "parse", "parse", "parse");
        // Empty text counts as present: no reader answers 422 or "none" for it.
        row("empty text", R"({"f":""})", "", "", "");
    }
    void fields() {
        QFETCH(QByteArray, body);
        QFETCH(QString, required);
        QFETCH(QString, optional);
        QFETCH(QString, secret);
        const Request request = withBody(body.toStdString());
        Json parsed;
        if (refusal([&] { parsed = jsonBody(request); }).first != 0) {
            // With no parsed body there is nothing for the field readers to read, so the first
            // column stands for all three.
            QCOMPARE(required, QStringLiteral("parse"));
            return;
        }
        const auto answer = [&](const std::function<std::optional<std::string>()>& read) {
            std::optional<std::string> value;
            const auto [status, message] = refusal([&] { value = read(); });
            if (status != 0) return QString::number(status);
            // Without a NUL, find() gives npos and substr() keeps the whole text.
            return value ? QString::fromStdString(value->substr(0, value->find('\0')))
                         : QStringLiteral("none");
        };
        QCOMPARE(answer([&] { return requiredText(parsed, "f"); }), required);
        QCOMPARE(answer([&] { return optionalText(parsed, "f"); }), optional);
        QCOMPARE(answer([&] { return requiredSecret(parsed, "f"); }), secret);
    }

    void uuids_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("uuid");
        QTest::newRow("lower") << QByteArray("0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5a") << true;
        QTest::newRow("upper") << QByteArray("0B9F6A3E-4C1D-4D8E-9A55-0F1E2D3C4B5A") << true;
        QTest::newRow("no dashes") << QByteArray("0b9f6a3e4c1d4d8e9a550f1e2d3c4b5a") << false;
        QTest::newRow("braces") << QByteArray("{0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5}") << false;
        // Still 36 characters with four dashes, so length and dash count alone would let it pass.
        QTest::newRow("dash moved") << QByteArray("0b9f6a3e4-c1d-4d8e-9a55-0f1e2d3c4b5a") << false;
        QTest::newRow("not hex") << QByteArray("0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5g") << false;
        QTest::newRow("path") << QByteArray("../../../../../../../../etc/passwd.xx") << false;
        // The explicit size counts the NUL as the 36th character; without it the array would end
        // at 35 and test a mere short id.
        QTest::newRow("NUL at the end")
            << QByteArray("0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5\0", 36) << false;
        QTest::newRow("one longer") << QByteArray("0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5aa") << false;
    }
    void uuids() {
        QFETCH(QByteArray, text);
        QFETCH(bool, uuid);
        QCOMPARE(isUuid(text.toStdString()), uuid);
    }

    void times() {
        QCOMPARE(isoUtc(0), "1970-01-01T00:00:00.000Z"s);
        QCOMPARE(isoUtc(1'700'000'000'123), "2023-11-14T22:13:20.123Z"s);
        // A leap day in a century year, with 7 ms that must be padded to 007.
        QCOMPARE(isoUtc(951'782'400'007), "2000-02-29T00:00:00.007Z"s);
        // The last millisecond whose year fits four digits.
        QCOMPARE(isoUtc(253'402'300'799'999), "9999-12-31T23:59:59.999Z"s);
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerHttpUtil)

}  // namespace tst_server_http_util
#include "tst_server_http_util.moc"
