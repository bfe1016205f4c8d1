/*
 * Drives the attachment service and its helpers with a fake HTTP transport, scripted panels and
 * files in temporary directories, with no server involved. init() gives each test, and each data
 * row, a new ClientEnv, and the service is then reached through its provider. Tests queue replies
 * or set a handler first, run a task to its end with waitForTask, then look at the result, the
 * recorded requests and the two caches: file bytes held by the service, and the usage reply held
 * in ApiCache under "attachments".
 */
#include "core/api/api_cache.h"
#include "core/api/api_exception.h"
#include "core/attachments/attachment_picker.h"
#include "core/attachments/attachment_service.h"
#include "core/attachments/storage_usage.h"
#include "core/l10n/localization.h"
#include "core/utils/formats.h"

#include "support/attachment_helpers.h"
#include "support/fake_http_transport.h"
#include "support/fake_save_panel.h"
#include "support/test_images.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QtTest>

namespace tst_attachment_service {

namespace {

// The uuid depends on n alone, so attachment(1) refers to the same file as bytes stored with
// remember(uuidOf(1), ...).
TaskAttachment attachment(int n, const QString& name = QStringLiteral("a.txt")) {
    TaskAttachment a;
    a.uuid = uuidOf(n);
    a.name = name;
    a.mime = QStringLiteral("text/plain");
    return a;
}

// Bitwise CRC-32 as PNG chunks use it. imagesDecodeWithinABound() needs it to reseal a header it
// has altered.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in just for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Answers the open panel with a fixed path, or as cancelled.
class ScriptedOpenPanel final : public OpenPanel {
  public:
    explicit ScriptedOpenPanel(std::optional<QString> path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> chooseFile(QList<FileKind> kinds) override {
        kindsAsked << kinds;
        // Hands out a copy, so m_path stays intact and a further call gets the same answer.
        co_return std::optional<QString>(m_path);
    }
    QList<QList<FileKind>> kindsAsked;

  private:
    std::optional<QString> m_path;
};

}  // namespace

class TestAttachmentService : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ClientEnv> env;

    AttachmentService& service() { return attachmentServiceProvider(); }

  private slots:
    void init() { env = std::make_unique<ClientEnv>(); }
    // The panels are installed through static setters and would outlive the test, so they are
    // removed along with the environment.
    void cleanup() {
        SavePanel::setInstance(nullptr);
        OpenPanel::setInstance(nullptr);
        env.reset();
    }

    void errorTexts() {
        QCOMPARE(attachmentErrorText(AttachmentError::tooLarge),
                 QStringLiteral("AttachmentError.tooLarge"));
        QCOMPARE(attachmentErrorText(AttachmentError::network),
                 QStringLiteral("AttachmentError.network"));
        // Pins the numeric value too: an enumerator inserted ahead of this one fails here.
        QCOMPARE(int(AttachmentError::serverUnavailable), 4);
    }

    void serverFailuresMapToErrors_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<AttachmentError>("error");
        QTest::newRow("storage_limit with 413")
            << "storage_limit" << 413 << R"({"message":"storage_limit"})"
            << AttachmentError::storageFull;
        QTest::newRow("blocked type")
            << "file_type_not_allowed" << 422 << "" << AttachmentError::blockedType;
        // The same 422 status gives blockedType or tooLarge depending on the message and the
        // errors object. By contrast, the "400 plain" row has an errors object without a file
        // entry and falls back to network.
        QTest::newRow("errors.file") << "file_too_large" << 422
                                     << R"({"message":"file_too_large","errors":{"file":["big"]}})"
                                     << AttachmentError::tooLarge;
        QTest::newRow("404") << "not_found" << 404 << "" << AttachmentError::serverUnavailable;
        QTest::newRow("500") << "network_error" << 500 << "" << AttachmentError::serverUnavailable;
        QTest::newRow("502") << "network_error" << 502 << "" << AttachmentError::serverUnavailable;
        QTest::newRow("400 plain")
            << "bad" << 400 << R"({"errors":{"uuid":["x"]}})" << AttachmentError::network;
        QTest::newRow("no reply") << "network_error" << -1 << "" << AttachmentError::network;
    }
    void serverFailuresMapToErrors() {
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(AttachmentError, error);
        // A status of -1 in the table stands for no status at all, and an empty body for no body.
        // Both become nullopt, since Json::parse would throw on an empty string.
        const ApiException e(
            message, status < 0 ? std::nullopt : std::optional<int>(status),
            body.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(body.toStdString())));
        QCOMPARE(AttachmentService::errorFor(e), error);
    }

    // The unit is chosen from the byte count before rounding. 1536 bytes are 1.5 KB and show as 2
    // KB, while 1048575 is one byte short of a megabyte, so it stays in KB and rounds up to 1024
    // KB. Megabytes carry one decimal, the smaller units none.
    void humanSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1536") << qint64(1536) << "2 KB";
        QTest::newRow("1048575") << qint64(1'048'575) << "1024 KB";
        QTest::newRow("1048576") << qint64(1'048'576) << "1.0 MB";
        QTest::newRow("10 MiB") << qint64(10'485'760) << "10.0 MB";
        QTest::newRow("0") << qint64(0) << "0 B";
    }
    void humanSizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(AttachmentService::humanSize(bytes), text);
    }

    // Language changes the decimal sign, the digits and the unit names, but not the arithmetic:
    // 104857600 / 1048576 is 100.0 in each. French joins number and unit with a no-break space
    // (U+00A0), so an ordinary space in the expected text would not match.
    void shownSizesFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en" << qint64(104'857'600) << "100.0 MB";
        QTest::newRow("fr megabytes") << "fr" << qint64(104'857'600) << u"100,0\u00A0Mo"_qs;
        QTest::newRow("fr kilobytes") << "fr" << qint64(1536) << u"2\u00A0Ko"_qs;
        QTest::newRow("fr bytes") << "fr" << qint64(0) << u"0\u00A0o"_qs;
        QTest::newRow("tr") << "tr" << qint64(1'048'576) << "1,0 MB";
        QTest::newRow("fa megabytes") << "fa" << qint64(104'857'600) << u"۱۰۰٫۰ MB"_qs;
        QTest::newRow("fa a fraction") << "fa" << qint64(1'572'864) << u"۱٫۵ MB"_qs;
        QTest::newRow("fa kilobytes") << "fa" << qint64(1536) << u"۲ KB"_qs;
    }
    void shownSizesFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        localizationProvider().init();
        localizationProvider().setLanguage(language);
        QCOMPARE(AttachmentService::shownSize(bytes), text);
        // The language is set through a shared provider, so the test leaves fa behind instead of
        // the language of its row.
        localizationProvider().setLanguage(QStringLiteral("fa"));
    }

    void usageReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("limit");  // -1: none
        QTest::addColumn<qint64>("maxFile");
        QTest::addColumn<double>("ratio");
        // The unlimited flag beats a limit sent beside it, so the 500 is dropped and the ratio is
        // 0. As in the other rows without max_file_bytes, the file limit falls back to 10485760.
        QTest::newRow("unlimited wins over a limit")
            << R"({"used":10,"unlimited":true,"limit":500})" << qint64(10) << qint64(-1)
            << qint64(10'485'760) << 0.0;
        // 600 / 500 would be 1.2, but the ratio is capped at 1.0. The used figure itself is not
        // capped.
        QTest::newRow("over the limit") << R"({"used":600,"limit":500,"max_file_bytes":2048})"
                                        << qint64(600) << qint64(500) << qint64(2048) << 1.0;
        // Fractions are cut off, not rounded: 250.9 becomes 250 and 500.2 becomes 500, which makes
        // the ratio exactly 0.5.
        QTest::newRow("half, truncated") << R"({"used":250.9,"limit":500.2})" << qint64(250)
                                         << qint64(500) << qint64(10'485'760) << 0.5;
        QTest::newRow("no limit member")
            << R"({"used":5})" << qint64(5) << qint64(-1) << qint64(10'485'760) << 0.0;
        QTest::newRow("empty") << "{}" << qint64(0) << qint64(-1) << qint64(10'485'760) << 0.0;
        // A limit of zero stays a limit and is not read as "none". The ratio is then 0.0 instead
        // of a division by zero.
        QTest::newRow("zero limit")
            << R"({"used":5,"limit":0})" << qint64(5) << qint64(0) << qint64(10'485'760) << 0.0;
    }
    void usageReplies() {
        QFETCH(QString, reply);
        QFETCH(qint64, used);
        QFETCH(qint64, limit);
        QFETCH(qint64, maxFile);
        QFETCH(double, ratio);
        env->fake().enqueueJson(200, Json::parse(reply.toStdString()));
        const StorageInfo info = waitForTask(service().usage());
        QCOMPARE(info.used, used);
        QCOMPARE(info.limit, limit < 0 ? std::nullopt : std::optional<qint64>(limit));
        QCOMPARE(info.maxFileBytes, maxFile);
        QCOMPARE(info.ratio(), ratio);
    }

    // A number sent as text is not converted: "12" raises RecordTypeError instead of counting as
    // 12.
    void usageWithATextNumberFails() {
        env->fake().enqueueJson(200, Json{{"used", "12"}});
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, waitForTask(service().usage()));
    }

    // The second reply is queued from the start, so a value of 1 after the clock has moved shows
    // that the cached copy answered. forceNextUsage() makes the next read go out although that
    // copy is still within its lifetime.
    void usageIsCachedUntilForced() {
        env->fake().enqueueJson(200, Json{{"used", 1}});
        env->fake().enqueueJson(200, Json{{"used", 2}});
        QCOMPARE(waitForTask(service().usage()).used, 1);
        env->advance(599'000);
        QCOMPARE(waitForTask(service().usage()).used, 1);
        QCOMPARE(env->fake().requests.size(), 1);
        service().forceNextUsage();
        QCOMPARE(waitForTask(service().usage()).used, 2);
        QCOMPARE(env->fake().requests.size(), 2);
    }

    // With nothing cached to fall back on, the transport failure reaches the caller as network.
    void usageFailsAsNetworkWithoutACopy() {
        env->fake().enqueue(HttpResponse::failure("refused"));
        QCOMPARE(errorOf([&] { waitForTask(service().usage()); }), AttachmentError::network);
    }

    void storageUsageHandleReadsWhenMade() {
        env->fake().enqueueJson(200, Json{{"used", 1'048'576}, {"limit", 4'194'304}});
        StorageUsage usage;
        // Making the handle is enough to start the read; nothing else is called. The reply arrives
        // through the event loop, so the test has to poll. 1048576 of 4194304 gives the 0.25
        // below.
        QTRY_VERIFY(!usage.loading());
        QVERIFY(!usage.failed());
        QCOMPARE(usage.ratio(), 0.25);
        // The text follows the current language, which this test does not set, so both forms are
        // accepted.
        QCOMPARE(usage.limitText(), Formats::isFa() ? u"۴٫۰ MB"_qs : u"4.0 MB"_qs);
    }

    void aStorageFigureOnScreenFollowsAnUploadAndADeletion() {
        // The server's figure moves with each upload and deletion.
        auto stored = std::make_shared<int>(0);
        // The lambda shares ownership of the counter, so it stays valid for as long as the
        // transport keeps the handler. A GET reports the figure, a DELETE takes 5 off, and another
        // method counts as an upload and adds 5, the length of "hello".
        env->fake().setHandler([stored](const HttpRequest& request) {
            int& used = *stored;
            if (request.method == "GET")
                return HttpResponse::reply(200,
                                           QByteArray::fromStdString(Json{{"used", used}}.dump()));
            if (request.method == "DELETE") {
                used -= 5;
                return HttpResponse::reply(200, "{}");
            }
            used += 5;
            return HttpResponse::reply(
                201,
                R"({"attachment":{"uuid":"00000000-0000-4000-8000-000000000042","name":"notes.txt","mime":"text/plain","size":5}})");
        });
        StorageUsage usage;
        QTRY_VERIFY(usage.info().has_value());
        QCOMPARE(usage.info()->used, 0);

        const auto uploaded = waitForTask(service().pickAndUpload(picking("hello"), uuidOf(7), {}));
        QVERIFY(uploaded);
        // The test never asks the handle to reload, so the upload itself has to trigger the new
        // read. That read finishes later, hence the polling. The figure goes 0, 5, 0.
        QTRY_COMPARE(usage.info()->used, 5);

        waitForTask(service().remove(*uploaded));
        QTRY_COMPARE(usage.info()->used, 0);
        QVERIFY(!usage.loading());
    }

    // The bound is inclusive: 2097152 bytes are kept and one byte more is not. The refused file
    // adds nothing to cachedBytes().
    void cacheKeepsFilesUpToTwoMebibytes() {
        service().remember(uuidOf(1), QByteArray(2'097'152, 'a'));
        service().remember(uuidOf(2), QByteArray(2'097'153, 'b'));
        QVERIFY(service().isCached(uuidOf(1)));
        QVERIFY(!service().isCached(uuidOf(2)));
        QCOMPARE(service().cachedBytes(), 2'097'152);
    }

    void cacheEvictsTheEarliestStored() {
        const QByteArray two(2'097'152, 'x');
        for (int n = 1; n <= 8; ++n) service().remember(uuidOf(n), two);  // exactly 16 MiB
        QCOMPARE(service().cachedBytes(), 16'777'216);
        // Storing file 1 again moves it to the end, so the order is now 2 to 8, then 1. If its old
        // size were not taken off first, the total would read 18 MiB.
        service().remember(uuidOf(1), two);  // re-stored: now the newest, counted once
        QCOMPARE(service().cachedBytes(), 16'777'216);
        // The cache is exactly full, so even 10 bytes push out the oldest entry, file 2. One
        // eviction is enough, which leaves 3 to 8, 1, 9 and 14680074 bytes.
        service().remember(uuidOf(9), QByteArray(10, 'y'));
        QVERIFY(!service().isCached(uuidOf(2)));
        QCOMPARE(service().cacheOrder().first(), uuidOf(3));
        QCOMPARE(service().cacheOrder().last(), uuidOf(9));
        QCOMPARE(service().cachedBytes(), 16'777'216 - 2'097'152 + 10);
    }

    // bytes() looks in memory before it asks the server, so remembered bytes are returned with no
    // request made.
    void cachedBytesNeedNoRequest() {
        service().remember(uuidOf(1), "hello");
        QCOMPARE(waitForTask(service().bytes(attachment(1))), QByteArray("hello"));
        QVERIFY(env->fake().requests.isEmpty());
    }

    // The uuid becomes part of the request path, so text that could change the path or add a query
    // must be stopped before a request is built.
    void aMalformedUuidIsRefusedWithoutARequest_data() {
        QTest::addColumn<QString>("uuid");
        QTest::newRow("traversal") << "../../me";
        QTest::newRow("query") << "00000000-0000-4000-8000-000000000001?x=1";
        QTest::newRow("empty") << "";
    }
    void aMalformedUuidIsRefusedWithoutARequest() {
        QFETCH(QString, uuid);
        TaskAttachment bad = attachment(1);
        bad.uuid = uuid;
        QCOMPARE(errorOf([&] { waitForTask(service().bytes(bad)); }), AttachmentError::network);
        // For the same bad uuid bytes() throws, while remove() returns quietly. Neither sends
        // anything.
        waitForTask(service().remove(bad));
        QVERIFY(env->fake().requests.isEmpty());
    }

    void atMostTwoDownloadsRunAndAFailureHandsItsSlotOn() {
        auto& fake = env->fake();
        // Holding the transport keeps requests open, so the number running at once can be counted.
        // The queued 500 answers the first request. The handler answers the others with the last
        // path segment, their uuid, so a result shows which download it belongs to.
        fake.hold();
        fake.enqueue(HttpResponse::reply(500, "oops"));
        fake.setHandler([](const HttpRequest& r) {
            return HttpResponse::reply(200, r.url.path().section('/', -1).toLatin1());
        });
        auto first = service().bytes(attachment(1));
        auto second = service().bytes(attachment(2));
        auto third = service().bytes(attachment(3));
        // Two requests wait in the transport and the third download has not sent its own, because
        // both slots are taken.
        QTRY_COMPARE(fake.waiting(), 2);
        QCOMPARE(service().activeDownloads(), 2);
        QCOMPARE(fake.requests.size(), 2);

        fake.releaseOne();  // the first download fails
        // A failed download is reported as network even for a 500, which errorFor() maps to
        // serverUnavailable. The slot must be given back on failure as well, or the third download
        // would never start.
        QCOMPARE(errorOf([&] { waitForTask(std::move(first)); }), AttachmentError::network);
        QTRY_COMPARE(fake.requests.size(), 3);
        QCOMPARE(service().activeDownloads(), 2);
        QVERIFY(fake.requests[2].url.path().endsWith(uuidOf(3)));

        fake.release();
        QCOMPARE(waitForTask(std::move(second)), uuidOf(2).toLatin1());
        QCOMPARE(waitForTask(std::move(third)), uuidOf(3).toLatin1());
        // Both slots are free again at the end. The failed file is not cached, so asking for it
        // again would need another request.
        QCOMPARE(service().activeDownloads(), 0);
        QVERIFY(service().isCached(uuidOf(3)));
        QVERIFY(!service().isCached(uuidOf(1)));
    }

    void deleteSwallowsServerErrorsAndKeepsTheUsageCache() {
        service().remember(uuidOf(1), "x");
        ApiCache::write(QStringLiteral("attachments"), Json{{"used", 1}});
        env->fake().enqueueJson(500, Json{{"message", "boom"}});
        waitForTask(service().remove(attachment(1)));
        // The bytes in memory go even though the server refused. The usage reply stays, since a
        // failed deletion gives no reason to think the figure changed.
        QVERIFY(!service().isCached(uuidOf(1)));
        QVERIFY(ApiCache::readAny(QStringLiteral("attachments")));

        env->fake().enqueueJson(200, Json::object());
        waitForTask(service().remove(attachment(1)));
        // This time the server accepted, so the stored usage is out of date and is dropped. The
        // file was no longer cached here, and the request was sent all the same.
        QVERIFY(!ApiCache::readAny(QStringLiteral("attachments")));
        QCOMPARE(env->fake().requests.last().method, QByteArray("DELETE"));
    }

    void uploadSendsTheFormAndRemembersTheBytes() {
        env->fake().setHandler([](const HttpRequest&) {
            return HttpResponse::reply(
                201,
                R"({"attachment":{"uuid":"00000000-0000-4000-8000-000000000042","name":"notes.txt","mime":"text/plain","size":5}})");
        });
        ApiCache::write(QStringLiteral("attachments"), Json{{"used", 1}});
        bool uploading = false;
        const auto uploaded = waitForTask(
            service().pickAndUpload(picking("hello"), uuidOf(7), [&] { uploading = true; }));
        QVERIFY(uploading);
        QVERIFY(uploaded);
        // Two uuids are in play: 7 is the one passed in and sent within the form, 42 is the one
        // the server gives the new attachment. The bytes are cached under 42, so a later bytes()
        // call for the returned attachment finds them.
        QCOMPARE(uploaded->uuid, uuidOf(42));
        QVERIFY(service().isCached(uuidOf(42)));
        // A successful upload changes the figure, so the stored usage reply must be gone.
        QVERIFY(!ApiCache::readAny(QStringLiteral("attachments")));
        const HttpRequest& sent = env->fake().requests.last();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(sent.body.contains(uuidOf(7).toLatin1()));
        QVERIFY(sent.body.contains("filename=\"notes.txt\""));
    }

    // A 201 alone is not enough: the reply must hold an attachment with a well-formed uuid.
    // Otherwise the call throws and caches nothing, since there is no valid uuid to store the
    // bytes under.
    void uploadReplyWithoutAnAttachmentPassesThrough_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no attachment") << QByteArray(R"({"ok":true})");
        QTest::newRow("bad uuid") << QByteArray(R"({"attachment":{"uuid":"../x","name":"n"}})");
    }
    void uploadReplyWithoutAnAttachmentPassesThrough() {
        QFETCH(QByteArray, reply);
        env->fake().enqueue(HttpResponse::reply(201, reply));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitForTask(service().pickAndUpload(picking("x"), uuidOf(7), {})));
        QVERIFY(service().cacheOrder().isEmpty());
    }

    void pickerFailuresArePickFailed() {
        AttachmentService::Pick broken = []() -> QCoro::Task<std::optional<AttachmentFile>> {
            AttachmentFile file;
            file.name = QStringLiteral("gone.txt");
            file.size = []() -> QCoro::Task<qint64> { co_return 3; };
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // The exception then travels through the task, not out of the call that creates it.
            file.read = []() -> QCoro::Task<QByteArray> {
                throw std::runtime_error("unreadable");
                co_return {};
            };
            co_return file;
        };
        QCOMPARE(errorOf([&] { waitForTask(service().pickAndUpload(broken, uuidOf(7), {})); }),
                 AttachmentError::pickFailed);
        QVERIFY(env->fake().requests.isEmpty());
    }

    void aHugeFileOnDiskIsRefusedWithoutReadingIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8 GiB is far over the upload limit, yet takes almost no disk space where the file system
        // supports sparse files.
        QVERIFY(file.resize(qint64(8) * 1024 * 1024 * 1024));  // sparse: 8 GiB, no data
        file.close();
        AttachmentFile picked = AttachmentFile::fromPath(path);
        bool readCalled = false;
        auto read = picked.read;
        // Wraps the real read to record whether it was called. The wrapper is a plain function
        // that passes on the inner task, so the flag is set at the call itself, before anything is
        // awaited.
        picked.read = [&readCalled, read]() -> QCoro::Task<QByteArray> {
            readCalled = true;
            return read();
        };
        bool uploading = false;
        AttachmentService::Pick pick = [picked]() -> QCoro::Task<std::optional<AttachmentFile>> {
            co_return picked;
        };
        QCOMPARE(
            errorOf([&] {
                waitForTask(service().pickAndUpload(pick, uuidOf(7), [&] { uploading = true; }));
            }),
            AttachmentError::tooLarge);
        QVERIFY(!readCalled);
        // The size is checked before the callback runs, so a caller that shows progress from it
        // shows none for a refused file.
        QVERIFY(!uploading);
        QVERIFY(env->fake().requests.isEmpty());
    }

    void aFileOnDiskIsReadOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("first");
        file.close();
        AttachmentFile picked = AttachmentFile::fromPath(path);
        QCOMPARE(picked.name, QStringLiteral("a.txt"));
        QCOMPARE(waitForTask(picked.size()), 5);
        QCOMPARE(waitForTask(picked.read()), QByteArray("first"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("second");
        file.close();
        // Opening with WriteOnly emptied the file and "second" replaced its contents, yet the
        // picked file still returns what it read first. Size and bytes therefore stay in step if
        // the file changes after picking.
        QCOMPARE(waitForTask(picked.read()), QByteArray("first"));
    }

    void thePickerOffersFilesAlone() {
        QCOMPARE(attachmentSources(), QList<AttachmentSource>{AttachmentSource::files});
        QCOMPARE(attachmentSourceText(AttachmentSource::camera),
                 QStringLiteral("AttachmentSource.camera"));

        // A panel answering nullopt acts as a cancelled one. pickAttachment() passes that on as an
        // empty result, not as an error.
        OpenPanel::setInstance(std::make_unique<ScriptedOpenPanel>(std::nullopt));
        QVERIFY(!waitForTask(pickAttachment(nullptr)));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(2));
        file.close();
        auto scripted = std::make_unique<ScriptedOpenPanel>(path);
        // The raw pointer is taken before ownership moves to OpenPanel, so the test can still read
        // kindsAsked. It is valid until the instance is replaced or cleared.
        ScriptedOpenPanel *panel = scripted.get();
        OpenPanel::setInstance(std::move(scripted));
        const auto picked = waitForTask(pickAttachment(nullptr, /*imagesOnly*/ true));
        QVERIFY(picked);
        // The app's own panel shows pictures first.
        QCOMPARE(panel->kindsAsked.size(), 1);
        // imagesOnly orders the choices and does not restrict them: more than one kind is offered,
        // with the one containing png first.
        QVERIFY(panel->kindsAsked.first().size() > 1);
        QVERIFY(panel->kindsAsked.first().first().suffixes.contains(QStringLiteral("png")));
        QCOMPARE(picked->name, QStringLiteral("logo.png"));
        QCOMPARE(waitForTask(picked->read()), pngBytes(2));
    }

    // Both slashes and backslashes separate folders on every platform, and the last part is kept.
    // Where nothing usable remains, as for ".." or "dir/", the name becomes "attachment". Control
    // characters are removed, not replaced, so a, newline, b, \x01 and .txt give "ab.txt".
    void suggestedNamesAreBareFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        QTest::newRow("unix path") << "../../.bashrc"
                                   << ".bashrc";
        QTest::newRow("windows path") << "C:\\Users\\x\\evil.lnk"
                                      << "evil.lnk";
        QTest::newRow("dot dot") << ".."
                                 << "attachment";
        QTest::newRow("trailing slash") << "dir/"
                                        << "attachment";
        QTest::newRow("control chars") << QString("a\nb\x01.txt") << "ab.txt";
    }
    void suggestedNamesAreBareFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, suggested);
        QCOMPARE(AttachmentService::safeFileName(name), suggested);
    }

    void saveToDeviceWritesWhereTheUserChose() {
        FakeSavePanel *panel = FakeSavePanel::install();
        // With the bytes already in memory, saving needs no download. The folders in the
        // attachment's name must not reach the panel, which is offered just x.txt.
        service().remember(uuidOf(1), "bytes");
        QVERIFY(waitForTask(service().saveToDevice(attachment(1, QStringLiteral("../up/x.txt")))));
        QCOMPARE(panel->suggestedNames, QStringList{QStringLiteral("x.txt")});
        QCOMPARE(panel->mimeTypes, QStringList{QStringLiteral("text/plain")});
        QFile saved(panel->lastPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("bytes"));

        panel->answer = FakeSavePanel::Answer::Cancel;
        // Cancelling returns false, whereas a failure to save throws pickFailed, so callers can
        // stay silent about the first and report the second.
        QVERIFY(!waitForTask(service().saveToDevice(attachment(1))));
        panel->answer = FakeSavePanel::Answer::Fail;
        QCOMPARE(errorOf([&] { waitForTask(service().saveToDevice(attachment(1))); }),
                 AttachmentError::pickFailed);
    }

    void imagesDecodeWithinABound() {
        QCOMPARE(AttachmentService::decodeImage(pngBytes(QSize(40, 30))).size(), QSize(40, 30));
        QVERIFY(AttachmentService::decodeImage("not a picture").isNull());
        // A valid PNG header that claims 60000 × 60000 pixels (about 14 GB decoded).
        QByteArray bomb = pngBytes(1);
        // The chunk's data starts right after its type: width at offset 0, height at 4, 13 bytes
        // in all, then the checksum.
        const int ihdr = bomb.indexOf("IHDR") + 4;
        const auto put32 = [&](int at, quint32 v) {
            // PNG numbers are big-endian, so 60000, or 0xEA60, is written as 00 00 EA 60.
            for (int i = 0; i < 4; ++i) bomb[at + i] = char((v >> (24 - 8 * i)) & 0xff);
        };
        put32(ihdr, 60000);
        put32(ihdr + 4, 60000);
        // The checksum covers the 4 type bytes and the 13 data bytes, hence 17 from ihdr - 4. Left
        // stale, it could get the picture rejected as corrupt, and the size bound would go
        // untested.
        put32(ihdr + 13, crc32(bomb.mid(ihdr - 4, 17)));
        QVERIFY(AttachmentService::decodeImage(bomb).isNull());
    }
};

KORVALT_TEST_GUILESS_MAIN(TestAttachmentService)

}  // namespace tst_attachment_service
#include "tst_attachment_service.moc"
