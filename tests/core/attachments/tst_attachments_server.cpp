/*
 * Runs uploads, downloads, deletions and usage reads through the real network transport to a
 * server started for the test. givenServer() comes first in each test: it starts the server,
 * points the client at it through KORVALT_API_URL, builds the environment and stores the token of
 * a new user. The tests then compare what the service reports with the server's own figure, which
 * freshUsage() fetches past the cache.
 */
#include "core/api/api_client.h"
#include "core/attachments/attachment_service.h"
#include "core/db/local_store.h"
#include "core/platform/http_transport.h"

#include "support/attachment_helpers.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QtTest>

namespace tst_attachments_server {

// The attachment service against the real server on a loopback port.
class TestAttachmentsServer : public QObject {
    Q_OBJECT

  private:
    // Declared before env, so it is destroyed after it: the client never outlives its server by
    // member order either.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<ClientEnv> env;

    // A signed-in installation against a fresh server started with `flags`.
    void givenServer(const QStringList& flags = {}, const QString& urlSuffix = {}) {
        // The old client goes before its server is replaced.
        env.reset();
        server = std::make_unique<TestServer>(flags);
        QVERIFY(server->isRunning());
        qputenv("KORVALT_API_URL", (server->baseUrl() + urlSuffix).toUtf8());
        // Passing a transport here puts real networking in place of the fake one.
        env = std::make_unique<ClientEnv>(std::make_shared<NetworkHttpTransport>());
        const QString token = server->createUser(QStringLiteral("ann@example.com"));
        QVERIFY(!token.isEmpty());
        LocalStore::setSetting(QStringLiteral("token"), token);
    }

    AttachmentService& service() { return attachmentServiceProvider(); }

    StorageInfo freshUsage() {
        // Without this, an earlier reply could answer from the cache and hide what the server now
        // holds.
        service().forceNextUsage();
        return waitForTask(service().usage());
    }

  private slots:
    void cleanup() {
        // The same order as in givenServer(): client first, then server. Clearing the variable
        // keeps a dead address from reaching later tests.
        env.reset();
        server.reset();
        qunsetenv("KORVALT_API_URL");
    }

    void uploadDownloadAndDelete() {
        givenServer();
        const QByteArray bytes = "hello, world";
        const auto uploaded =
            waitForTask(service().pickAndUpload(picking(bytes, "notes.txt"), uuidOf(7), {}));
        QVERIFY(uploaded);
        QVERIFY(LocalStore::isSyncableUuid(uploaded->uuid));
        QCOMPARE(uploaded->name, QStringLiteral("notes.txt"));
        QCOMPARE(uploaded->size, bytes.size());
        QCOMPARE(freshUsage().used, bytes.size());

        // Another run: nothing in memory, so the bytes come from the server.
        env->dropHolders();
        QCOMPARE(waitForTask(service().bytes(*uploaded)), bytes);
        QVERIFY(service().isCached(uploaded->uuid));

        waitForTask(service().remove(*uploaded));
        QVERIFY(!service().isCached(uploaded->uuid));
        QCOMPARE(waitForTask(service().usage()).used, 0);  // the cached reply was dropped
        // The copy in memory went with the deletion, so this has to ask the server, which no
        // longer has the file.
        QCOMPARE(errorOf([&] { waitForTask(service().bytes(*uploaded)); }),
                 AttachmentError::network);
        waitForTask(service().remove(*uploaded));  // deleting again is harmless
    }

    void theLargestUploadIsTenMebibytes() {
        givenServer();
        QByteArray bytes(int(AttachmentService::kMaxUploadBytes), 'a');
        const auto uploaded =
            waitForTask(service().pickAndUpload(picking(bytes, "big.txt"), uuidOf(7), {}));
        QVERIFY(uploaded);
        QCOMPARE(uploaded->size, AttachmentService::kMaxUploadBytes);
        QVERIFY(!service().isCached(uploaded->uuid));  // above 2 MiB: never kept

        // One byte over the limit is refused on the client, before the callback runs. The usage
        // read below confirms that the server still holds just the first file.
        bytes.append('a');
        bool uploading = false;
        QCOMPARE(errorOf([&] {
                     waitForTask(service().pickAndUpload(picking(bytes, "bigger.txt"), uuidOf(7),
                                                         [&] { uploading = true; }));
                 }),
                 AttachmentError::tooLarge);
        QVERIFY(!uploading);
        QCOMPARE(freshUsage().used, AttachmentService::kMaxUploadBytes);
    }

    void aCancelledPickerSendsNothing() {
        givenServer();
        bool uploading = false;
        AttachmentService::Pick cancel = []() -> QCoro::Task<std::optional<AttachmentFile>> {
            co_return std::nullopt;
        };
        QCOMPARE(waitForTask(service().pickAndUpload(cancel, uuidOf(7), [&] { uploading = true; })),
                 std::nullopt);
        QVERIFY(!uploading);
        QCOMPARE(freshUsage().used, 0);
    }

    // 900 bytes fit under the limit of 1000, but 200 more would make 1100. The second upload is
    // refused as a whole, so usage stays at 900 and the ratio at 0.9.
    void fullStorageIsStorageFull() {
        givenServer({QStringLiteral("--storage-limit-bytes"), QStringLiteral("1000")});
        QVERIFY(waitForTask(
            service().pickAndUpload(picking(QByteArray(900, 'a'), "a.txt"), uuidOf(7), {})));
        QCOMPARE(errorOf([&] {
                     waitForTask(service().pickAndUpload(picking(QByteArray(200, 'b'), "b.txt"),
                                                         uuidOf(7), {}));
                 }),
                 AttachmentError::storageFull);
        const StorageInfo usage = freshUsage();
        QCOMPARE(usage.used, 900);
        QCOMPARE(usage.limit, std::optional<qint64>(1000));
        QCOMPARE(usage.ratio(), 0.9);
    }

    void anUnlimitedAccountHasNoLimit() {
        // Zero on the command line means no limit, and the client must see nullopt. A bare
        // "limit":0 in the reply would be read as a limit of zero bytes.
        givenServer({QStringLiteral("--storage-limit-bytes"), QStringLiteral("0")});
        const StorageInfo usage = freshUsage();
        QCOMPARE(usage.limit, std::nullopt);
        QCOMPARE(usage.maxFileBytes, AttachmentService::kMaxUploadBytes);
        QCOMPARE(usage.ratio(), 0.0);
    }

    void blockedTypesAreBlockedType_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("shell script") << QByteArray("echo hi") << "run.sh";
        // The explicit length is needed because of the zero byte: built from the pointer alone,
        // the array would end after three bytes. The first row has plain text under a script's
        // name, this one a program's opening bytes under a picture's name, so a harmless name or
        // harmless contents is not enough.
        QTest::newRow("windows program") << QByteArray("MZ\x90\x00rest", 8) << "photo.png";
    }
    void blockedTypesAreBlockedType() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        givenServer();
        QCOMPARE(errorOf([&] {
                     waitForTask(service().pickAndUpload(picking(bytes, name), uuidOf(7), {}));
                 }),
                 AttachmentError::blockedType);
    }

    // Contrast with aStoppedServerIsNetwork(): here something answers, if only with 404, so the
    // error is serverUnavailable and not network.
    void aMissingServiceIsServerUnavailable() {
        // A wrong base path: the server answers 404 for everything.
        givenServer({}, QStringLiteral("/gone"));
        QCOMPARE(errorOf([&] {
                     waitForTask(service().pickAndUpload(picking("x", "a.txt"), uuidOf(7), {}));
                 }),
                 AttachmentError::serverUnavailable);
    }

    void aStoppedServerIsNetwork() {
        givenServer();
        // The client already exists, so the test relies on the address being read after this
        // point.
        qputenv("KORVALT_API_URL", "http://127.0.0.1:9");  // nothing listens there
        QCOMPARE(errorOf([&] {
                     waitForTask(service().pickAndUpload(picking("x", "a.txt"), uuidOf(7), {}));
                 }),
                 AttachmentError::network);
        TaskAttachment gone;
        // The uuid is well formed on purpose: a malformed one would be turned away before any
        // connection was tried.
        gone.uuid = uuidOf(9);
        waitForTask(service().remove(gone));  // never fails on a server error
        // No usage was read earlier in this test, so there is no cached copy to hide the failure.
        QCOMPARE(errorOf([&] { waitForTask(service().usage()); }), AttachmentError::network);
    }
};

KORVALT_TEST_GUILESS_MAIN(TestAttachmentsServer)

}  // namespace tst_attachments_server
#include "tst_attachments_server.moc"
