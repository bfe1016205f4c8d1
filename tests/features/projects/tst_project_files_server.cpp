/*
 * Checks that removing a file through ProjectFilesModel updates both the task that holds it and
 * the server's copy. Each test builds a client environment, saves a task with its attachments,
 * points a model at the task's project and waits for removeTask to finish. The first test runs
 * against a started TestServer over the network, while the other two use a fake transport whose
 * recorded requests show what was sent. The results are then read back from the tasks repository,
 * the usage figure or that request list.
 */
#include "core/attachments/attachment_service.h"
#include "core/db/local_store.h"
#include "core/platform/http_transport.h"
#include "core/repos/repos.h"
#include "features/projects/project_tabs.h"
#include "support/attachment_helpers.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QtTest>

namespace tst_project_files_server {

// Removing a file from the project's file section, against the real server
// and against one that fails.
class TestProjectFilesServer : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TestServer> server;
    std::unique_ptr<ClientEnv> env;

    // Saves the task under uuidOf(50) in project uuidOf(1). The tests repeat both values when they
    // open the model and call removeTask, so a change here must be made there too.
    TaskItem taskWith(const QList<TaskAttachment>& files) {
        TaskItem t;
        t.uuid = uuidOf(50);
        t.title = QStringLiteral("Logo");
        t.projectUuid = uuidOf(1);
        t.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        t.attachments = files;
        tasksRepoProvider().save(t);
        return t;
    }

  private slots:
    void cleanup() {
        // The client goes before the server it may still be connected to, and the variable is
        // cleared so the next test does not inherit this server's address.
        env.reset();
        server.reset();
        qunsetenv("KORVALT_API_URL");
    }

    void aRemovedFileLeavesTheTaskAndTheServer() {
        server = std::make_unique<TestServer>();
        QVERIFY(server->isRunning());
        qputenv("KORVALT_API_URL", server->baseUrl().toUtf8());
        env = std::make_unique<ClientEnv>(std::make_shared<NetworkHttpTransport>());
        const QString token = server->createUser(QStringLiteral("ann@example.com"));
        QVERIFY(!token.isEmpty());
        LocalStore::setSetting(QStringLiteral("token"), token);
        auto& service = attachmentServiceProvider();
        const auto kept =
            waitForTask(service.pickAndUpload(picking("keep", "a.txt"), uuidOf(50), {}));
        const auto gone =
            waitForTask(service.pickAndUpload(picking("drop!", "b.txt"), uuidOf(50), {}));
        QVERIFY(kept && gone);
        taskWith({*kept, *gone});
        ProjectFilesModel files;
        files.setProjectUuid(uuidOf(1));
        QCOMPARE(files.count(), 2);

        waitForTask(files.removeTask(uuidOf(50), gone->uuid));

        QCOMPARE(files.count(), 1);
        QCOMPARE(tasksRepoProvider().byUuid(uuidOf(50))->attachments, QList<TaskAttachment>{*kept});
        service.forceNextUsage();
        // The kept file holds "keep", 4 bytes, and the removed one "drop!", 5 bytes. A total of 4
        // instead of 9 shows that the server let go of the right file.
        QCOMPARE(waitForTask(service.usage()).used, qint64(4));
    }

    void aServerFailureStillUpdatesTheTask() {
        env = std::make_unique<ClientEnv>();
        env->givenSignedIn();
        // Only DELETE gets a 500, so a failure in the test can come from nothing but the removal
        // request.
        env->fake().setHandler([](const HttpRequest& r) {
            return r.method == "DELETE" ? HttpResponse::reply(500, "{}")
                                        : HttpResponse::reply(200, "{}");
        });
        TaskAttachment a;
        a.uuid = uuidOf(70);
        a.name = QStringLiteral("a.pdf");
        a.size = 10;
        taskWith({a});
        ProjectFilesModel files;
        files.setProjectUuid(uuidOf(1));

        waitForTask(files.removeTask(uuidOf(50), a.uuid));

        QVERIFY(tasksRepoProvider().byUuid(uuidOf(50))->attachments.isEmpty());
        int deletes = 0;
        // The comparison adds 1 for each DELETE. A total of exactly 1 shows that the request was
        // sent and not repeated after the 500.
        for (const HttpRequest& r : env->fake().requests) deletes += r.method == "DELETE";
        QCOMPARE(deletes, 1);
    }

    void aFileOfAGoneTaskStaysOnTheServer() {
        env = std::make_unique<ClientEnv>();
        env->givenSignedIn();
        TaskAttachment a;
        a.uuid = uuidOf(70);
        taskWith({a});
        ProjectFilesModel files;
        files.setProjectUuid(uuidOf(1));
        // The task goes after the model has been pointed at its project, so removeTask is called
        // with the uuid of a task that the repository no longer offers.
        tasksRepoProvider().remove(uuidOf(50));

        waitForTask(files.removeTask(uuidOf(50), a.uuid));

        QVERIFY(env->fake().requests.isEmpty());
    }
};

KORVALT_TEST_MAIN(TestProjectFilesServer)

}  // namespace tst_project_files_server
#include "tst_project_files_server.moc"
