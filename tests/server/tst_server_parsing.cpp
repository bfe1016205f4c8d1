// What the real server makes of bodies it must not take as they are: JSON
// nested far deeper than any client's, texts that a database would not keep
// as given, ids that are not text, zips that name their own type; then a
// fuzz of every route's body with fixed seeds. The answers are the same on
// SQLite and PostgreSQL, straight and through nginx.
#include "support/server_probe.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>
#include <random>
#include <set>

namespace tst_server_parsing {

namespace {

// Accounts of these tests are created with this password, and the request bodies that must not
// succeed on Ann's account use a different one.
constexpr auto kPassword = "password123";

// One request as sent, method, path (under /api/v1/), body and its type.
struct Call {
    QByteArray method;
    QString path;
    // Sent byte for byte, so it may hold broken JSON or broken UTF-8. When it is empty, no
    // Content-Type is sent.
    QByteArray body;
    // Empty for a request without a session; then no Authorization header is sent.
    QString token;
    QByteArray contentType = "application/json";
};

// Sends the calls, at most `wide` at a time, and answers each one's reply in
// order; status 0 where none came.
std::vector<TestServer::Reply> sendAll(TestServer& server, const std::vector<Call>& calls,
                                       int wide = 12) {
    QNetworkAccessManager network;
    std::vector<TestServer::Reply> replies(calls.size());
    // Entry i is the reply to calls[i] while it is under way and null once it has been read. The
    // length of the list is also the index of the next call to send.
    std::vector<QNetworkReply *> open;
    std::size_t done = 0;
    QEventLoop loop;
    // Each finished reply is read at once and makes room for the next call.
    std::function<void()> sendNext = [&] {
        const std::size_t i = open.size();
        if (i >= calls.size()) return;
        const Call& call = calls[i];
        QNetworkRequest request(QUrl(server.baseUrl() + QStringLiteral("/api/v1/") + call.path));
        // Setting this header by hand turns off Qt's own request for compressed replies and its
        // unpacking, so bodies are compared as the server sent them.
        request.setRawHeader("Accept-Encoding", "identity");
        if (!call.body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
        if (!call.token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + call.token.toUtf8());
        QNetworkReply *reply = network.sendCustomRequest(request, call.method, call.body);
        open.push_back(reply);
        // reply and i are captured by value because they are locals of this turn of sendNext and
        // are gone when the reply finishes. The rest is captured by reference and lives until
        // sendAll returns.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, i] {
            replies[i] = TestServer::replyOf(*reply);
            // The object is about to be deleted, so the pointer must not be used again.
            open[i] = nullptr;
            reply->deleteLater();
            if (++done == calls.size()) loop.quit();
            sendNext();
        });
    };
    // Starts the first calls. With fewer calls than wide the extra turns find nothing to send and
    // return; after that each finished reply starts one more.
    for (int i = 0; i < wide; ++i) sendNext();
    // Ends the wait after 240 seconds for the whole batch, so a server that hangs gives replies
    // without a status instead of a test that never ends.
    QTimer::singleShot(240000, &loop, &QEventLoop::quit);
    // With an empty list nothing would ever finish and quit the loop, so the wait is skipped.
    if (done < calls.size()) loop.exec();
    for (QNetworkReply *reply : open) {
        if (reply) reply->abort();
    }
    return replies;
}

// front() always exists, because sendAll returns one entry for each call even when no answer came.
TestServer::Reply sendOne(TestServer& server, const Call& call) {
    return sendAll(server, {call}).front();
}

// `depth` arrays or objects, one inside the other, around `inner`.
QByteArray nested(int depth, char open, const QByteArray& inner = "1") {
    // Built as text in a loop, so that the depth costs the test no recursion. Depth 2 with '{'
    // gives {"a":{"a":1}}, and depth 0 gives inner alone.
    QByteArray text;
    const QByteArray opening = open == '[' ? "[" : "{\"a\":";
    // Each level takes its opening and one closing byte. For depth 2 with '{' that is 2 * (5 + 1)
    // + 1 = 13 bytes, the exact length.
    text.reserve(depth * (opening.size() + 1) + inner.size());
    for (int i = 0; i < depth; ++i) text += opening;
    text += inner;
    text += QByteArray(depth, open == '[' ? ']' : '}');
    return text;
}

QByteArray uuidText(int n) {
    return QByteArray::fromStdString(uuidFor(n));
}

// The records go in as they are, already joined by commas, so a test can place text here that is
// not valid JSON. The cursor 0 asks for the account's records from the start.
QByteArray pushBody(const QByteArray& collection, const QByteArray& records) {
    return "{\"last_pulled_ms\":0,\"changes\":{\"" + collection + "\":[" + records + "]}}";
}

// The payload is inserted unchecked. The same n gives the same uuid, so tests that share an
// account use separate ranges of numbers to keep their records apart.
QByteArray recordText(int n, const QByteArray& payload, std::int64_t stamp = 1700000000000) {
    return "{\"uuid\":\"" + uuidText(n) + "\",\"payload\":" + payload +
           ",\"updated_ms\":" + QByteArray::number(stamp) + ",\"deleted\":false}";
}

// Every record of the account's pull from the start: uuid to payload text.
std::map<std::string, std::string> pulledPayloads(TestServer& server, const QString& token) {
    std::map<std::string, std::string> out;
    std::int64_t cursor = 0;
    // Stops after 100 pages, so a server that always says has_more cannot keep the test running.
    for (int guard = 0; guard < 100; ++guard) {
        const auto reply = server.request(
            "POST", "sync", "{\"last_pulled_ms\":" + QByteArray::number(cursor) + "}", token);
        // A failed pull gives a map with the single entry "status", for example "500". Compared
        // with the expected records, it differs and shows the cause.
        if (reply.status != 200) return {{"status", std::to_string(reply.status)}};
        for (const auto& [name, list] : reply.json["pull"].items()) {
            // dump() writes compact JSON, so expected payloads must be written without spaces. The
            // collection is not kept: a uuid found in two collections would leave one entry.
            for (const Json& item : list) out[item["uuid"]] = item["payload"].dump();
        }
        cursor = reply.json["next_cursor_ms"];
        if (!reply.json["has_more"].get<bool>()) break;
    }
    return out;
}

// The routes that read a JSON body, each with a body that it takes as valid
// in form (whatever it then makes of the values) and the member the deep
// value replaces.
struct JsonRoute {
    const char *method;
    const char *path;
    const char *member;
    // Whether the test sends the account's token; without one, a route that needs a session could
    // refuse the request for that reason and not for its depth.
    bool signedIn;
};
// The table drives the depth test, so a new route that reads JSON is covered there once it has a
// row here.
constexpr JsonRoute kJsonRoutes[] = {
    {"POST", "auth/login", "email", false},     {"POST", "auth/login/verify", "code", false},
    {"POST", "auth/register", "mobile", false}, {"POST", "auth/verify", "email", false},
    {"POST", "auth/resend", "email", false},    {"POST", "auth/forgot", "email", false},
    {"POST", "auth/reset", "password", false},  {"PUT", "me", "job_title", true},
    {"DELETE", "me", "password", true},         {"POST", "me/password", "password", true},
    {"POST", "me/two-factor", "enabled", true}, {"POST", "sync", "changes", true},
};

// A body of the route with `value` as its `member` beside other members.
QByteArray bodyWith(const JsonRoute& route, const QByteArray& value) {
    // Where the member is itself email or password, the name stands twice in the body, first with
    // the plain value and then with the given one. The deep value is still in the text and has to
    // be refused.
    return QByteArray("{\"email\":\"nobody@example.com\",\"password\":\"wrong-password\",\"") +
           route.member + "\":" + value + ",\"last_pulled_ms\":0}";
}

QByteArray zipNaming(const QByteArray& type) {
    // A local file header (30 bytes, the name's length at offset 26), the
    // stored entry "mimetype" and its text, then the next entry's signature.
    QByteArray bytes("PK\x03\x04", 4);
    // The signature's 4 bytes and these 22 reach offset 26. The zeros cover the size fields too,
    // so the header does not tell how long the entry's text is; the signature after the text marks
    // its end.
    bytes += QByteArray(22, '\0');
    // The name's length, 8 for "mimetype", and a length of 0 for the extra field, both
    // little-endian. Change the entry's name and the 8 must change with it.
    bytes += QByteArray("\x08\x00\x00\x00", 4);
    bytes += "mimetype" + type + QByteArray("PK\x03\x04", 4) + QByteArray(64, '\0');
    return bytes;
}

// Names, values and file bytes are inserted without escaping, so tests can send a NUL, a quote or
// broken UTF-8 in any of them.
QByteArray multipart(const QList<std::pair<QByteArray, QByteArray>>& fields,
                     const QByteArray& fileName = {}, const QByteArray& file = {},
                     const QByteArray& fileField = "file") {
    QByteArray body;
    for (const auto& [name, value] : fields)
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                "\r\n";
    // A null name, the default, leaves the file part out. An empty name that is not null would
    // still write one.
    if (!fileName.isNull())
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + fileField + "\"; filename=\"" +
                fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + file + "\r\n";
    return body + "--XyZ--\r\n";
}
// The boundary must be the same as the one written into the body by multipart().
constexpr auto kMultipart = "multipart/form-data; boundary=XyZ";

}  // namespace

// Sends bodies, path ids and file names that must be refused or cleaned, and checks after them
// that the server still runs and kept only what it should. init() keeps one server and one account
// for most tests, so records and attachments of earlier rows are still there; tests that store
// something use uuids of their own. The copy test and the fuzz start separate servers. Requests go
// through TestServer where it can express them, and through sendOne or sendAll where the content
// type is unusual, the body is very deep, or several must overlap.
class TstServerParsing : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Ann's session on the current server. init() replaces it together with the server, since a
    // token of the old one means nothing to the new one.
    QString m_token;

    TestServer& server() { return *m_server; }

    // The server still answers, and the account is as it was.
    void checkStillServing() {
        // Checked first, so that a stopped server is reported with the end of its log and not as a
        // request that failed.
        QVERIFY2(server().isRunning(), qPrintable(server().log().right(2000)));
        const auto meta = server().get("app/meta");
        QCOMPARE(meta.status, 200);
        // Needs the session and the account, so it also shows that a refused request, such as
        // DELETE me with a deep password, did not remove Ann.
        const auto me = server().get("me", m_token);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json["user"]["email"], "ann@example.com");
    }

  private slots:
    // One server for the tests, and a new one after a test that stopped it,
    // so that each test's failure is its own.
    void init() {
        if (m_server && m_server->isRunning()) return;
        // The limits are raised because the tests send many auth requests to this one server, and
        // a 429 would hide the answer under test.
        m_server = std::make_unique<TestServer>(
            QStringList{"--login-attempts", "100000", "--code-requests", "100000"});
        QVERIFY(m_server->isRunning());
        m_token = m_server->createUser("ann@example.com", kPassword);
        QVERIFY(!m_token.isEmpty());
    }

    // A body nested thousands deep answers 400 bad_request on every route
    // that reads JSON, wherever the depth is, and stops nothing.
    void deepJsonIsRefusedEverywhere_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("body");
        // 12 routes, 2 depths, 2 kinds of nesting and 2 places for it make 96 rows; the three sync
        // rows after the loop bring them to 99.
        for (const JsonRoute& route : kJsonRoutes) {
            // A million levels of arrays are 2,000,001 bytes, and of objects 6,000,001. The
            // smaller depth gives bodies of 120,001 and 360,001 bytes, so the answer is checked
            // for modest sizes too.
            for (const int depth : {60000, 1000000}) {
                for (const char open : {'[', '{'}) {
                    const QString kind = open == '[' ? "arrays" : "objects";
                    const QByteArray deep = nested(depth, open);
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2, %3 %4 in %5")
                                                 .arg(route.method, route.path)
                                                 .arg(depth)
                                                 .arg(kind, route.member)))
                        << QByteArray(route.method) << QString(route.path) << route.signedIn
                        << bodyWith(route, deep);
                    // The deep value is the whole body here, so there is no object around it in
                    // which a route could look for its members.
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2, %3 %4 at the top")
                                                 .arg(route.method, route.path)
                                                 .arg(depth)
                                                 .arg(kind)))
                        << QByteArray(route.method) << QString(route.path) << route.signedIn
                        << deep;
                }
            }
        }
        // A record that cannot be decoded is normally named in size_rejected while the push gets
        // 200. Depth is different: even inside one record it refuses the whole push.
        QTest::newRow("POST sync, 60000 arrays in a record's payload")
            << QByteArray("POST") << QString("sync") << true
            << pushBody("notes", recordText(1, "{\"a\":" + nested(60000, '[') + "}"));
        // The stamp and, in the next row, the cursor are numbers in a valid push, so the nesting
        // is also tried where a reader would expect no structure at all.
        QTest::newRow("POST sync, 60000 arrays in a record's stamp")
            << QByteArray("POST") << QString("sync") << true
            << pushBody("notes", "{\"uuid\":\"" + uuidText(1) +
                                     "\",\"payload\":{},\"updated_ms\":" + nested(60000, '[') +
                                     "}");
        QTest::newRow("POST sync, 60000 arrays as the cursor")
            << QByteArray("POST") << QString("sync") << true
            << "{\"last_pulled_ms\":" + nested(60000, '[') + "}";
    }
    void deepJsonIsRefusedEverywhere() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, body);
        const auto reply = sendOne(server(), {method, path, body, signedIn ? m_token : QString()});
        QCOMPARE(reply.status, 400);
        QCOMPARE(message(reply.json), "bad_request");
        // Run after every row, so a server that answered and then stopped fails the row that
        // stopped it.
        checkStillServing();
    }

    // 64 deep is a body like any other; one more is refused before any
    // route looks at it, and nothing of it is stored.
    void depthLimitIsSixtyFour_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("status");
        QTest::newRow("64") << 64 << 200;
        QTest::newRow("65") << 65 << 400;
    }
    void depthLimitIsSixtyFour() {
        QFETCH(int, depth);
        QFETCH(int, status);
        // A record of the body's own 4 levels (body, changes, list, record)
        // whose payload nests to `depth` in all.
        const QByteArray payload = "{\"a\":" + nested(depth - 5, '[') + "}";
        // For depth 64 the payload object is level 5 and holds 64 - 5 = 59 arrays, which ends at
        // level 64. The record's number is 964, or 965 for the other row, so neither row can find
        // the record of the other.
        const auto pushed = server().request(
            "POST", "sync", pushBody("notes", recordText(900 + depth, payload)), m_token);
        QCOMPARE(pushed.status, status);
        const auto stored = pulledPayloads(server(), m_token);
        // The pull is the proof that nothing was stored: 965 must be missing, whatever the push
        // answered.
        QCOMPARE(static_cast<int>(stored.count(uuidFor(900 + depth))), status == 200 ? 1 : 0);
        if (status == 200)
            QCOMPARE(stored.at(uuidFor(900 + depth)), payload.toStdString());
        else
            QCOMPARE(message(pushed.json), "bad_request");

        // The same depth in a member of a JSON route: its usual answer, or 400.
        const auto login = server().request(
            "POST", "auth/login",
            "{\"email\":" + nested(depth - 1, '[', "\"ann@example.com\"") + ",\"password\":\"x\"}");
        // The login body is one level itself, with 63 arrays inside for depth 64. That passes the
        // depth check and then fails validation, since the email is a list; at 65 the request is
        // refused before validation.
        QCOMPARE(login.status, status == 200 ? 422 : 400);
        QCOMPARE(message(login.json), status == 200 ? "validation_failed" : "bad_request");
    }

    // A path id that is no text at all names nothing: 404, on either
    // database, for reading and deleting alike.
    void idsThatAreNotTextAreNotFound_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("id");
        // Six ids with two methods make twelve rows. The ids are percent-encoded, so the broken
        // bytes reach the server through a valid URL: %C3%28, for example, starts a two-byte
        // character and goes on with a plain "(".
        for (const char *method : {"GET", "DELETE"}) {
            for (const auto& [name, id] :
                 std::initializer_list<std::pair<const char *, const char *>>{
                     {"bytes ff fe", "%FF%FE"},
                     {"a cut sequence", "%C3%28"},
                     {"a surrogate", "%ED%A0%80"},
                     {"an overlong slash", "%C0%AF"},
                     {"beyond U+10FFFF", "%F4%90%80%80"},
                     {"a NUL", "00000000-0000-4000-8000-00000000000%00"},
                 })
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(method, name)))
                    << QByteArray(method) << QString(id);
        }
    }
    void idsThatAreNotTextAreNotFound() {
        QFETCH(QByteArray, method);
        QFETCH(QString, id);
        // Sent with a valid session, so that the answer is about the id and not about a missing
        // login.
        const auto reply = server().request(method, "attachments/" + id, {}, m_token);
        // nginx refuses a NUL in a path itself, before the server sees it.
        if (id.contains("%00") && qEnvironmentVariableIntValue("KORVALT_TEST_THROUGH_NGINX")) {
            // Only the status is checked, as this answer comes from nginx and not from the server
            // with its JSON message.
            QCOMPARE(reply.status, 400);
        } else {
            QCOMPARE(reply.status, 404);
            QCOMPARE(message(reply.json), "not_found");
        }
        checkStillServing();
    }

    // A text no database keeps as given is the field's 422, and nothing of
    // the request is stored; the answer is the same on SQLite and PostgreSQL.
    void textsWithNulAreRefused_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("field");
        const QByteArray json = "application/json";
        // The NUL is written as a JSON escape, so the body is well-formed and decodes. The refusal
        // must therefore come from the check of the field, with 422, and not from the parser with
        // 400.
        for (const char *field : {"first_name", "last_name", "job_title", "bank_holder_name",
                                  "bank_name", "bank_card_number", "bank_sheba"}) {
            QTest::newRow(qPrintable(QStringLiteral("PUT me %1").arg(field)))
                << QByteArray("PUT") << QString("me")
                << QByteArray("{\"") + field + "\":\"Chief\\u0000Officer\"}" << json
                << QString(field);
        }
        QTest::newRow("PUT me mobile")
            << QByteArray("PUT") << QString("me")
            << QByteArray("{\"mobile\":\"0912\\u00001234567\"}") << json << "mobile";
        const QByteArray registration =
            R"({"first_name":"Zed","last_name":"Quinn","mobile":"09121110000",)"
            R"("email":"zed@example.com","password":"password123","locale":"en"})";
        for (const char *field : {"first_name", "last_name", "email", "mobile", "locale"}) {
            // Starts from a complete registration and spoils one field in each row, so the error
            // can only be about that field.
            Json body = Json::parse(registration.toStdString());
            // The NUL is added as a string of length 1; written as the literal "\0" it would be
            // taken as an empty C string and add nothing. dump() then writes it as an escape.
            body[field] = body[field].get<std::string>() + std::string(1, '\0');
            QTest::newRow(qPrintable(QStringLiteral("POST auth/register %1").arg(field)))
                << QByteArray("POST") << QString("auth/register")
                << QByteArray::fromStdString(body.dump()) << json << QString(field);
        }
        // Cut at the NUL, this address would be Ann's own, and with her password the login would
        // succeed. The whole text has to be checked before it is looked up.
        for (const char *path : {"auth/login", "auth/forgot", "auth/resend"})
            QTest::newRow(qPrintable(QStringLiteral("POST %1 email").arg(path)))
                << QByteArray("POST") << QString(path)
                << QByteArray(R"({"email":"ann@example.com\u0000.evil","password":"password123"})")
                << json << "email";
        // A form has no escapes, so the raw byte is put into the value: Help becomes He, NUL, lp.
        for (const char *field : {"subject", "body"}) {
            QList<std::pair<QByteArray, QByteArray>> form = {{"subject", "Help"},
                                                             {"category", "technical"},
                                                             {"priority", "high"},
                                                             {"body", "It stopped."}};
            for (auto& [name, value] : form) {
                if (name == field) value = value.left(2) + QByteArray(1, '\0') + value.mid(2);
            }
            QTest::newRow(qPrintable(QStringLiteral("POST tickets %1").arg(field)))
                << QByteArray("POST") << QString("tickets") << multipart(form)
                << QByteArray(kMultipart) << QString(field);
        }
        // The byte e9 is é in Latin-1 but not valid UTF-8. In a form this is the field's 422,
        // whereas a JSON body with such a byte is refused whole with 400.
        QTest::newRow("POST tickets subject not UTF-8") << QByteArray("POST") << QString("tickets")
                                                        << multipart({{"subject", "Caf\xe9"},
                                                                      {"category", "technical"},
                                                                      {"priority", "high"},
                                                                      {"body", "It stopped."}})
                                                        << QByteArray(kMultipart) << "subject";
    }
    void textsWithNulAreRefused() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, field);
        // The profile as it was, so the test can compare all of it afterwards and not only the
        // field it sent.
        const auto before = server().get("me", m_token).json;
        const auto reply = sendOne(server(), {method, path, body, m_token, contentType});
        QCOMPARE(reply.status, 422);
        QCOMPARE(message(reply.json), "validation_failed");
        // The error must stand under the field that held the text, with the body shown if it does
        // not.
        QVERIFY2(reply.json["errors"].contains(field.toStdString()), reply.body.constData());

        QCOMPARE(server().get("me", m_token).json, before);
        // Holds because no other test on the shared server opens a ticket for Ann; one that did
        // would break this check.
        QVERIFY(server().get("tickets", m_token).json["tickets"].empty());
        // For the registration rows: no code went out and, as the login below shows, no account
        // was made that this password opens.
        QCOMPARE(server().codesSentTo("zed@example.com"), 0);
        QVERIFY(server()
                    .post("auth/login", Json{{"email", "zed@example.com"}, {"password", kPassword}})
                    .status != 200);
    }

    // A JSON body that does not decode is refused whole, before any field
    // is looked at, on either database.
    void jsonThatDoesNotDecodeIsInvalid_data() {
        QTest::addColumn<QByteArray>("body");
        // The braces, quotes and escapes are in order here; it is the text they stand for that is
        // not valid Unicode. Half of a surrogate pair names no character.
        QTest::newRow("lone high surrogate") << QByteArray(R"({"job_title":"a\ud800"})");
        QTest::newRow("lone low surrogate") << QByteArray(R"({"job_title":"\udc00b"})");
        QTest::newRow("byte ff") << QByteArray("{\"job_title\":\"\xff\"}");
        QTest::newRow("encoded surrogate") << QByteArray("{\"job_title\":\"\xed\xa0\x80\"}");
        // The length is given because a QByteArray made from the literal alone would end at the
        // NUL. The body is 19 bytes long with the NUL counted.
        QTest::newRow("raw NUL") << QByteArray("{\"job_title\":\"a\0b\"}", 19);
    }
    void jsonThatDoesNotDecodeIsInvalid() {
        QFETCH(QByteArray, body);
        const auto before = server().get("me", m_token).json;
        const auto reply = server().request("PUT", "me", body, m_token);
        QCOMPARE(reply.status, 400);
        QCOMPARE(message(reply.json), "invalid_json");
        // The whole profile is compared, to show that no part of the refused body was applied.
        QCOMPARE(server().get("me", m_token).json, before);
    }

    // Texts arrive as the client sent them, NUL escapes and all, and come
    // back the same from either database.
    void storedTextsComeBackAsSent() {
        // The job title mixes a two-byte character, one beyond the first 65536 code points and
        // quotes. The bank name holds a backslash and the letter n, not a line break, and must not
        // turn into one.
        const auto changed = server().put(
            "me", Json{{"job_title", "Chef \u00e9 \U0001F600 \"q\""}, {"bank_name", "B\\n"}},
            m_token);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.json["user"]["job_title"], "Chef \u00e9 \U0001F600 \"q\"");
        QCOMPARE(server().get("me", m_token).json["user"]["bank_name"], "B\\n");

        // A NUL escape is allowed inside a record's payload, although a profile field with one is
        // refused.
        const QByteArray payload = R"({"t":"a\u0000b","e":"\ud83d\ude00"})";
        const auto pushed =
            server().request("POST", "sync", pushBody("notes", recordText(40, payload)), m_token);
        QCOMPARE(pushed.status, 200);
        QVERIFY(pushed.json["size_rejected"].empty());
        const auto pulled = server().request("POST", "sync", "{\"last_pulled_ms\":0}", m_token);
        // The raw reply is searched, not the parsed one. Parsing and writing it again could turn
        // the escapes into characters or change the order of "t" and "e", and the comparison would
        // miss it.
        QVERIFY2(pulled.body.contains(",\"payload\":" + payload + ","), pulled.body.constData());
        // Null clears the field, which must then read as null and not as an empty text.
        const auto me = server().put("me", Json{{"job_title", nullptr}}, m_token);
        QCOMPARE(me.json["user"]["job_title"], nullptr);
    }

    // A record whose JSON cannot be decoded (a lone surrogate escape, bytes
    // that are not UTF-8) is named back as refused; the rest of the push is
    // stored, the same on either database.
    void recordsThatDoNotDecodeAreRefusedAlone_data() {
        // Each payload has the outline of a JSON object and fails only in its text, so the server
        // can still tell where the record ends and read the one after it.
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("lone high surrogate") << QByteArray(R"({"t":"x\ud800y"})");
        QTest::newRow("lone low surrogate") << QByteArray(R"({"t":"\udc00"})");
        // Both halves of a pair are there but in the wrong order, so neither completes the other.
        QTest::newRow("surrogates reversed") << QByteArray(R"({"t":"\ude00\ud83d"})");
        QTest::newRow("byte ff") << QByteArray("{\"t\":\"\xff\"}");
        QTest::newRow("cut sequence") << QByteArray("{\"t\":\"\xc3(\"}");
        QTest::newRow("encoded surrogate") << QByteArray("{\"t\":\"\xed\xa0\x80\"}");
        QTest::newRow("overlong") << QByteArray("{\"t\":\"\xc0\xaf\"}");
    }
    void recordsThatDoNotDecodeAreRefusedAlone() {
        QFETCH(QByteArray, payload);
        // Static because the function runs once for each row on the same server. The first row
        // uses 101 and 102, the next 103 and 104, so no row finds a record left by another.
        static int n = 100;
        const int bad = ++n;
        const int good = ++n;
        // The bad record stands first, so the good one is stored only if the server reads on after
        // it.
        const auto pushed = server().request(
            "POST", "sync",
            pushBody("notes", recordText(bad, payload) + "," + recordText(good, "{\"t\":1}")),
            m_token);
        QCOMPARE(pushed.status, 200);
        // Exactly the bad record is named; a client learns from this list which record was not
        // taken.
        QCOMPARE(pushed.json["size_rejected"], Json::array({uuidFor(bad)}));
        const auto stored = pulledPayloads(server(), m_token);
        QCOMPARE(static_cast<int>(stored.count(uuidFor(bad))), 0);
        // at() would fail if the good record were missing, so this checks both that it is there
        // and that its payload is unchanged.
        QCOMPARE(stored.at(uuidFor(good)), "{\"t\":1}");
    }

    // An upload's type is one of ours, whatever its zip's "mimetype" entry
    // says; the download is served as that type.
    void zipTypesComeFromOurOwnList_data() {
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<QString>("mime");
        // In the first two rows the entry names a known type and the answer uses it. In the rows
        // after them the entry names none, and the type comes out as a plain zip or as the one
        // that suits the file name.
        QTest::newRow("ODF text") << QByteArray("application/vnd.oasis.opendocument.text")
                                  << QByteArray("letter.odt")
                                  << "application/vnd.oasis.opendocument.text";
        QTest::newRow("EPUB") << QByteArray("application/epub+zip") << QByteArray("book.epub")
                              << "application/epub+zip";
        // The name ends in .odt, but that does not make it an ODF text, and the type named inside
        // is not passed on either.
        QTest::newRow("HTML") << QByteArray("text/html") << QByteArray("page.odt")
                              << "application/zip";
        // The length 6 keeps the NUL in the middle; without it the text would end after two bytes.
        QTest::newRow("not UTF-8")
            << QByteArray("\xff\xfe\x00<x>", 6) << QByteArray("broken.odt") << "application/zip";
        // Copied into a Content-Type header, the line break would begin a second header. The entry
        // has to match a known type as a whole, not only at its start.
        QTest::newRow("a header after a known type")
            << QByteArray("application/vnd.oasis.opendocument.text\r\nSet-Cookie: a=b")
            << QByteArray("letter.odt") << "application/zip";
        // One letter too many means no match, and the type then follows the ending .docx.
        QTest::newRow("known type with more")
            << QByteArray("application/vnd.oasis.opendocument.textx") << QByteArray("sheet.docx")
            << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    }
    void zipTypesComeFromOurOwnList() {
        QFETCH(QByteArray, named);
        QFETCH(QByteArray, fileName);
        QFETCH(QString, mime);
        // A new uuid for each row, from 201 on, because earlier rows leave their attachments on
        // the same server.
        static int n = 200;
        const QByteArray uuid = uuidText(++n);
        const auto uploaded = sendOne(
            server(),
            {"POST", "attachments",
             multipart({{"uuid", uuid}, {"owner_uuid", uuidText(1)}}, fileName, zipNaming(named)),
             m_token, kMultipart});
        QCOMPARE(uploaded.status, 201);
        QCOMPARE(uploaded.json["attachment"]["mime"], mime.toStdString());
        const auto downloaded = server().get("attachments/" + uuid, m_token);
        QCOMPARE(downloaded.status, 200);
        // The type told at the upload and the type of the download must be the same one.
        QCOMPARE(downloaded.contentType, mime.toUtf8());
        // Only the type is decided by the server; the file's bytes come back unchanged.
        QCOMPARE(downloaded.body, zipNaming(named));
    }

    // A file name with bytes no database keeps is stored cleaned, the same
    // on either database.
    void fileNamesAreStoredAsText_data() {
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<QString>("stored");
        // The length 7 counts the NUL, which would otherwise end the name after its first letter.
        QTest::newRow("NUL") << QByteArray("a\0b.png", 7) << "ab.png";
        // The single byte e9 is dropped and the rest of the name stays. The valid two-byte é in
        // the UTF-8 row below is kept.
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.png") << "caf.png";
        QTest::newRow("control") << QByteArray("a\x01\x7f.png") << "a.png";
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.png") << QString::fromUtf8("café.png");
        QTest::newRow("right-to-left override")
            << QByteArray("invoice\u202egpj.png") << "invoicegpj.png";
        QTest::newRow("isolates and marks")
            << QByteArray("\u2067\u200fa\u2069\u061c.png") << "a.png";
        // U+200C is invisible like the marks in the rows above, but Persian spelling needs it
        // inside words, so the cleaning must not remove every invisible character.
        QTest::newRow("persian with a joiner")
            << QByteArray("عکس\u200cها.png") << QString::fromUtf8("عکس\u200cها.png");
        // The dots and blanks go only from the end; the dot before png stays.
        QTest::newRow("dots and blanks at the end") << QByteArray("photo.png. . ") << "photo.png";
    }
    void fileNamesAreStoredAsText() {
        QFETCH(QByteArray, fileName);
        QFETCH(QString, stored);
        static int n = 300;
        const QByteArray uuid = uuidText(++n);
        const auto uploaded = sendOne(
            server(), {"POST", "attachments",
                       multipart({{"uuid", uuid}, {"owner_uuid", uuidText(1)}}, fileName, png()),
                       m_token, kMultipart});
        // An odd name is no reason to refuse the file: it is cleaned and the upload succeeds.
        QCOMPARE(uploaded.status, 201);
        QCOMPARE(uploaded.json["attachment"]["name"], stored.toStdString());
        QCOMPARE(server().get("attachments/" + uuid, m_token).status, 200);
    }

    // Names that a file system saves as a program's: dots and blanks at the
    // end, a direction control hiding them, an NTFS stream, a cut at 255
    // bytes that ends in "exe.". Two accounts send them at once; every one
    // is refused and nothing of them is stored.
    void disguisedProgramNamesAreRefused_data() {
        QTest::addColumn<QByteArray>("fileName");
        // Dropping the last dot leaves setup.exe, so the ending has to be judged after the
        // cleaning, not before it.
        QTest::newRow("dot at the end") << QByteArray("setup.exe.");
        QTest::newRow("dots and blanks") << QByteArray("setup.EXE . . ");
        // Two steps are needed here: only when the direction control is gone does the dot stand at
        // the end, and only without that dot does the name end in .bat.
        QTest::newRow("override after the dot") << QByteArray("run.bat.\u202e");
        QTest::newRow("isolate between dots") << QByteArray("tool.ps1.\u2066.");
        // On NTFS the part after the colon names a stream of the file setup.exe, so the ending
        // .txt says nothing about the file itself.
        QTest::newRow("named stream") << QByteArray("setup.exe:zone.txt");
        QTest::newRow("default stream") << QByteArray("setup.exe::$DATA");
        // The name has 250 + 8 = 258 bytes. Cut at 255 it loses "png" and ends in ".exe.", and
        // without the last dot it ends in ".exe". The check has to hold for the name as it is
        // after the cut.
        QTest::newRow("cut ends in a dot") << QByteArray(250, 'a') + ".exe.png";
    }
    void disguisedProgramNamesAreRefused() {
        QFETCH(QByteArray, fileName);
        static int n = 400;
        // A fresh account for each row, so that its used storage is known to start at 0. n grows
        // by two in a row, which gives dot400, dot402 and so on.
        const QString other =
            server().createUser(QStringLiteral("dot%1@example.com").arg(n), kPassword);
        QVERIFY(!other.isEmpty());
        const QByteArray mine = uuidText(++n);
        const QByteArray theirs = uuidText(++n);
        // Both accounts send the same name and plain text as the content, so the name is the only
        // reason for a refusal.
        const auto form = [&](const QByteArray& uuid) {
            return multipart({{"uuid", uuid}, {"owner_uuid", uuidText(1)}}, fileName,
                             "harmless text");
        };
        const auto replies =
            sendAll(server(), {{"POST", "attachments", form(mine), m_token, kMultipart},
                               {"POST", "attachments", form(theirs), other, kMultipart}});
        for (const auto& reply : replies) {
            QCOMPARE(reply.status, 422);
            // value() with a default gives an empty text if the member is missing, so the
            // comparison fails cleanly and does not throw.
            QCOMPARE(reply.json.value("message", ""), "file_type_not_allowed");
        }
        QCOMPARE(server().get("attachments/" + mine, m_token).status, 404);
        QCOMPARE(server().get("attachments/" + theirs, other).status, 404);
        // The refused file must not count against the account's storage either.
        QCOMPARE(server().get("attachments", other).json["used"], 0);
        // The same name without the disguise is a name like any other.
        const auto plain =
            sendOne(server(), {"POST", "attachments",
                               multipart({{"uuid", theirs}, {"owner_uuid", uuidText(1)}},
                                         "setup.txt", "harmless text"),
                               other, kMultipart});
        // The upload reuses the uuid of the refused one, so this also shows that the refusal did
        // not leave that uuid taken.
        QCOMPARE(plain.status, 201);
    }

    // The name a download offers is the stored one: no direction control
    // reaches the Content-Disposition either.
    void downloadsOfferTheCleanedName() {
        // 450 lies outside the numbers of the tests above, which count up from 200, 300 and 400.
        const QByteArray uuid = uuidText(450);
        const auto uploaded =
            sendOne(server(), {"POST", "attachments",
                               multipart({{"uuid", uuid}, {"owner_uuid", uuidText(1)}},
                                         "invoice\u202efdp.png", png()),
                               m_token, kMultipart});
        QCOMPARE(uploaded.status, 201);
        const auto downloaded = server().get("attachments/" + uuid, m_token);
        QCOMPARE(downloaded.status, 200);
        // The whole header is compared, so nothing of the direction control can remain in it, not
        // even percent-encoded.
        QCOMPARE(downloaded.headers.value("content-disposition"),
                 QByteArray("attachment; filename*=UTF-8''invoicefdp.png"));
    }

    // A SQLite file from before kept a NUL that PostgreSQL would cut: the
    // move refuses, names the place and copies nothing.
    void copyToPostgresRefusesTextItCannotKeep() {
        if (qEnvironmentVariableIsEmpty("KORVALT_TEST_DATABASE_URL"))
            QSKIP("needs KORVALT_TEST_DATABASE_URL (scripts/test sets it)");
        // Asks for SQLite explicitly, since the test needs one server with a SQLite file next to
        // one on the configured database.
        auto sqlite = TestServer::onSqlite();
        QVERIFY(!sqlite->createUser("ann@example.com", kPassword).isEmpty());
        // The text is written with the sqlite3 program because the server itself refuses a NUL in
        // job_title. The program must be installed, or the check below fails.
        QProcess edit;
        edit.start("sqlite3", {sqlite->dataDir() + "/korvalt.db",
                               "UPDATE users SET job_title = 'a' || char(0) || 'b'"});
        QVERIFY(edit.waitForFinished(10000) && edit.exitCode() == 0);

        TestServer postgres;
        const auto copied = postgres.admin({"copy-from-sqlite", sqlite->dataDir()});
        QVERIFY(copied.exitCode != 0);
        // The message must name table, column and row, so that whoever runs the move can find the
        // text and correct it.
        QVERIFY2(copied.output.contains("users.job_title of row 1"), qPrintable(copied.output));
        // The 422 of a failed login shows that Ann was not copied, although the broken text is
        // only in her job title.
        QCOMPARE(
            postgres.post("auth/login", Json{{"email", "ann@example.com"}, {"password", kPassword}})
                .status,
            422);
    }

    // Thousands of mutated bodies of every route, with fixed seeds: the
    // server never dies, never blames itself (5xx) for a client's bytes,
    // and never lets one account's request reach another's data.
    void fuzzedBodiesHarmNothing_data() {
        QTest::addColumn<unsigned>("seed");
        // With the same standard library a seed gives the same bodies in every run, so a failing
        // row can be run again by its seed.
        for (const unsigned seed : {11u, 23u, 47u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void fuzzedBodiesHarmNothing() {
        QFETCH(unsigned, seed);
        // A server of its own, since the fuzz registers accounts and changes Ann's profile, which
        // the tests on the shared server rely on.
        TestServer fuzzed({"--login-attempts", "100000", "--code-requests", "100000"});
        const QString ann = fuzzed.createUser("ann@example.com", kPassword);
        const QString bob = fuzzed.createUser("bob@example.com", kPassword);
        QVERIFY(!ann.isEmpty() && !bob.isEmpty());
        // Bob's title and his records carry his name on purpose: any of them in a reply to Ann can
        // be found by a text search.
        QCOMPARE(fuzzed.put("me", Json{{"job_title", "Bob's"}}, bob).status, 200);
        QByteArray bobRecords;
        for (int i = 1; i <= 5; ++i)
            bobRecords += (i > 1 ? "," : "") +
                          recordText(i, "{\"owner\":\"bob\",\"n\":" + QByteArray::number(i) + "}");
        QCOMPARE(fuzzed.request("POST", "sync", pushBody("notes", bobRecords), bob).status, 200);
        const auto bobBefore = pulledPayloads(fuzzed, bob);
        QCOMPARE(static_cast<int>(bobBefore.size()), 5);
        // Ann needs a ticket of her own, so that the fuzzed replies have an existing ticket to go
        // to.
        const auto ticket = fuzzed.upload("tickets", ticketForm(), ann);
        QCOMPARE(ticket.status, 201);
        const QByteArray ticketId = QByteArray::number(ticket.json["ticket"]["id"].get<int>());

        std::mt19937 random(seed);
        // Gives a number from 0 to n - 1, and 0 for n = 0, where the distribution would have no
        // valid range. Every call moves the generator on, so one more or one less changes all the
        // bodies that follow.
        auto below = [&](std::size_t n) {
            return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        // Pieces that are hard on a parser or a converter: broken UTF-8, escapes for NUL and half
        // pairs, numbers just past the signed and unsigned 64-bit ranges, loose JSON punctuation,
        // and nesting from 65 levels, one past the limit, up to 100000.
        const std::vector<QByteArray> oddities = {QByteArray(1, '\0'),
                                                  "\xff",
                                                  "\xc3",
                                                  "\xed\xa0\x80",
                                                  "\xf4\x90\x80\x80",
                                                  "\\u0000",
                                                  "\\ud800",
                                                  "\\udfff\\ud800",
                                                  "1e999999",
                                                  "-1e-999999",
                                                  "18446744073709551616",
                                                  QByteArray(400, '9'),
                                                  "-0",
                                                  "0.0e0",
                                                  "null",
                                                  "true",
                                                  "[]",
                                                  "{}",
                                                  "\"",
                                                  "\\",
                                                  ",",
                                                  ":",
                                                  "}",
                                                  "]",
                                                  nested(65, '['),
                                                  nested(1000, '{'),
                                                  nested(100000, '['),
                                                  "\"\\u0000\"",
                                                  "\"\xff\xfe\"",
                                                  "9223372036854775808",
                                                  "-9223372036854775809"};
        auto mutate = [&](QByteArray body) {
            // One to four changes, each made to the result of the one before. The body is a copy,
            // so the base stays whole for later calls.
            const int steps = 1 + static_cast<int>(below(4));
            for (int step = 0; step < steps; ++step) {
                // The position may equal the length, which lets an insertion land at the very end.
                const std::size_t at = below(static_cast<std::size_t>(body.size()) + 1);
                const QByteArray& odd = oddities[below(oddities.size())];
                switch (below(7)) {
                    case 0:
                        // Replaces one byte with a random one. The position may lie just past the
                        // end and is moved back to the last byte; an empty body has none to
                        // replace.
                        if (!body.isEmpty())
                            body[static_cast<qsizetype>(std::min<std::size_t>(
                                at, static_cast<std::size_t>(body.size()) - 1))] =
                                static_cast<char>(below(256));
                        break;
                    case 1:
                        body.insert(static_cast<qsizetype>(at), odd);
                        break;
                    case 2:
                        body.remove(static_cast<qsizetype>(at), static_cast<qsizetype>(below(12)));
                        break;
                    case 3:
                        // Copies up to 39 bytes of the body to another place, which can repeat
                        // members or break a string in two.
                        body.insert(static_cast<qsizetype>(at),
                                    body.mid(static_cast<qsizetype>(below(body.size() + 1)),
                                             static_cast<qsizetype>(below(40))));
                        break;
                    case 4:
                        // Cuts the body short, possibly down to nothing.
                        body.truncate(static_cast<qsizetype>(at));
                        break;
                    case 5: {
                        // A value's text swapped for an oddity.
                        const qsizetype quote = body.indexOf(':', static_cast<qsizetype>(at));
                        // Without a colon after the position the body stays as it is. In
                        // {"a":12,"b":3} from position 0, the colon is at 4 and the value ends
                        // before the comma at 7, so 12 is swapped.
                        if (quote >= 0) {
                            qsizetype end = quote + 1;
                            while (end < body.size() && body[end] != ',' && body[end] != '}') ++end;
                            body.replace(quote + 1, end - quote - 1, odd);
                        }
                        break;
                    }
                    default:
                        // Up to 199 arrays around the body, so that many results go beyond the
                        // limit of 64 while others stay just under it.
                        body = nested(static_cast<int>(below(200)), '[', body);
                        break;
                }
            }
            return body;
        };

        const QByteArray ownRecord = recordText(
            700, R"({"title":"x","n":1.5,"tags":["a",{"b":null}],"s":"caf\u00e9"})", 1700000000001);
        struct Base {
            const char *method;
            QString path;
            QByteArray body;
            bool signedIn;
        };
        // The bodies for Ann's account give a wrong password wherever one is asked for, so that
        // they do not delete her, change her password or switch on two-factor login, which would
        // spoil the calls after them.
        const std::vector<Base> bases = {
            {"POST", "auth/login", R"({"email":"ann@example.com","password":"wrong-password"})",
             false},
            {"POST", "auth/login/verify",
             R"({"email":"ann@example.com","password":"wrong-password","code":"123456"})", false},
            {"POST", "auth/register",
             R"({"first_name":"Zed","last_name":"Q","mobile":"09121110000","email":"zed@example.com","password":"password123","locale":"en"})",
             false},
            {"POST", "auth/verify", R"({"email":"zed@example.com","code":"123456"})", false},
            {"POST", "auth/resend", R"({"email":"zed@example.com"})", false},
            {"POST", "auth/forgot", R"({"email":"zed@example.com"})", false},
            {"POST", "auth/reset",
             R"({"email":"zed@example.com","code":"123456","password":"newpassword1"})", false},
            {"PUT", "me",
             R"({"first_name":"Ann","last_name":"Lee","job_title":"Dev","bank_name":"B","mobile":"09120000009","locale":"en","bank_sheba":null})",
             true},
            {"DELETE", "me", R"({"password":"wrong-password"})", true},
            {"POST", "me/password",
             R"({"current_password":"wrong-password","password":"password456"})", true},
            {"POST", "me/two-factor", R"({"enabled":true,"password":"wrong-password"})", true},
            {"POST", "sync", pushBody("notes", ownRecord), true},
            {"POST", "sync", "{\"last_pulled_ms\":0}", true},
            // Without a token: signing out would end the fuzzing session.
            {"POST", "auth/logout", "{}", false},
        };

        std::vector<Call> calls;
        const int count = 1000;
        // Bob keeps pushing among the fuzz, as a second client at once; his
        // cursor is past his own records, so his replies hold only his new ones.
        const std::int64_t bobCursor =
            fuzzed.request("POST", "sync", "{\"last_pulled_ms\":0}", bob).json["next_cursor_ms"];
        // Each push holds one task with a uuid of its own, and the payload names Bob so that it
        // can be recognised.
        auto bobsPush = [&](int n) {
            return "{\"last_pulled_ms\":" + QByteArray::number(bobCursor) +
                   ",\"changes\":{\"tasks\":[" +
                   recordText(n, "{\"by\":\"bob\",\"n\":" + QByteArray::number(n) + "}") + "]}}";
        };
        // The records Bob must have in the end: the five from before, plus each one added below.
        std::map<std::string, std::string> bobAfter = bobBefore;
        for (int i = 0; i < count; ++i) {
            const int kind = static_cast<int>(below(10));
            // Every twentieth call is Bob's, 50 of the 1000, with the numbers 2000 to 2980. They
            // are spread over the list so that they overlap with Ann's requests.
            if (i % 20 == 0) {
                const int n = 2000 + i;
                calls.push_back({"POST", "sync", bobsPush(n), bob});
                // Must match the text that bobsPush sends, character for character, because the
                // pull at the end is compared with it.
                bobAfter[uuidFor(n)] = "{\"by\":\"bob\",\"n\":" + std::to_string(n) + "}";
            } else if (kind < 7) {
                const Base& base = bases[below(bases.size())];
                calls.push_back(
                    {base.method, base.path, mutate(base.body), base.signedIn ? ann : QString()});
            } else if (kind == 7) {
                // A ticket or a reply whose texts and image are mutated.
                const bool reply = below(2) == 0;
                // The priority is never changed and the category only in one of four cases, so
                // some forms get past these fields to the texts and the image.
                QList<std::pair<QByteArray, QByteArray>> form = {
                    {"subject", mutate("Help")},
                    {"category", below(4) == 0 ? mutate("technical") : "technical"},
                    {"priority", "high"},
                    {"body", mutate("It stopped.")}};
                calls.push_back({"POST",
                                 reply ? "tickets/" + ticketId + "/messages" : QString("tickets"),
                                 multipart(form, mutate("shot.png"), mutate(png(64)), "images[0]"),
                                 ann, kMultipart});
            } else if (kind == 8) {
                // The upload varies its uuid and name, and its content is either a zip with a
                // changed type or a changed image.
                calls.push_back(
                    {"POST", "attachments",
                     multipart({{"uuid", mutate(uuidText(800))}, {"owner_uuid", uuidText(700)}},
                               mutate("a.odt"),
                               below(2) ? zipNaming(mutate("text/html")) : mutate(png())),
                     ann, kMultipart});
            } else {
                // An id of random bytes, read or deleted.
                QByteArray id = mutate(uuidText(static_cast<int>(below(6))));
                // The id is percent-encoded, so that any byte, even a slash or a NUL, can travel
                // in the path.
                calls.push_back({below(2) ? "GET" : "DELETE",
                                 "attachments/" + QString::fromLatin1(id.toPercentEncoding()),
                                 {},
                                 ann});
            }
        }

        // At most twelve calls are open at a time. The bodies depend only on the seed, but the
        // order in which the server meets them may differ from run to run.
        const auto replies = sendAll(fuzzed, calls);
        std::map<int, int> statuses;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto& reply = replies[i];
            ++statuses[reply.status];
            if (calls[i].token == bob) {
                // Bob's pushes are answered by sync, every record taken.
                QCOMPARE(reply.status, 200);
                // An empty size_rejected matters as much as the 200, since a push can succeed
                // while its record is refused.
                QVERIFY2(
                    reply.json.contains("next_cursor_ms") && reply.json["size_rejected"].empty(),
                    reply.body.left(300).constData());
                continue;
            }
            // No reply to Ann's requests carries Bob's account or records.
            QVERIFY2(!reply.body.contains("bob@example.com") && !reply.body.contains("bob\""),
                     reply.body.left(300).constData());
            // Failed calls are printed with the start of their body, and the loop goes on, so one
            // run shows all of them. Only a stopped server ends the test here; the counts below
            // decide the rest.
            if (reply.status == 0 || reply.status >= 500) {
                qWarning("%s %s -> %d %s\n%s", calls[i].method.constData(),
                         qPrintable(calls[i].path), reply.status, qPrintable(reply.error),
                         calls[i].body.left(300).toPercentEncoding(" {}[]\":,").constData());
                QVERIFY2(fuzzed.isRunning(), qPrintable(fuzzed.log().right(3000)));
            }
        }
        QString summary;
        for (const auto& [status, n] : statuses)
            summary += QStringLiteral("%1:%2 ").arg(status).arg(n);
        qInfo("replies by status: %s", qPrintable(summary));
        QVERIFY(fuzzed.isRunning());
        // Status 0 means that no answer came. count() is used because statuses[0] would add the
        // entry.
        QCOMPARE(statuses.count(0), 0u);
        QCOMPARE(std::count_if(statuses.begin(), statuses.end(),
                               [](const auto& entry) { return entry.first >= 500; }),
                 0);
        // Most bodies are the client's fault, each answered as such.
        QVERIFY2(statuses[400] + statuses[422] > count / 4, qPrintable(summary));

        // Bob's account holds his records and nothing else; Ann's nothing of Bob's.
        QCOMPARE(pulledPayloads(fuzzed, bob), bobAfter);
        const auto bobMe = fuzzed.get("me", bob);
        QCOMPARE(bobMe.json["user"]["email"], "bob@example.com");
        QCOMPARE(bobMe.json["user"]["job_title"], "Bob's");
        QVERIFY(fuzzed.get("tickets", bob).json["tickets"].empty());
        const auto annMe = fuzzed.get("me", ann);
        QCOMPARE(annMe.json["user"]["email"], "ann@example.com");
        // Ann's base record does not contain "bob", so any payload of hers that does would have
        // come from his data.
        for (const auto& [uuid, payload] : pulledPayloads(fuzzed, ann))
            QVERIFY2(payload.find("bob") == std::string::npos, payload.c_str());
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerParsing)

}  // namespace tst_server_parsing
#include "tst_server_parsing.moc"
