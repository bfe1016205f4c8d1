/*
 * Exercises the update check from raw metadata to visible dialog: version comparison, parsing of
 * the server's answer, choice of link, and what the dialog allows. The checker is reached through
 * a provider and keeps its state between calls, so init() builds a new client environment and then
 * starts a fresh run before a test touches it. Most tests install a canned answer, run check() to
 * its end and read the checker's state. The last test swaps the fake transport for a network one
 * and talks to a test server process.
 */
#include "core/api/api_client.h"
#include "core/l10n/localization.h"
#include "core/models/models.h"
#include "core/platform/http_transport.h"
#include "core/update/update_checker.h"

#include "support/fake_http_transport.h"
#include "support/fake_url_opener.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QtTest>

namespace tst_update_checker {

class TestUpdateChecker : public QObject {
    Q_OBJECT

  private:
    // Holds the client installation of the current test. It is replaced, not reused, because
    // requests recorded by its fake transport are counted from zero.
    std::unique_ptr<ClientEnv> env;
    // The context object handed to check(). It lives as long as the test object, so the dialog is
    // never withheld because of it; aWindowGoneBeforeTheReplyGetsNoDialog passes a shorter-lived
    // one instead.
    QObject window;
    // Counts calls of the exit hook, which lets exitApp() be tested without ending the test
    // process.
    int exits = 0;

    UpdateChecker& checker() { return updateCheckerProvider(); }

    // Makes the checker behave as after a program start. Without the reset a second check() sends
    // no request, so a test would see the outcome of the one before it.
    void givenFreshRun() {
        checker().resetForTesting();
        checker().setExitForTesting([this] { ++exits; });
        exits = 0;
    }

    // Answers any request with status 200 and this JSON. The handler captures the metadata by
    // value because it is called after the caller's temporary is gone.
    void givenMeta(const Json& meta) {
        env->fake().setHandler([meta](const HttpRequest&) {
            return HttpResponse::reply(200, QByteArray::fromStdString(meta.dump()));
        });
    }

    // Waits for the task to finish, so assertions that follow see the state after the reply and
    // not a check still in flight.
    void check() { waitForTask(checker().check(&window)); }

  private slots:
    void initTestCase() { localizationProvider().init(); }

    void init() {
        env = std::make_unique<ClientEnv>();
        givenFreshRun();
    }
    // QtTest calls this even when a failed assertion has left the test early, so the server
    // address set by theRealServerAnnouncesItsVersion does not reach a later test.
    void cleanup() {
        env.reset();
        qunsetenv("KORVALT_API_URL");
    }

    // Signs are relative to the built-in 1.0.0. Missing parts count as zero ("1.0" equals 1.0.0),
    // a fourth part is ignored, and blanks around numbers are accepted. "1.0.1-beta" compares as
    // equal, so its third part does not count as 1.
    void versionsCompareByThreeParts_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("sign");
        QTest::newRow("1.0.1") << "1.0.1" << 1;
        QTest::newRow("1.1") << "1.1" << 1;
        QTest::newRow("2") << "2" << 1;
        QTest::newRow("1.0.0") << "1.0.0" << 0;
        QTest::newRow("1.0") << "1.0" << 0;
        QTest::newRow("1.0.0.9") << "1.0.0.9" << 0;
        QTest::newRow("0.9.9") << "0.9.9" << -1;
        QTest::newRow("1.0.1-beta") << "1.0.1-beta" << 0;
        QTest::newRow("blanks") << " 1 . 0 . 2 " << 1;
        QTest::newRow("empty") << "" << -1;
    }
    void versionsCompareByThreeParts() {
        QFETCH(QString, version);
        QFETCH(int, sign);
        // Guards the table: the expected signs hold for this built-in version alone, and a version
        // bump should fail here first.
        QCOMPARE(UpdateChecker::builtInVersion(), QStringLiteral("1.0.0"));
        const int result = UpdateChecker::compareVersions(version);
        // Reduces the result to -1, 0 or 1, so the comparison may return any magnitude. A result
        // of 7 gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    // An empty object is valid metadata. Its version falls back to 0.0.0, which lies below 1.0.0,
    // so an answer without a version cannot announce an update.
    void metaDefaults() {
        const UpdateInfo info = UpdateInfo::fromMap(Json::object());
        QCOMPARE(info.latestVersion, QStringLiteral("0.0.0"));
        QCOMPARE(info.forceUpdate, false);
        QCOMPARE(info.updateMessage, QString());
        QVERIFY(info.links.isEmpty());
        QVERIFY(!info.linkForThisPlatform());
    }

    // A field that is present with the wrong JSON type throws, unlike a missing field, which gets
    // its default. The last row shows that values inside "links" are checked too.
    void metaOfTheWrongTypeIsRefused_data() {
        QTest::addColumn<QString>("meta");
        QTest::newRow("version number") << R"({"latest_version":2})";
        QTest::newRow("force text") << R"({"force_update":"true"})";
        QTest::newRow("links list") << R"({"links":["https://x"]})";
        QTest::newRow("link number") << R"({"links":{"web":5}})";
    }
    void metaOfTheWrongTypeIsRefused() {
        QFETCH(QString, meta);
        QVERIFY_THROWS_EXCEPTION(RecordTypeError,
                                 UpdateInfo::fromMap(Json::parse(meta.toStdString())));
    }

    // An empty link counts as absent: with "linux" empty the web link is taken, and with both
    // empty there is none. A link for another platform is not used as a substitute.
    void linkOfThisPlatformThenWeb_data() {
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("link");
        QTest::newRow("empty platform, web") << R"({"linux":"","web":"https://w"})"
                                             << "https://w";
        QTest::newRow("platform first") << R"({"web":"https://w","linux":"https://l"})"
                                        << "https://l";
        QTest::newRow("another platform only") << R"({"macos":"https://m"})"
                                               << "";
        QTest::newRow("neither") << R"({"linux":"","web":""})"
                                 << "";
    }
    void linkOfThisPlatformThenWeb() {
        QFETCH(QString, links);
        QFETCH(QString, link);
        // The rows use the "linux" key as this platform's own, so they are meaningful only while
        // this holds.
        QCOMPARE(UpdateInfo::platformKey(), QStringLiteral("linux"));
        const UpdateInfo info =
            UpdateInfo::fromMap(Json{{"links", Json::parse(links.toStdString())}});
        // Folds "no link" into an empty string so that one text column can express both outcomes.
        QCOMPARE(info.linkForThisPlatform().value_or(QString()), link);
    }

    void aNewerVersionShowsTheDialogOncePerRun() {
        givenMeta(Json{{"latest_version", "1.1"}, {"links", {{"web", "https://korvalt.app"}}}});
        // The spy must exist before the check, since it records only signals emitted after its
        // creation.
        QSignalSpy changed(&checker(), &UpdateChecker::dialogChanged);
        check();
        QVERIFY(checker().dialogVisible());
        QCOMPARE(changed.count(), 1);
        QVERIFY(checker().hasLink());
        QVERIFY(checker().versionText().contains(QStringLiteral("1.1")));
        // The metadata carries no message, so the dialog falls back to the translated default
        // text.
        QCOMPARE(checker().messageText(),
                 localizationProvider().t(QStringLiteral("update.message_default")));

        checker().later();
        QVERIFY(!checker().dialogVisible());
        check();
        // The second check() sent nothing: the count is still the one request from the first.
        QCOMPARE(env->fake().requests.size(), 1);
        QVERIFY(!checker().dialogVisible());
    }

    // In "missing" the version defaults to 0.0.0, so force_update alone does not open a dialog. In
    // "wrong type" the metadata is one that fromMap() refuses, and the check still ends quietly.
    void anOlderOrEqualVersionShowsNothing_data() {
        QTest::addColumn<QString>("meta");
        QTest::newRow("equal") << R"({"latest_version":"1.0.0"})";
        QTest::newRow("older") << R"({"latest_version":"0.9.9"})";
        QTest::newRow("missing") << R"({"force_update":true})";
        QTest::newRow("wrong type") << R"({"latest_version":9})";
    }
    void anOlderOrEqualVersionShowsNothing() {
        QFETCH(QString, meta);
        givenMeta(Json::parse(meta.toStdString()));
        check();
        QVERIFY(!checker().dialogVisible());
    }

    // A failed request uses up the run's single check as well, so the second call does not retry.
    void anUnreachableServerShowsNothingAndIsNotAskedAgain() {
        env->fake().setHandler([](const HttpRequest&) { return HttpResponse::failure("refused"); });
        check();
        check();
        QVERIFY(!checker().dialogVisible());
        QCOMPARE(env->fake().requests.size(), 1);
    }

    // later() and dismiss() leave a forced dialog open. Without links openDownload() returns
    // false, and the exit hook runs once, on exitApp() and not before.
    void aForcedUpdateCannotBeDismissed() {
        givenMeta(Json{{"latest_version", "2.0.0"},
                       {"force_update", true},
                       {"update_message", "Security fix"}});
        check();
        QVERIFY(checker().forceUpdate());
        QCOMPARE(checker().messageText(), QStringLiteral("Security fix"));
        QVERIFY(!checker().hasLink());
        checker().later();
        checker().dismiss();
        QVERIFY(checker().dialogVisible());
        QVERIFY(!checker().openDownload());
        QCOMPARE(exits, 0);
        checker().exitApp();
        QCOMPARE(exits, 1);
    }

    void exitDoesNothingUnlessForced() {
        givenMeta(Json{{"latest_version", "2.0.0"}});
        check();
        checker().exitApp();
        QCOMPARE(exits, 0);
        checker().dismiss();
        QVERIFY(!checker().dialogVisible());
    }

    // The link comes from the server, so its scheme decides whether it is opened: the https row
    // reaches the opener, while the file and smb rows return false and leave it untouched.
    void downloadOpensTheLinkAndKeepsTheDialog_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://korvalt.app/linux" << true;
        QTest::newRow("file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("custom scheme") << "smb://host/share" << false;
    }
    void downloadOpensTheLinkAndKeepsTheDialog() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        FakeUrlOpener opener;
        givenMeta(Json{{"latest_version", "2.0.0"}, {"links", {{"linux", link.toStdString()}}}});
        check();
        QCOMPARE(checker().openDownload(), opened);
        QCOMPARE(opener.opened.size(), opened ? 1 : 0);
        // The list is empty when the link was refused, so its first element may be read only in
        // the opened case.
        if (opened) QCOMPARE(opener.opened[0], QUrl(link));
        QVERIFY(checker().dialogVisible());
    }

    void aWindowGoneBeforeTheReplyGetsNoDialog() {
        givenMeta(Json{{"latest_version", "2.0.0"}});
        // The reply is held back before the check starts, which leaves time to destroy the context
        // between request and answer.
        env->fake().hold();
        auto context = std::make_unique<QObject>();
        auto task = checker().check(context.get());
        // Waits until the request has reached the transport. Destroying the context earlier would
        // test a different case.
        QTRY_COMPARE(env->fake().waiting(), 1);
        context.reset();
        env->fake().release();
        waitForTask(std::move(task));
        QVERIFY(!checker().dialogVisible());
    }

    void theRealServerAnnouncesItsVersion() {
        TestServer server({QStringLiteral("--latest-version"), QStringLiteral("1.2.0"),
                           QStringLiteral("--link-linux"), QStringLiteral("https://dl/linux"),
                           QStringLiteral("--link-web"), QStringLiteral("https://dl/web")});
        QVERIFY(server.isRunning());
        // The address is set before the new environment is built, and the old one is closed first.
        qputenv("KORVALT_API_URL", server.baseUrl().toUtf8());
        env.reset();  // one installation at a time: its end closes the store
        env = std::make_unique<ClientEnv>(std::make_shared<NetworkHttpTransport>());
        givenFreshRun();
        check();
        QVERIFY(checker().dialogVisible());
        // The server offers both a linux and a web link; the platform's own wins.
        QCOMPARE(checker().shown()->latestVersion, QStringLiteral("1.2.0"));
        QCOMPARE(checker().shown()->linkForThisPlatform(),
                 std::optional<QString>("https://dl/linux"));

        QCOMPARE(server
                     .admin({QStringLiteral("set-meta"), QStringLiteral("--force-update"),
                             QStringLiteral("true")})
                     .exitCode,
                 0);
        // The changed metadata is seen only in a new run, because the run above has already made
        // its one request.
        givenFreshRun();
        check();
        QVERIFY(checker().forceUpdate());
    }
};

KORVALT_TEST_GUILESS_MAIN(TestUpdateChecker)

}  // namespace tst_update_checker
#include "tst_update_checker.moc"
