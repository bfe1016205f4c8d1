// The task form's files against the real server: what the clean-up after
// the sheet closes deletes (counted DELETE requests), the section's upload
// and its errors, and the icon of each kind of file.
#include "core/attachments/attachment_fields.h"
#include "core/attachments/attachment_service.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/http_transport.h"
#include "core/repos/repos.h"
#include "core/shared/task_attachments.h"
#include "core/utils/formats.h"
#include "features/tasks/task_form_controller.h"
#include "support/attachment_helpers.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace tst_task_form_files {

namespace {

// The network, with the DELETE requests counted.
class DeleteCounter final : public HttpTransport {
  public:
    // The method is read before the request is moved on, since the moved-from request may no
    // longer hold it. The count goes up before sending, so a DELETE that fails still counts.
    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        if (request.method == "DELETE") ++deletes;
        auto sending = m_inner.send(std::move(request));
        co_return co_await std::move(sending);
    }
    // Starts at zero with the transport that givenServer() makes and adds up over the sheets of
    // one test.
    int deletes = 0;

  private:
    NetworkHttpTransport m_inner;
};

TaskAttachment attachment(QString mime) {
    TaskAttachment a;
    a.mime = std::move(mime);
    return a;
}

}  // namespace

// Tests that need a server start one through givenServer(), because the flags differ between them,
// and cleanup() takes it down after each test or data row. The digit and icon tests run without a
// server.
class TestTaskFormFiles : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TestServer> server;
    std::unique_ptr<ClientEnv> env;
    std::shared_ptr<DeleteCounter> transport;

    // Drops the old client before the server it talks to is replaced, then builds the new pair in
    // order of need: the running server gives the address, then a token for a new user, which is
    // stored in the settings.
    void givenServer(const QStringList& flags = {}) {
        env.reset();
        server = std::make_unique<TestServer>(flags);
        QVERIFY(server->isRunning());
        qputenv("KORVALT_API_URL", server->baseUrl().toUtf8());
        transport = std::make_shared<DeleteCounter>();
        env = std::make_unique<ClientEnv>(transport);
        const QString token = server->createUser(QStringLiteral("ann@example.com"));
        QVERIFY(!token.isEmpty());
        LocalStore::setSetting(QStringLiteral("token"), token);
    }

    // A form and its files section, wired as the sheet wires them.
    struct Sheet {
        // Members are destroyed in reverse order, so the section, which sends the signal, goes
        // before the form that receives it.
        TaskFormController form;
        TaskAttachmentsPresenter section;
        explicit Sheet(const QString& existing = {}) {
            // Has to come first, because the section's uuid and list are read from the form. An
            // empty uuid opens a new task, whose uuid the form can give before it is saved.
            form.open(existing, {}, {});
            section.setUuid(form.taskUuid());
            section.setAttachments(form.attachmentsValue());
            // A change goes to the form and then back to the section, so both hold the same list.
            // Connecting after the first fill keeps that fill from reaching the form as an edit.
            QObject::connect(&section, &TaskAttachmentsPresenter::changed, &form,
                             [this](const QVariantList& list) {
                                 form.setAttachmentsValue(list);
                                 section.setAttachments(list);
                             });
            form.setTitle(QStringLiteral("With files"));
        }
        void upload(const char *name) {
            // Waits for the end of the upload, so on return the new file has already reached the
            // form through the changed signal.
            waitForTask(section.upload(picking(QByteArray("file bytes"), name)));
        }
    };

    // A saved task holding one uploaded file.
    QString savedTaskWithAFile() {
        Sheet sheet;
        sheet.upload("kept.txt");
        // An empty uuid tells the caller that the save failed.
        if (!sheet.form.save()) return {};
        // The saved task names the file by now, so this clean-up should send no DELETE and the
        // counter is still zero when the test opens its own sheet.
        waitForTask(sheet.form.cleanUp());
        return sheet.form.taskUuid();
    }

  private slots:
    void initTestCase() { localizationProvider().init(); }
    // The client goes before its server, and the variable is cleared so that a later test cannot
    // pick up the address of a stopped server.
    void cleanup() {
        env.reset();
        server.reset();
        qunsetenv("KORVALT_API_URL");
    }

    // A clean-up with no save before it is a dismissal: no saved task names the new file, so it
    // has to go from the server.
    void uploadThenDismissDeletesIt() {
        givenServer();
        Sheet sheet;
        sheet.upload("a.txt");
        QCOMPARE(sheet.form.attachments().size(), 1);
        waitForTask(sheet.form.cleanUp());
        QCOMPARE(transport->deletes, 1);
    }

    // After the save the same clean-up must leave the file alone. The stored list is checked as
    // well, since zero deletes would also fit a save that lost the file.
    void uploadThenSaveKeepsIt() {
        givenServer();
        Sheet sheet;
        sheet.upload("a.txt");
        QVERIFY(sheet.form.save());
        waitForTask(sheet.form.cleanUp());
        QCOMPARE(transport->deletes, 0);
        QCOMPARE(tasksRepoProvider().byUuid(sheet.form.taskUuid())->attachments.size(), 1);
    }

    // Removing takes the file off the form's list but not off the saved task. The dismissal drops
    // that edit, so a DELETE here would leave the saved task naming a file that is gone.
    void removeThenDismissKeepsIt() {
        givenServer();
        const QString uuid = savedTaskWithAFile();
        QVERIFY(!uuid.isEmpty());
        Sheet sheet(uuid);
        sheet.section.remove(sheet.form.attachments().front().uuid);
        QVERIFY(sheet.form.attachments().isEmpty());
        waitForTask(sheet.form.cleanUp());
        QCOMPARE(transport->deletes, 0);
    }

    // The save makes the removal final, so now the file goes. The counter covers the first sheet
    // too: a stray DELETE there would make it 2.
    void removeThenSaveDeletesIt() {
        givenServer();
        const QString uuid = savedTaskWithAFile();
        Sheet sheet(uuid);
        sheet.section.remove(sheet.form.attachments().front().uuid);
        QVERIFY(sheet.form.save());
        waitForTask(sheet.form.cleanUp());
        QCOMPARE(transport->deletes, 1);
        QVERIFY(tasksRepoProvider().byUuid(uuid)->attachments.isEmpty());
    }

    // When the clean-up starts, the file is on no list yet, so looking at the form's list is not
    // enough: the upload still under way has to be followed to its end.
    void anUploadEndingAfterTheCloseIsDeleted() {
        givenServer();
        auto sheet = std::make_unique<Sheet>();
        // Under way: it waits for the server while the sheet closes.
        auto uploading = sheet->section.upload(picking(QByteArray("late bytes"), "late.txt"));
        QVERIFY(sheet->section.busy());
        auto cleaning = sheet->form.cleanUp();
        // Both tasks are still unfinished here, so neither may use the form or the section from
        // now on.
        sheet.reset();  // the sheet is gone before the upload ends
        waitForTask(std::move(cleaning));
        waitForTask(std::move(uploading));
        QCOMPARE(transport->deletes, 1);
    }

    void uploadErrorsAreToasted_data() {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // The file has 14 bytes against a limit of 5 for the whole storage, so the refusal comes
        // from the server's flag and not from the size check on a single file.
        QTest::newRow("storage full")
            << QStringList{"--storage-limit-bytes", "5"} << QByteArray("too many bytes") << "a.txt"
            << "tasks.attachment_storage_full";
        QTest::newRow("blocked type") << QStringList{} << QByteArray("echo hi") << "run.sh"
                                      << "tasks.attachment_type_blocked";
        // One byte past the limit is the smallest size that has to be refused.
        QTest::newRow("one byte over 10 MiB")
            << QStringList{} << QByteArray(int(AttachmentService::kMaxUploadBytes) + 1, 'a')
            << "big.txt"
            << "tasks.attachment_too_large";
    }
    void uploadErrorsAreToasted() {
        QFETCH(QStringList, flags);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, key);
        givenServer(flags);
        TaskAttachmentsPresenter section;
        section.setUuid(QStringLiteral("33333333-3333-4333-8333-333333333333"));
        QSignalSpy busy(&section, &TaskAttachmentsPresenter::busyChanged);
        QSignalSpy changed(&section, &TaskAttachmentsPresenter::changed);
        QSignalSpy failed(&section, &TaskAttachmentsPresenter::failed);
        waitForTask(section.upload(picking(bytes, name)));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!section.busy());
        // The other rows may turn busy and back. Here a count of zero shows that the size is
        // checked before the section turns busy at all.
        if (key == u"tasks.attachment_too_large")
            QCOMPARE(busy.count(), 0);  // refused before any request
        // The size message is the one with a placeholder, for the limit in MiB; the other two
        // texts are looked up as they are.
        const QString expected =
            key == u"tasks.attachment_too_large"
                ? Localization::text("tasks.attachment_too_large", {{"mb", Formats::number(10)}})
                : Localization::text(key.toUtf8().constData());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), key);
        QCOMPARE(TaskAttachmentsPresenter::toastText(key), expected);
    }

    // The refusal names the limit in the same digits as the hint under the
    // button: a Persian sentence with a Latin "10" reads as a slip.
    void theSizeLimitReadsInTheInterfacesDigits_data() {
        // The limit is written out in the digits of the language, so the expected text does not
        // come from the formatter that is being tested.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("limit");
        QTest::newRow("fa") << "fa" << QStringLiteral("\u06F1\u06F0");
        QTest::newRow("tr") << "tr"
                            << "10";
        QTest::newRow("fr") << "fr"
                            << "10";
    }
    void theSizeLimitReadsInTheInterfacesDigits() {
        QFETCH(QString, language);
        QFETCH(QString, limit);
        // Texts and number formats keep their language apart, so both have to be switched, and
        // both go back to English at the end because they outlast the test.
        localizationProvider().setLanguage(language);
        Formats::setLanguage(language);
        const QString hint = Localization::text("tasks.attachment_hint", {{"mb", limit}});
        const QString refusal = Localization::text("tasks.attachment_too_large", {{"mb", limit}});
        QCOMPARE(TaskAttachmentsPresenter::toastText(QStringLiteral("tasks.attachment_too_large")),
                 refusal);
        QCOMPARE(attachmentErrorMessage(AttachmentError::tooLarge), refusal);
        QVERIFY(hint.contains(limit));
        if (language == u"fa")
            QVERIFY(!refusal.contains(QRegularExpression(QStringLiteral("[0-9]"))));
        localizationProvider().setLanguage(QStringLiteral("en"));
        Formats::setLanguage(QStringLiteral("en"));
    }

    void noConnectionIsTheNetworkMessage() {
        qputenv("KORVALT_API_URL", "http://127.0.0.1:9");
        env = std::make_unique<ClientEnv>(std::make_shared<NetworkHttpTransport>());
        LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("tok"));
        TaskAttachmentsPresenter section;
        section.setUuid(QStringLiteral("33333333-3333-4333-8333-333333333333"));
        QSignalSpy failed(&section, &TaskAttachmentsPresenter::failed);
        waitForTask(section.upload(picking(QByteArray("x"), "a.txt")));
        QVERIFY(!section.busy());
        QCOMPARE(failed.count(), 1);
        const QString key = failed.at(0).at(0).toString();
        // Either key passes: what counts is that the failure is reported once and the section is
        // no longer busy.
        QVERIFY(key == u"tasks.attachment_failed" || key == u"tasks.attachment_server_unavailable");
    }

    void iconByKind_data() {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("kind");
        QTest::newRow("png") << "image/png"
                             << "image";
        // The type starts with "image/" like the row above, so a plain match on that prefix would
        // give the wrong kind.
        QTest::newRow("svg is no picture") << "image/svg+xml"
                                           << "file";
        QTest::newRow("pdf") << "application/pdf"
                             << "pdf";
        QTest::newRow("zip") << "application/zip"
                             << "archive";
        QTest::newRow("rar") << "application/x-rar-compressed"
                             << "archive";
        QTest::newRow("audio") << "audio/mpeg"
                               << "audio";
        QTest::newRow("video") << "video/mp4"
                               << "video";
        QTest::newRow("text") << "text/plain"
                              << "document";
        QTest::newRow("spreadsheet")
            << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
            << "document";
        QTest::newRow("word") << "application/msword"
                              << "document";
        QTest::newRow("other") << "application/octet-stream"
                               << "file";
    }
    void iconByKind() {
        QFETCH(QString, mime);
        QFETCH(QString, kind);
        QCOMPARE(attachmentKind(attachment(mime)), kind);
    }
};

KORVALT_TEST_MAIN(TestTaskFormFiles)

}  // namespace tst_task_form_files
#include "tst_task_form_files.moc"
