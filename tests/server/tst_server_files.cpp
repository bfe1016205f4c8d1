// Attachments, support tickets, update metadata and the admin commands of
// the real server.
#include "support/test_main.h"
#include "support/test_server.h"

#include <QTest>

namespace tst_server_files {

namespace {

// Drives a running server over HTTP and through its admin commands, then checks what it stores,
// refuses and reports about attachments, tickets, update metadata and the move from SQLite to
// PostgreSQL. Small helpers build the multipart forms and image bytes, so that a test spells out
// only the values it is about. A typical test creates a user, passes the returned token with its
// requests, and reads the state back through a second request instead of relying on the first
// reply. Admin commands act on the same server, and their effect is then observed over HTTP.
const QString kTask = QStringLiteral("6a1f1e7c-6f6b-4b8e-9f10-2c1d7e3a4b5c");
const QString kFile = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

// Only the eight signature bytes are real PNG; the rest is filler, enough for a check that looks
// at the leading bytes. The size is that of the whole result: 64 gives 8 signature bytes and 56 of
// filler. A size below 8 still gives 8 bytes, so sizes that are compared later must be at least
// that.
QByteArray png(int size = 64) {
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(QByteArray(size - bytes.size(), '\x01'));
    return bytes;
}

// The object check comes first because value() throws on JSON that is not an object. A reply
// without a message gives an empty string, so a comparison fails normally instead of ending in an
// exception.
std::string message(const TestServer::Reply& reply) {
    return reply.json.is_object() ? reply.json.value("message", "") : "";
}

// The third member of a part is its file name, left empty for plain fields. The owner is the same
// task every time, so uploads differ only in uuid, bytes and name; using one uuid twice means
// replacing that attachment.
QList<TestServer::FormPart> attachmentForm(const QString& uuid, const QByteArray& bytes,
                                           const QString& name) {
    return {{"uuid", uuid.toUtf8(), {}}, {"owner_uuid", kTask.toUtf8(), {}}, {"file", bytes, name}};
}

// Category and priority are fixed at values the server accepts, so the result of a call depends on
// the subject and body alone. Callers that need images append them to the returned list.
QList<TestServer::FormPart> ticketForm(const QByteArray& subject = "Sync problem",
                                       const QByteArray& body = "It stopped.") {
    return {{"subject", subject, {}},
            {"category", "technical", {}},
            {"priority", "high", {}},
            {"body", body, {}}};
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the rows
// for the slot of the same name. Every test starts its own TestServer, so accounts, quotas and ids
// set up in one are not relied on in another.
class TstServerFiles : public QObject {
    Q_OBJECT

  private slots:
    // Follows one file through upload, download, usage and deletion. The name carries a path and a
    // .txt ending over PNG bytes, so that the stored name must lose its directories and the type
    // must come from the content.
    void attachmentRoundTrip() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        // The owner task does not exist on the server yet; that is fine.
        const auto uploaded =
            server.upload("attachments", attachmentForm(kFile, png(), "../../etc/photo.txt"), a);
        QCOMPARE(uploaded.status, 201);
        const Json attachment = uploaded.json["attachment"];
        QCOMPARE(attachment["uuid"], kFile.toStdString());
        QCOMPARE(attachment["name"], "photo.txt");
        QCOMPARE(attachment["mime"], "image/png");  // by content, not by name
        QCOMPARE(attachment["size"], 64);

        const auto download = server.get("attachments/" + kFile, a);
        QCOMPARE(download.status, 200);
        QCOMPARE(download.body, png());
        QCOMPARE(download.contentType, QByteArray("image/png"));

        const auto usage = server.get("attachments", a);
        QCOMPARE(usage.json["used"], 64);
        QCOMPARE(usage.json["unlimited"], false);
        QVERIFY(usage.json["limit"].is_number_integer());
        // 10485760 is 10 * 1024 * 1024; the "too large" row of attachmentRefusals sends one byte
        // more.
        QCOMPARE(usage.json["max_file_bytes"], 10485760);

        QCOMPARE(server.request("DELETE", "attachments/" + kFile, {}, a).status, 200);
        // Deleting is idempotent: the second call finds nothing left and still answers 200, so a
        // client may repeat a delete whose reply it lost.
        QCOMPARE(server.request("DELETE", "attachments/" + kFile, {}, a).status, 200);
        QCOMPARE(server.get("attachments/" + kFile, a).status, 404);
        QCOMPARE(server.get("attachments", a).json["used"], 0);
    }

    // An empty code means that the message is not compared. The last column tells whether the
    // reply must carry a validation error for the "file" field, as opposed to a plain message
    // code.
    void attachmentRefusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("fileError");
        // The test has already stored 2000 of its 4000 bytes, so 3000 more would make 5000. The
        // file alone would fit, which shows that existing usage is counted.
        QTest::newRow("over the quota")
            << QByteArray(3000, 'a') << "notes.txt" << QByteArray("storage_limit") << false;
        // The literal is split because a hex escape takes in every hex digit that follows: joined
        // up, the E of ELF would become part of the \x7f escape. The harmless .pdf name shows that
        // the content decides here.
        QTest::newRow("program by content")
            << QByteArray(
                   "\x7f"
                   "ELF\x02\x01\x01",
                   7)
            << "tool.pdf" << QByteArray("file_type_not_allowed") << false;
        // The reverse case: the bytes are plain text and the name alone causes the refusal.
        QTest::newRow("program by name")
            << QByteArray("echo hi") << "setup.exe" << QByteArray("file_type_not_allowed") << false;
        // This file is over the 4000 byte quota as well, yet the expected answer is the error on
        // the field, so the size of a single file has to be reported ahead of the quota.
        QTest::newRow("too large")
            << QByteArray(10485761, 'a') << "big.txt" << QByteArray() << true;
    }
    void attachmentRefusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QByteArray, code);
        QFETCH(bool, fileError);
        // The quota must leave room for the first upload and for the small rows, but not for 3000
        // bytes more. Raising it to 5000 would let the "over the quota" row through.
        TestServer server({"--storage-limit-bytes", "4000"});
        const QString a = server.createUser("ann@example.com");
        // Stored under a different uuid from the upload under test; with the same one the second
        // upload would be a replacement and the 2000 bytes would not add to it.
        QCOMPARE(
            server
                .upload("attachments", attachmentForm(kTask, QByteArray(2000, 'b'), "first.txt"), a)
                .status,
            201);
        const auto reply = server.upload("attachments", attachmentForm(kFile, bytes, name), a);
        // 404 is left out of the accepted range because it would mean a path that was not found,
        // not a refused file.
        QVERIFY2(reply.status >= 400 && reply.status < 500 && reply.status != 404,
                 reply.body.constData());
        if (!code.isEmpty()) QCOMPARE(message(reply), code.toStdString());
        // The "errors" key is tested before it is read, since the reply is const and reading a
        // missing key of a const JSON object is undefined in nlohmann::json.
        QCOMPARE(reply.json.contains("errors") && reply.json["errors"].contains("file"), fileError);
        // A refused upload must leave usage where it was: only the first 2000 bytes count.
        QCOMPARE(server.get("attachments", a).json["used"], 2000);
    }

    // Both uploads use one uuid. Counted side by side they would need 2000 + 2500 = 4500 bytes and
    // break the limit of 3000; with the old size given back first, 2500 fits.
    void replacingAnAttachmentCountsItOnce() {
        TestServer server({"--storage-limit-bytes", "3000"});
        const QString a = server.createUser("ann@example.com");
        QCOMPARE(
            server.upload("attachments", attachmentForm(kFile, QByteArray(2000, 'a'), "a.txt"), a)
                .status,
            201);
        QCOMPARE(
            server.upload("attachments", attachmentForm(kFile, QByteArray(2500, 'b'), "a.txt"), a)
                .status,
            201);
        QCOMPARE(server.get("attachments", a).json["used"], 2500);
    }

    // A limit of 0 stands for no limit. The key is then absent from the reply, so a client has to
    // look at "unlimited" before it reads "limit".
    void unlimitedStorageLeavesOutTheLimit() {
        TestServer server({"--storage-limit-bytes", "0"});
        const QString a = server.createUser("ann@example.com");
        const auto usage = server.get("attachments", a);
        QCOMPARE(usage.json["unlimited"], true);
        QVERIFY(!usage.json.contains("limit"));
    }

    // The second user tries every route with ids that do exist, and gets the answers an unknown id
    // would give. Nothing in a reply may tell that someone else's file or ticket is there.
    void othersFilesAndTicketsAreNotFound() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const QString b = server.createUser("bob@example.com");
        QCOMPARE(server.upload("attachments", attachmentForm(kFile, png(), "a.png"), a).status,
                 201);
        QList<TestServer::FormPart> form = ticketForm();
        form.append({"images[0]", png(), "shot.png"});
        const auto ticket = server.upload("tickets", form, a);
        QCOMPARE(ticket.status, 201);
        const QString id = QString::number(ticket.json["ticket"]["id"].get<int>());
        // The image's id is taken from the conversation, read as the owner, because the image has
        // its own download route and needs its own ownership check.
        const auto thread = server.get("tickets/" + id, a);
        const QString imageId =
            QString::number(thread.json["messages"][0]["attachments"][0]["id"].get<int>());

        QCOMPARE(server.get("attachments/" + kFile, b).status, 404);
        // Deleting answers 200 here just as it does for a file that is already gone, so the status
        // proves nothing; the owner's download on the next line shows that the file survived.
        QCOMPARE(server.request("DELETE", "attachments/" + kFile, {}, b).status, 200);
        QCOMPARE(server.get("attachments/" + kFile, a).status, 200);
        QCOMPARE(server.get("attachments", b).json["used"], 0);
        QCOMPARE(server.get("tickets/" + id, b).status, 404);
        QCOMPARE(server.upload("tickets/" + id + "/messages", {{"body", "mine now", {}}}, b).status,
                 404);
        QCOMPARE(server.post("tickets/" + id + "/close", Json::object(), b).status, 404);
        QCOMPARE(server.get("tickets/attachments/" + imageId, b).status, 404);
        QVERIFY(server.get("tickets", b).json["tickets"].empty());
        QCOMPARE(server.get("tickets/attachments/" + imageId, a).body, png());
    }

    // Walks a ticket through its states: open, answered after an admin reply, closed by the user,
    // and open again after a new message. The order matters, because the unread count has to be
    // read from the list before the conversation is opened.
    void ticketConversation() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        QList<TestServer::FormPart> form = ticketForm();
        form.append({"images[0]", png(100), "one.png"});
        form.append({"images[1]", QByteArray("GIF89a....", 10), "two.gif"});
        const auto created = server.upload("tickets", form, a);
        QCOMPARE(created.status, 201);
        const Json ticket = created.json["ticket"];
        QCOMPARE(ticket["subject"], "Sync problem");
        QCOMPARE(ticket["category"], "technical");
        QCOMPARE(ticket["priority"], "high");
        QCOMPARE(ticket["status"], "open");
        // The opening text is stored as the first message, hence a count of 1, but the user's own
        // message is not unread to them.
        QCOMPARE(ticket["unread"], 0);
        QCOMPARE(ticket["messages_count"], 1);
        QVERIFY(ticket["last_message_at"].get<std::string>().back() == 'Z');
        const QString id = QString::number(ticket["id"].get<int>());

        QCOMPARE(server.admin({"reply-ticket", id, "We are looking into it."}).exitCode, 0);
        QCOMPARE(server.admin({"reply-ticket", id, "Fixed now."}).exitCode, 0);
        // Listing tickets does not mark anything read; both admin replies are still counted here.
        const auto listed = server.get("tickets", a);
        QCOMPARE(listed.json["tickets"][0]["status"], "answered");
        QCOMPARE(listed.json["tickets"][0]["unread"], 2);

        const auto thread = server.get("tickets/" + id, a);
        QCOMPARE(thread.status, 200);
        const Json messages = thread.json["messages"];
        QCOMPARE(messages.size(), 3u);
        QCOMPARE(messages[0]["from_admin"], false);
        // Images belong to the message they came with and keep the order of their form index, so
        // images[1] is the GIF at position 1.
        QCOMPARE(messages[0]["attachments"].size(), 2u);
        QCOMPARE(messages[0]["attachments"][1]["mime"], "image/gif");
        QCOMPARE(messages[0]["attachments"][0]["size_bytes"], 100);
        QCOMPARE(messages[2]["body"], "Fixed now.");
        QCOMPARE(messages[2]["from_admin"], true);
        // Reading the conversation marks it read.
        QCOMPARE(server.get("tickets", a).json["tickets"][0]["unread"], 0);

        QCOMPARE(
            server.post("tickets/" + id + "/close", Json::object(), a).json["ticket"]["status"],
            "closed");
        // A message to a closed ticket is accepted and reopens it. The count of 4 is the opening
        // message, two admin replies and this one.
        const auto reopened =
            server.upload("tickets/" + id + "/messages", {{"body", "It is back.", {}}}, a);
        QCOMPARE(reopened.status, 201);
        QCOMPARE(reopened.json["ticket"]["status"], "open");
        QCOMPARE(reopened.json["ticket"]["messages_count"], 4);
    }

    // The older ticket gets the latest message, so an order by creation or by id would put the
    // second ticket first and fail.
    void newestActivityComesFirst() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const int first = server.upload("tickets", ticketForm("first"), a).json["ticket"]["id"];
        const int second = server.upload("tickets", ticketForm("second"), a).json["ticket"]["id"];
        // Lets the clock move on, so that the new message is later than the second ticket and the
        // order does not hang on how equal times are sorted.
        QTest::qWait(5);
        QCOMPARE(server
                     .upload("tickets/" + QString::number(first) + "/messages",
                             {{"body", "again", {}}}, a)
                     .status,
                 201);
        const Json tickets = server.get("tickets", a).json["tickets"];
        QCOMPARE(tickets[0]["id"], first);
        QCOMPARE(tickets[1]["id"], second);
    }

    // Each row breaks one rule and keeps the other fields valid, so the error can only belong to
    // the named field. Image name and size are unused in rows with no images.
    void ticketRefusals_data() {
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("images");
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<int>("imageBytes");
        QTest::addColumn<QByteArray>("field");
        // One character more than the 160 that subjectLimitCountsCharactersNotBytes sends and gets
        // accepted.
        QTest::newRow("long subject") << QByteArray(161, 's') << QByteArray("other")
                                      << QByteArray("b") << 0 << "" << 0 << QByteArray("subject");
        QTest::newRow("long body") << QByteArray("s") << QByteArray("other")
                                   << QByteArray(5001, 'b') << 0 << "" << 0 << QByteArray("body");
        QTest::newRow("blank body") << QByteArray("s") << QByteArray("other") << QByteArray("   ")
                                    << 0 << "" << 0 << QByteArray("body");
        QTest::newRow("bad category") << QByteArray("s") << QByteArray("gossip") << QByteArray("b")
                                      << 0 << "" << 0 << QByteArray("category");
        // The bytes do carry the PNG signature, so it is the .txt name that is refused. Ticket
        // images are stricter here than attachments, where attachmentRoundTrip uploads PNG bytes
        // under such a name.
        QTest::newRow("not an image type")
            << QByteArray("s") << QByteArray("other") << QByteArray("b") << 1 << "a.txt" << 64
            << QByteArray("images.0");
        // 4194305 is 4 * 1024 * 1024 + 1. An error on a single image is filed under its index,
        // images.0 for the form field images[0].
        QTest::newRow("image too big") << QByteArray("s") << QByteArray("other") << QByteArray("b")
                                       << 1 << "a.png" << 4194305 << QByteArray("images.0");
        // Each image is fine by itself, so the error is filed under the list as a whole, without
        // an index.
        QTest::newRow("four images") << QByteArray("s") << QByteArray("other") << QByteArray("b")
                                     << 4 << "a.png" << 64 << QByteArray("images");
    }
    void ticketRefusals() {
        QFETCH(QByteArray, subject);
        QFETCH(QByteArray, category);
        QFETCH(QByteArray, body);
        QFETCH(int, images);
        QFETCH(QString, imageName);
        QFETCH(int, imageBytes);
        QFETCH(QByteArray, field);
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        QList<TestServer::FormPart> form = {{"subject", subject, {}},
                                            {"category", category, {}},
                                            {"priority", "low", {}},
                                            {"body", body, {}}};
        for (int i = 0; i < images; ++i)
            form.append({QStringLiteral("images[%1]").arg(i), png(imageBytes), imageName});
        const auto reply = server.upload("tickets", form, a);
        QCOMPARE(reply.status, 422);
        // The field name is looked up as one literal key: "images.0" is not a path into nested
        // objects.
        QVERIFY2(reply.json["errors"].contains(field.toStdString()), reply.body.constData());
        // Validation has to finish before anything is stored; a refused form leaves no ticket
        // behind, not even one without its images.
        QVERIFY(server.get("tickets", a).json["tickets"].empty());
    }

    void subjectLimitCountsCharactersNotBytes() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const QByteArray persian = QString(160, QChar(0x0633)).toUtf8();  // 320 bytes
        QCOMPARE(server.upload("tickets", ticketForm(persian), a).status, 201);
    }

    // Flags give the starting values, and set-meta changes them while the server runs, with the
    // next request already showing the result. Settings that set-meta was not given stay as they
    // were, as the web link shows.
    void updateMetadataFromFlagsAndAdmin() {
        TestServer server({"--latest-version", "1.1.0", "--link-web", "https://example.com/get"});
        const auto meta = server.get("app/meta");
        QCOMPARE(meta.status, 200);
        QCOMPARE(meta.json["latest_version"], "1.1.0");
        QCOMPARE(meta.json["force_update"], false);
        QCOMPARE(meta.json["update_message"], "");
        QCOMPARE(meta.json["links"]["web"], "https://example.com/get");
        // A link that was not set is an empty string, not a missing key.
        QCOMPARE(meta.json["links"]["macos"], "");

        const auto result = server.admin({"set-meta", "--latest-version", "2.0.0", "--force-update",
                                          "true", "--update-message", "Please update"});
        QCOMPARE(result.exitCode, 0);
        const auto changed = server.get("app/meta");
        QCOMPARE(changed.json["latest_version"], "2.0.0");
        QCOMPARE(changed.json["force_update"], true);
        QCOMPARE(changed.json["update_message"], "Please update");
        QCOMPARE(changed.json["links"]["web"], "https://example.com/get");
        // Commands that can do nothing must fail visibly: set-meta without a setting, and a reply
        // to a ticket that does not exist.
        QVERIFY(server.admin({"set-meta"}).exitCode != 0);
        QVERIFY(server.admin({"reply-ticket", "99", "nobody there"}).exitCode != 0);
    }

    // The serving notes' move from SQLite to PostgreSQL: every account, token,
    // record, attachment with its file, ticket and stored setting arrives, and
    // the old sessions go on working against the new database.
    // A database that holds only what set-meta stored is not empty either:
    // the copy says so instead of failing on the first clashing key, and
    // copies nothing.
    void copyOntoStoredMetadataIsRefusedPlainly() {
        if (qEnvironmentVariableIsEmpty("KORVALT_TEST_DATABASE_URL"))
            QSKIP("needs KORVALT_TEST_DATABASE_URL (scripts/test sets it)");
        auto sqlite = TestServer::onSqlite();
        QVERIFY(sqlite->isRunning());
        QVERIFY(!sqlite->createUser("ann@example.com").isEmpty());
        QCOMPARE(sqlite->admin({"set-meta", "--latest-version", "3.1.0"}).exitCode, 0);
        TestServer postgres;
        QVERIFY(postgres.isRunning());
        QCOMPARE(postgres.admin({"set-meta", "--latest-version", "4.0.0"}).exitCode, 0);

        const auto copied = postgres.admin({"copy-from-sqlite", sqlite->dataDir()});
        QVERIFY(copied.exitCode != 0);
        // The whole output is compared, so a further database error printed after the reason would
        // fail the test too.
        QCOMPARE(copied.output.trimmed(),
                 QStringLiteral("korvalt-server: the PostgreSQL database already holds update "
                                "metadata (from admin set-meta); copy into an empty one (and run "
                                "set-meta after the copy)"));
        // The source holds one account, so a count of 0 shows that the refusal came before any row
        // was kept. The version staying at 4.0.0 shows the same for the metadata.
        QCOMPARE(postgres.sql("SELECT COUNT(*) FROM users"), QStringLiteral("0"));
        QCOMPARE(postgres.get("app/meta").json["latest_version"], "4.0.0");
    }

    // Fills a SQLite server with one of each kind of data, keeps its replies, copies it into an
    // empty PostgreSQL server and compares the replies there. The tokens from the old server are
    // used on the new one without signing in again.
    void sqliteDataMovesToPostgres() {
        if (qEnvironmentVariableIsEmpty("KORVALT_TEST_DATABASE_URL"))
            QSKIP("needs KORVALT_TEST_DATABASE_URL (scripts/test sets it)");
        auto sqlite = TestServer::onSqlite();
        QVERIFY(sqlite->isRunning());
        // An empty URL here and a set one on the second server make sure that two different
        // databases are compared.
        QVERIFY(sqlite->databaseUrl().isEmpty());

        const QString a = sqlite->createUser("ann@example.com");
        const QString b = sqlite->createUser("bob@example.com");
        Json tasks = Json::array();
        for (int i = 0; i < 3; ++i) {
            const std::string uuid = "00000000-0000-4000-8000-00000000000" + std::to_string(i);
            tasks.push_back({{"uuid", uuid},
                             {"payload", {{"uuid", uuid}, {"title", "task " + std::to_string(i)}}},
                             {"updated_ms", 1000 + i},
                             {"deleted", i == 2}});
        }
        QCOMPARE(
            sqlite->post("sync", Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", tasks}}}}, a)
                .status,
            200);
        QCOMPARE(
            sqlite->upload("attachments", attachmentForm(kFile, png(100), "photo.png"), a).status,
            201);
        QList<TestServer::FormPart> form = ticketForm();
        form.append({"images[0]", png(80), "shot.png"});
        QCOMPARE(sqlite->upload("tickets", form, b).status, 201);
        QCOMPARE(sqlite->admin({"reply-ticket", "1", "We are on it"}).exitCode, 0);
        QCOMPARE(sqlite->admin({"set-meta", "--latest-version", "3.1.0"}).exitCode, 0);
        // Both replies are kept as values, since the source server is gone by the time they are
        // compared.
        const Json before = sqlite->post("sync", Json{{"last_pulled_ms", 0}}, a).json;
        const Json ticketBefore = sqlite->get("tickets/1", b).json;

        TestServer postgres;
        QVERIFY(postgres.isRunning());
        QVERIFY(!postgres.databaseUrl().isEmpty());
        const auto copied = postgres.admin({"copy-from-sqlite", sqlite->dataDir()});
        QVERIFY2(copied.exitCode == 0, qPrintable(copied.output));
        // Three rows include the deleted task; the two files are ann's attachment and the image in
        // bob's ticket.
        QVERIFY(copied.output.contains("records: 3 rows"));
        QVERIFY(copied.output.contains("files: 2 copied"));
        // A second copy would mix two installations: refused, with the
        // reason and nothing after it.
        const auto again = postgres.admin({"copy-from-sqlite", sqlite->dataDir()});
        QVERIFY(again.exitCode != 0);
        QCOMPARE(again.output.trimmed(),
                 QStringLiteral("korvalt-server: the PostgreSQL database already holds accounts; "
                                "copy into an empty one (and run set-meta after the copy)"));
        // Stops the source before the comparisons, so that the new server has to answer from its
        // own database and files. It must stay after the second copy, which still needs the data
        // directory.
        sqlite.reset();

        const Json after = postgres.post("sync", Json{{"last_pulled_ms", 0}}, a).json;
        QCOMPARE(after["pull"], before["pull"]);
        QCOMPARE(after["next_cursor_ms"], before["next_cursor_ms"]);
        const auto download = postgres.get("attachments/" + kFile, a);
        QCOMPARE(download.status, 200);
        QCOMPARE(download.body, png(100));
        const Json ticketAfter = postgres.get("tickets/1", b).json;
        QCOMPARE(ticketAfter["messages"], ticketBefore["messages"]);
        const Json image = ticketAfter["messages"][0]["attachments"][0];
        QCOMPARE(
            postgres.get("tickets/attachments/" + QString::number(image["id"].get<int>()), b).body,
            png(80));
        QCOMPARE(postgres.get("app/meta").json["latest_version"], "3.1.0");
        // Ids go on after the copied ones, and the moved account signs in.
        QCOMPARE(postgres.upload("tickets", ticketForm(), a).json["ticket"]["id"], 2);
        QCOMPARE(
            postgres
                .post("auth/login", Json{{"email", "bob@example.com"}, {"password", "password123"}})
                .status,
            200);
    }

    // Paths outside the API's routes still get a JSON body with a message code, so a client can
    // parse every such error the same way.
    void unknownPathsAnswerJson() {
        TestServer server;
        const auto reply = server.get("no/such/thing");
        QCOMPARE(reply.status, 404);
        QCOMPARE(message(reply), "not_found");
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerFiles)

}  // namespace tst_server_files
#include "tst_server_files.moc"
