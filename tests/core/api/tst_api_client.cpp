/*
 * Checks the API client against a fake transport that records requests and hands out queued
 * replies. A typical test makes a ClientEnv, queues a reply or a failure, runs one call to its
 * end, and then looks at the recorded request, the returned value or the caught failure. Tests
 * that only look at the request queue nothing. The getCached tests also fill the cache beforehand,
 * and some move the clock on, to settle whether the server is asked and which answer wins.
 */
#include "core/api/api_cache.h"
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"

#include "support/api_failure.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QtTest>

namespace tst_api_client {

using namespace std::chrono_literals;

namespace {

// For text replies only: the body ends at the first null byte. Tests with a QByteArray body call
// HttpResponse::reply directly.
HttpResponse json(int status, const char *body) {
    return HttpResponse::reply(status, QByteArray(body));
}

}  // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which supply the rows for
// the slot of the same name. The two names must match exactly.
class TestApiClient : public QObject {
    Q_OBJECT

  private slots:
    void requestCarriesBaseAddressAcceptAndToken_data();
    void requestCarriesBaseAddressAcceptAndToken();
    void environmentOverridesTheBuiltInAddress();
    void everyRequestBoundsConnectAndSilence();
    void successBodyThatIsNotAnObjectGivesEmptyObject_data();
    void successBodyThatIsNotAnObjectGivesEmptyObject();
    void failuresBecomeApiException_data();
    void failuresBecomeApiException();
    void firstValidationError_data();
    void firstValidationError();
    void sendsJsonBodiesWithTheirMethods();
    void uploadEncodesAMultipartForm();
    void downloadFailureIsDownloadFailed();
    void getCachedServesAFreshEntryWithoutAsking();
    void getCachedForceAsksTheServer();
    void getCachedFallsBackToAnyAgeWhenUnreachable();
    void getCachedWithoutEntryRethrows();
    void getCachedNeverHidesUnauthorised_data();
    void getCachedNeverHidesUnauthorised();
    void invalidatedEntryIsAskedForAgain();
    void undecodableEntryCountsAsNone();
};

void TestApiClient::requestCarriesBaseAddressAcceptAndToken_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("guest") << false;
    QTest::newRow("signed in") << true;
}

void TestApiClient::requestCarriesBaseAddressAcceptAndToken() {
    QFETCH(bool, signedIn);
    ClientEnv env;
    if (signedIn) LocalStore::setSetting(SettingsKeys::key(SettingsKeys::token), "t-42");
    waitForTask(apiClientProvider().get("me"));
    // A reference into the recorded list. It is not used after the second request, which may move
    // the list's elements.
    const HttpRequest& r = env.fake().requests.at(0);
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.url.toString(), ApiClient::serverAddress() + "/api/v1/me");
    QCOMPARE(r.header("Accept"), QByteArray("application/json"));
    // A header that was not sent reads as an empty array, which is what the guest row expects.
    QCOMPARE(r.header("Authorization"), signedIn ? QByteArray("Bearer t-42") : QByteArray());

    // The token is read afresh: signing out takes effect on the next request.
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::token), std::nullopt);
    waitForTask(apiClientProvider().get("me"));
    QCOMPARE(env.fake().requests.at(1).header("Authorization"), QByteArray());
}

void TestApiClient::environmentOverridesTheBuiltInAddress() {
    // The slash at the end is deliberate: the address must join to /api/v1 with one slash, not
    // two.
    qputenv("KORVALT_API_URL", "http://example.test:9/");
    QCOMPARE(ApiClient::urlFor("sync").toString(), QString("http://example.test:9/api/v1/sync"));
    // Unset before the second check, which also shows that the address is not fixed at its first
    // read. The quoted name is the environment variable; the bare one below is the built-in
    // address.
    qunsetenv("KORVALT_API_URL");
    QCOMPARE(ApiClient::serverAddress(), QString(KORVALT_API_URL));
}

void TestApiClient::everyRequestBoundsConnectAndSilence() {
    ClientEnv env;
    waitForTask(apiClientProvider().post("sync", Json::object()));
    const HttpRequest& r = env.fake().requests.at(0);
    QCOMPARE(r.connectTimeout, 12'000ms);
    QCOMPARE(r.idleTimeout, 60'000ms);
    // No limit on the whole request: one that keeps receiving data may last longer than the 60 s
    // allowed for silence.
    QVERIFY(!r.deadline);
}

void TestApiClient::successBodyThatIsNotAnObjectGivesEmptyObject_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("list") << QByteArray("[1,2]");
    QTest::newRow("bare value") << QByteArray("5");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("<html>");
    // Far deeper than any reply: refused unread, the app keeps running.
    const QByteArray deep = QByteArray(400'000, '[') + QByteArray(400'000, ']');
    // The outer value is an object, so this row is refused for its depth and not for its type. The
    // readable member b must not survive either.
    QTest::newRow("nested too deep") << "{\"a\":" + deep + ",\"b\":1}";
}

void TestApiClient::successBodyThatIsNotAnObjectGivesEmptyObject() {
    QFETCH(QByteArray, body);
    ClientEnv env;
    env.fake().enqueue(HttpResponse::reply(200, body));
    // A 200 with an unusable body is still a success: the call returns an empty object and does
    // not throw.
    QCOMPARE(waitForTask(apiClientProvider().get("me")), Json::object());
}

// Two outcomes: a JSON object gives its own message, or "error" when that is absent or null, and
// is kept as the body. Anything else gives "network_error" and no body.
void TestApiClient::failuresBecomeApiException_data() {
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hasBody");
    QTest::addColumn<QString>("text");
    QTest::newRow("html 500") << true << 500 << QByteArray("<html>oops</html>") << "network_error"
                              << false << "ApiException(500, network_error)";
    // The status 0 is only a filler: without a reply the exception has no status, and its text
    // says null.
    QTest::newRow("no reply") << false << 0 << QByteArray() << "network_error" << false
                              << "ApiException(null, network_error)";
    QTest::newRow("json with message")
        << true << 403 << QByteArray(R"({"message":"account_disabled"})") << "account_disabled"
        << true << "ApiException(403, account_disabled)";
    QTest::newRow("json without message") << true << 400 << QByteArray(R"({"detail":1})") << "error"
                                          << true << "ApiException(400, error)";
    QTest::newRow("null message") << true << 400 << QByteArray(R"({"message":null})") << "error"
                                  << true << "ApiException(400, error)";
    // Valid JSON, but not an object, so it is treated like the HTML page above.
    QTest::newRow("json list body") << true << 422 << QByteArray("[]") << "network_error" << false
                                    << "ApiException(422, network_error)";
}

void TestApiClient::failuresBecomeApiException() {
    QFETCH(bool, received);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, hasBody);
    QFETCH(QString, text);
    ClientEnv env;
    env.fake().enqueue(received ? HttpResponse::reply(status, body)
                                : HttpResponse::failure("connection refused"));
    const auto e = failureOf(apiClientProvider().post("auth/login", Json::object()));
    // Ends the test when the call did not fail, so the lines below never read an empty result.
    QVERIFY(e);
    QCOMPARE(e->message(), message);
    QCOMPARE(e->status(), received ? std::optional<int>(status) : std::nullopt);
    QCOMPARE(e->body().has_value(), hasBody);
    QCOMPARE(e->text(), text);
}

// Only the first member of errors counts, and only if it is a list with at least one item; that
// item is returned as text.
void TestApiClient::firstValidationError_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");  // null: none
    QTest::newRow("first member in body order")
        << QByteArray(R"({"message":"validation","errors":{"email":["taken"],"mobile":["bad"]}})")
        << "taken";
    // This row tells the two orders apart: sorted keys would put email first and give "taken". The
    // row above passes either way.
    QTest::newRow("body order, not key order")
        << QByteArray(R"({"errors":{"mobile":["bad"],"email":["taken"]}})") << "bad";
    QTest::newRow("text instead of list")
        << QByteArray(R"({"errors":{"email":"taken"}})") << QString();
    // The second member has a message, but the search does not go on to it.
    QTest::newRow("empty first list")
        << QByteArray(R"({"errors":{"email":[],"x":["y"]}})") << QString();
    QTest::newRow("empty errors") << QByteArray(R"({"errors":{}})") << QString();
    QTest::newRow("no errors") << QByteArray(R"({"message":"x"})") << QString();
    QTest::newRow("number item") << QByteArray(R"({"errors":{"n":[5]}})") << "5";
}

void TestApiClient::firstValidationError() {
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    ClientEnv env;
    env.fake().enqueue(HttpResponse::reply(422, body));
    const auto e = failureOf(apiClientProvider().get("me"));
    QVERIFY(e);
    QCOMPARE(e->firstValidationError().value_or(QString()), expected);
    // Needed beside the line above, because a null and an empty QString compare equal: an empty
    // message would otherwise pass for none.
    QCOMPARE(e->firstValidationError().has_value(), !expected.isNull());
}

void TestApiClient::sendsJsonBodiesWithTheirMethods() {
    ClientEnv env;
    waitForTask(apiClientProvider().put("me", Json{{"b", 1}, {"a", 2}}));
    waitForTask(apiClientProvider().del("me", Json{{"password", "x"}}));
    waitForTask(apiClientProvider().post("auth/logout"));
    const auto& r = env.fake().requests;
    QCOMPARE(r[0].method, QByteArray("PUT"));
    // The members keep the order in which they were added; sorted keys would put a first.
    QCOMPARE(r[0].body, QByteArray(R"({"b":1,"a":2})"));
    QCOMPARE(r[0].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(r[1].method, QByteArray("DELETE"));
    QCOMPARE(r[1].body, QByteArray(R"({"password":"x"})"));
    QCOMPARE(r[2].method, QByteArray("POST"));
    // A post without a value sends no body at all, not an empty object.
    QVERIFY(r[2].body.isEmpty());
}

void TestApiClient::uploadEncodesAMultipartForm() {
    ClientEnv env;
    MultipartForm form;
    form.fields.append(MultipartForm::Field{"uuid", "u-1"});
    // The file name carries a quote and a line break on purpose. The quote is expected back as %22
    // and the line break removed, giving a%22b.png. The contents start with a byte outside ASCII,
    // to show that they pass through unchanged.
    form.files.append(
        MultipartForm::File{"file", "a\"b\r\n.png", "image/png", QByteArray("\x89PNG", 4)});
    waitForTask(apiClientProvider().upload("attachments", form));
    const HttpRequest& r = env.fake().requests.at(0);
    const QByteArray type = r.header("Content-Type");
    QVERIFY(type.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    QVERIFY(r.body.startsWith("--" + boundary + "\r\n"));
    QVERIFY(r.body.contains("name=\"uuid\"\r\n\r\nu-1\r\n"));
    // A quote or line break in a file name must not end the part header.
    QVERIFY(
        r.body.contains("filename=\"a%22b.png\"\r\nContent-Type: image/png\r\n\r\n\x89PNG\r\n"));
    // The closing boundary differs from the opening one by the two dashes after it.
    QVERIFY(r.body.endsWith("--" + boundary + "--\r\n"));
}

void TestApiClient::downloadFailureIsDownloadFailed() {
    ClientEnv env;
    env.fake().enqueue(json(404, R"({"message":"not_found"})"));
    const auto e = failureOf(apiClientProvider().downloadBytes("attachments/x"));
    QVERIFY(e);
    // A download replaces the server's own message, here not_found, with a fixed one and drops the
    // body; only the status is kept.
    QCOMPARE(e->message(), QString("download_failed"));
    QCOMPARE(e->status(), std::optional<int>(404));
    QVERIFY(!e->body());
    env.fake().enqueue(HttpResponse::reply(200, "bytes"));
    QCOMPARE(waitForTask(apiClientProvider().downloadBytes("attachments/x")), QByteArray("bytes"));
}

void TestApiClient::getCachedServesAFreshEntryWithoutAsking() {
    ClientEnv env;
    ApiCache::write("attachments", Json{{"used", 5}});
    // In milliseconds: 300,000 is 5 minutes, half of the 10 the call below accepts.
    env.advance(5 * 60 * 1000);
    QCOMPARE(waitForTask(apiClientProvider().getCached("attachments", false, 10min)),
             (Json{{"used", 5}}));
    QVERIFY(env.fake().requests.isEmpty());
    // The stored key is a prefix followed by the request path. undecodableEntryCountsAsNone writes
    // to the same key by hand.
    QCOMPARE(LocalStore::getSetting("api_cache_v1:attachments").has_value(), true);
}

void TestApiClient::getCachedForceAsksTheServer() {
    ClientEnv env;
    // Written just now, so without the force flag this entry would be returned and no request
    // made.
    ApiCache::write("attachments", Json{{"used", 5}});
    env.fake().enqueue(json(200, R"({"used":9})"));
    QCOMPARE(waitForTask(apiClientProvider().getCached("attachments", true, 10min)),
             (Json{{"used", 9}}));
    QCOMPARE(env.fake().requests.size(), 1);
    // The new reply is what the cache holds now.
    QCOMPARE(ApiCache::readAny("attachments"), std::optional<Json>(Json{{"used", 9}}));
}

void TestApiClient::getCachedFallsBackToAnyAgeWhenUnreachable() {
    ClientEnv env;
    ApiCache::write("attachments", Json{{"used", 5}});
    // Two days is far past the 10 minutes allowed, so the client has to ask first. The old entry
    // is used only because that request gets no reply.
    env.advance(48LL * 3600 * 1000);
    env.fake().enqueue(HttpResponse::failure("offline"));
    QCOMPARE(waitForTask(apiClientProvider().getCached("attachments", false, 10min)),
             (Json{{"used", 5}}));
}

void TestApiClient::getCachedWithoutEntryRethrows() {
    ClientEnv env;
    env.fake().enqueue(json(503, R"({"message":"busy"})"));
    const auto e = failureOf(apiClientProvider().getCached("attachments", false, 10min));
    QVERIFY(e);
    // With nothing to fall back on, the failure comes through with the server's own message.
    QCOMPARE(e->message(), QString("busy"));
}

void TestApiClient::getCachedNeverHidesUnauthorised_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("401") << 401;
    QTest::newRow("403") << 403;
}

void TestApiClient::getCachedNeverHidesUnauthorised() {
    QFETCH(int, status);
    ClientEnv env;
    // A fresh entry is at hand, yet the failure must reach the caller: a 401 or 403 is an answer
    // about access, not a server out of reach.
    ApiCache::write("attachments", Json{{"used", 5}});
    env.fake().enqueue(json(status, R"({"message":"unauthenticated"})"));
    const auto e = failureOf(apiClientProvider().getCached("attachments", true, 10min));
    QVERIFY(e);
    QCOMPARE(e->status(), std::optional<int>(status));
}

void TestApiClient::invalidatedEntryIsAskedForAgain() {
    ClientEnv env;
    ApiCache::write("attachments", Json{{"used", 5}});
    // The entry is new enough to be served, so the single request counted below can only come from
    // the invalidation.
    ApiCache::invalidate("attachments");
    env.fake().enqueue(json(200, R"({"used":6})"));
    QCOMPARE(waitForTask(apiClientProvider().getCached("attachments", false, 10min)),
             (Json{{"used", 6}}));
    QCOMPARE(env.fake().requests.size(), 1);
}

void TestApiClient::undecodableEntryCountsAsNone() {
    ClientEnv env;
    LocalStore::setSetting("api_cache_v1:attachments", "{not json");
    // Both ways of reading, with and without an age limit, report no entry instead of throwing.
    QVERIFY(!ApiCache::read("attachments", 10min));
    QVERIFY(!ApiCache::readAny("attachments"));
    // Left in place until overwritten.
    QCOMPARE(LocalStore::getSetting("api_cache_v1:attachments"),
             std::optional<QString>("{not json"));
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
KORVALT_TEST_GUILESS_MAIN(TestApiClient)

}  // namespace tst_api_client
#include "tst_api_client.moc"
