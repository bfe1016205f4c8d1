// The tickets API: reading the server's replies strictly, the multipart
// forms it sends, and a round trip through the real server.
#include "core/models/models.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "features/support/tickets_api.h"

#include "support/fake_http_transport.h"
#include "support/test_images.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QTimeZone>
#include <QtTest>

#include <memory>

namespace tst_tickets_api {

namespace {

// One part as formParts() cuts it out. A header the part does not carry leaves its field empty, so
// an empty contentType means that no Content-Type line was found.
struct FormPart {
    QByteArray disposition;
    QByteArray contentType;
    QByteArray content;
};

// The parts of a multipart/form-data request, in order.
QList<FormPart> formParts(const HttpRequest& request) {
    // The boundary is taken as everything after "boundary=" (nine characters), so it has to be the
    // last parameter and unquoted. A header ending in boundary=abc gives the delimiter --abc, as
    // it stands in the body.
    const QByteArray type = request.header("Content-Type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    QList<FormPart> parts;
    qsizetype at = request.body.indexOf(boundary);
    // Each round starts on a delimiter and handles the part that follows it. The loop ends at the
    // closing delimiter, or when no further delimiter is found and `next` is -1.
    while (at >= 0) {
        const qsizetype start = at + boundary.size();
        // The closing delimiter is the boundary followed by two more dashes. Without this stop the
        // text after it would be read as one more part.
        if (request.body.mid(start, 2) == "--") break;
        const qsizetype next = request.body.indexOf(boundary, start);
        // Two bytes are skipped after the delimiter, and the two before the next one are left out
        // as well. With start 10 and next 50 the chunk is the 36 bytes from 12 to 47.
        const QByteArray chunk = request.body.mid(start + 2, next - start - 4);  // CRLFs
        // The first blank line ends the headers. Content that holds a blank line itself stays
        // whole, because the search stops at the first match.
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        FormPart part;
        // Splitting at the line feed leaves a carriage return on each header line, which trimmed()
        // takes off. The header names are matched with exactly this spelling and case, and 21 and
        // 14 are the lengths of the two prefixes.
        for (const QByteArray& line : chunk.left(split).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.startsWith("Content-Disposition: ")) part.disposition = header.mid(21);
            if (header.startsWith("Content-Type: ")) part.contentType = header.mid(14);
        }
        part.content = chunk.mid(split + 4);
        parts.append(part);
        at = next;
    }
    return parts;
}

// Passes only when the call throws RecordTypeError. A normal return and an ApiException are both
// reported as failures, each with its own text, so that a malformed reply cannot be mistaken for a
// failed request. QFAIL returns from this helper only, not from the test that called it.
template <typename F>
void expectShapeError(F&& call) {
    try {
        call();
        QFAIL("the reply was accepted");
    } catch (const ApiException& e) {
        QFAIL(qPrintable(QStringLiteral("a shape error came as ApiException: ") + e.message()));
    } catch (const RecordTypeError&) {
    }
}

}  // namespace

class TestTicketsApi : public QObject {
    Q_OBJECT

    std::unique_ptr<ClientEnv> env;

  private slots:
    // Runs before each test and each data row, so the queued replies and the request log start
    // afresh. That is why tests can read requests.first() as their own request.
    void init() { env = std::make_unique<ClientEnv>(); }
    // Also runs after a failed test, so the server address set by the round trip does not leak
    // into a later one.
    void cleanup() {
        env.reset();
        qunsetenv("KORVALT_API_URL");
    }

    void ticketWithOnlyAnIdReadsDefaults() {
        // The fraction is cut off, not rounded: 7.9 becomes 7. An id is the one field a ticket
        // must have, and the rows below show that leaving it out fails the call.
        const TicketInfo ticket = TicketInfo::fromMap(Json{{"id", 7.9}});
        QCOMPARE(ticket.id, 7);
        QCOMPARE(ticket.subject, QString());
        QCOMPARE(ticket.priority, QStringLiteral("normal"));
        QCOMPARE(ticket.status, QStringLiteral("open"));
        QVERIFY(!ticket.lastMessageAt);
        QCOMPARE(ticket.unread, 0);
        QVERIFY(!ticket.isClosed());
    }

    void lastMessageTimes_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QDateTime>("expected");  // invalid: none
        // Text that is no date reads as no time at all, and so does null. A number in the same
        // field is a different matter: it fails the whole call, as "date a number" shows further
        // down.
        QTest::newRow("unparsable") << R"({"id":1,"last_message_at":"yesterday"})" << QDateTime();
        QTest::newRow("null") << R"({"id":1,"last_message_at":null})" << QDateTime();
        QTest::newRow("utc") << R"({"id":1,"last_message_at":"2026-03-01T10:00:00Z"})"
                             << QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());
        // The expected value is built without a zone, which Qt takes as local time, so this row
        // holds in whatever zone the test runs.
        QTest::newRow("without zone is local")
            << R"({"id":1,"last_message_at":"2026-03-01T10:00:00"})"
            << QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    }
    void lastMessageTimes() {
        QFETCH(QString, json);
        QFETCH(QDateTime, expected);
        const TicketInfo ticket = TicketInfo::fromMap(Json::parse(json.toStdString()));
        QCOMPARE(ticket.lastMessageAt.has_value(), expected.isValid());
        if (!expected.isValid()) return;
        // QDateTime compares moments, so 10:00 UTC equals the same moment in local time. The
        // conversion to local time would go unnoticed here and needs the separate timeSpec check.
        QCOMPARE(*ticket.lastMessageAt, expected);
        QCOMPARE(ticket.lastMessageAt->timeSpec(), Qt::LocalTime);
    }

    // The comparison is exact: a capital letter or a trailing blank already makes the ticket count
    // as not closed.
    void isClosedOnlyForTheExactStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << "closed" << true;
        QTest::newRow("capitalised") << "Closed" << false;
        QTest::newRow("trailing blank") << "closed " << false;
        QTest::newRow("answered") << "answered" << false;
    }
    void isClosedOnlyForTheExactStatus() {
        QFETCH(QString, status);
        QFETCH(bool, closed);
        QCOMPARE(TicketInfo::fromMap(Json{{"id", 1}, {"status", status.toStdString()}}).isClosed(),
                 closed);
    }

    // A missing list and a null list both mean no tickets. An object in that place is an error
    // instead, see "tickets not a list".
    void listWithoutTicketsIsEmpty_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("missing") << "{}";
        QTest::newRow("null") << R"({"tickets":null})";
    }
    void listWithoutTicketsIsEmpty() {
        QFETCH(QString, reply);
        // The reply has to be queued before the call, since waitForTask() returns only once the
        // request has been answered.
        env->fake().enqueue(HttpResponse::reply(200, reply.toUtf8()));
        QVERIFY(waitForTask(ticketsApiProvider().list()).isEmpty());
        QCOMPARE(env->fake().requests.first().method, QByteArray("GET"));
        QVERIFY(env->fake().requests.first().url.path().endsWith("/api/v1/tickets"));
    }

    // The second attachment has the id 8.5, which reads as 8, and no mime, which reads as empty
    // text. The second message has null attachments and no created_at, which give an empty list
    // and no time rather than an error.
    void threadReadsMessagesAndAttachmentsInOrder() {
        env->fake().enqueueJson(
            200, Json::parse(R"({"ticket":{"id":4,"subject":"Export","status":"answered",
                "category":"billing","messages_count":2,"unread":1},
              "messages":[
                {"id":1,"from_admin":false,"body":"Hi","created_at":"2026-03-01T10:00:00Z",
                 "attachments":[{"id":9,"name":"a.png","mime":"image/png","size_bytes":12},
                                {"id":8.5,"name":"b.jpg"}]},
                {"id":2,"from_admin":true,"body":"Hello","attachments":null}]})"));
        const TicketThread thread = waitForTask(ticketsApiProvider().thread(4));
        QVERIFY(env->fake().requests.first().url.path().endsWith("/api/v1/tickets/4"));
        QCOMPARE(thread.ticket.subject, QStringLiteral("Export"));
        QCOMPARE(thread.ticket.unread, 1);
        QCOMPARE(thread.messages.size(), 2);
        QVERIFY(!thread.messages[0].fromAdmin);
        QVERIFY(thread.messages[0].createdAt.has_value());
        // Comparing the whole list checks the order too: id 9 stays in front of id 8, so nothing
        // sorts the attachments by id.
        QCOMPARE(thread.messages[0].attachments,
                 (QList<TicketAttachmentInfo>{{9, "a.png", "image/png"}, {8, "b.jpg", ""}}));
        QVERIFY(thread.messages[1].fromAdmin);
        QVERIFY(!thread.messages[1].createdAt);
        QVERIFY(thread.messages[1].attachments.isEmpty());
    }

    // Each row names the call to make and a reply that is valid JSON with status 200, so only the
    // shape can make it fail. A wrong type is refused even in a field that may be left out, such
    // as unread or category.
    void repliesOfAnotherShapeFailTheCall_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("reply");
        QTest::newRow("tickets not a list") << "list"
                                            << R"({"tickets":{}})";
        // The first element is sound, so this row shows that one bad element fails the whole list
        // instead of being skipped.
        QTest::newRow("element not an object") << "list"
                                               << R"({"tickets":[{"id":1},3]})";
        QTest::newRow("id missing") << "list"
                                    << R"({"tickets":[{"subject":"x"}]})";
        QTest::newRow("id as text") << "list"
                                    << R"({"tickets":[{"id":"7"}]})";
        QTest::newRow("subject a number") << "list"
                                          << R"({"tickets":[{"id":1,"subject":5}]})";
        QTest::newRow("category a number") << "list"
                                           << R"({"tickets":[{"id":1,"category":2}]})";
        QTest::newRow("unread as text") << "list"
                                        << R"({"tickets":[{"id":1,"unread":"2"}]})";
        QTest::newRow("messages_count as text") << "list"
                                                << R"({"tickets":[{"id":1,"messages_count":"2"}]})";
        QTest::newRow("date a number") << "list"
                                       << R"({"tickets":[{"id":1,"last_message_at":5}]})";
        QTest::newRow("ticket missing") << "thread"
                                        << R"({"messages":[]})";
        QTest::newRow("ticket a list") << "thread"
                                       << R"({"ticket":[]})";
        QTest::newRow("messages an object") << "thread"
                                            << R"({"ticket":{"id":1},"messages":{}})";
        QTest::newRow("message without id") << "thread"
                                            << R"({"ticket":{"id":1},"messages":[{"body":"x"}]})";
        QTest::newRow("from_admin as text")
            << "thread"
            << R"({"ticket":{"id":1},"messages":[{"id":1,"from_admin":"yes"}]})";
        QTest::newRow("attachments an object")
            << "thread"
            << R"({"ticket":{"id":1},"messages":[{"id":1,"attachments":{}}]})";
        QTest::newRow("attachment without id")
            << "thread"
            << R"({"ticket":{"id":1},"messages":[{"id":1,"attachments":[{}]}]})";
        QTest::newRow("size_bytes as text")
            << "thread"
            << R"({"ticket":{"id":1},"messages":[{"id":1,"attachments":[{"id":2,"size_bytes":"1"}]}]})";
        // The ticket must sit under "ticket". An id at the top level of the reply does not stand
        // in for it.
        QTest::newRow("created ticket missing") << "create"
                                                << R"({"id":3})";
    }
    void repliesOfAnotherShapeFailTheCall() {
        QFETCH(QString, operation);
        QFETCH(QString, reply);
        env->fake().enqueue(HttpResponse::reply(200, reply.toUtf8()));
        TicketsApi& api = ticketsApiProvider();
        expectShapeError([&] {
            // An operation that matches none of these names makes no call, and expectShapeError()
            // then reports the reply as accepted. A misspelt name in a row therefore fails instead
            // of passing unnoticed.
            if (operation == QLatin1String("list")) (void)waitForTask(api.list());
            if (operation == QLatin1String("thread")) (void)waitForTask(api.thread(1));
            if (operation == QLatin1String("create"))
                (void)waitForTask(api.create("s", "other", "low", "b", {}));
        });
    }

    void serverFailuresArriveAsTheClientsException() {
        env->fake().enqueueJson(500, Json{{"message", "boom"}});
        try {
            (void)waitForTask(ticketsApiProvider().list());
            QFAIL("no failure");
        } catch (const ApiException& e) {
            // The HTTP status travels with the exception, so a caller can tell a 500 from other
            // failures.
            QCOMPARE(e.status(), std::optional<int>(500));
        }
    }

    void createSendsTheFieldsThenTheImagesInOrder() {
        env->fake().enqueueJson(201, Json{{"ticket", Json{{"id", 12}, {"subject", "Printer"}}}});
        // The three names cover the ways a type is found: a lower-case extension, an upper-case
        // one and none. The contents are not images, so the type can only come from the name.
        const QList<PendingImage> images = {{"one.png", "P1"}, {"two.JPG", "J2"}, {"three", "X3"}};
        const TicketInfo created = waitForTask(
            ticketsApiProvider().create("Printer", "technical", "high", "It jams", images));
        QCOMPARE(created.id, 12);
        const HttpRequest request = env->fake().requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.url.path().endsWith("/api/v1/tickets"));
        const QList<FormPart> parts = formParts(request);
        // Four text fields and three images make seven parts, so image n is found at parts[4 + n].
        QCOMPARE(parts.size(), 7);
        const QList<QByteArray> fields = {"subject", "category", "priority", "body"};
        const QList<QByteArray> values = {"Printer", "technical", "high", "It jams"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(parts[i].disposition, "form-data; name=\"" + fields[i] + "\"");
            QCOMPARE(parts[i].content, values[i]);
        }
        QCOMPARE(parts[4].disposition,
                 QByteArray(R"(form-data; name="images[0]"; filename="one.png")"));
        QCOMPARE(parts[4].contentType, QByteArray("image/png"));
        QCOMPARE(parts[4].content, QByteArray("P1"));
        // The file name keeps its capitals although the type is looked up without regard to case:
        // two.JPG is sent as image/jpeg.
        QCOMPARE(parts[5].disposition,
                 QByteArray(R"(form-data; name="images[1]"; filename="two.JPG")"));
        QCOMPARE(parts[5].contentType, QByteArray("image/jpeg"));
        QCOMPARE(parts[6].disposition,
                 QByteArray(R"(form-data; name="images[2]"; filename="three")"));
        // A name without an extension is still sent, under the general binary type.
        QCOMPARE(parts[6].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(parts[6].content, QByteArray("X3"));
    }

    void replyAndCloseRequests() {
        // The body of this answer holds nothing that belongs to a ticket, and reply() must still
        // succeed, because it does not depend on what the server sends back.
        env->fake().enqueueJson(201, Json{{"whatever", 1}});
        waitForTask(ticketsApiProvider().reply(5, "Thanks", {}));
        env->fake().enqueueJson(200, Json::object());
        waitForTask(ticketsApiProvider().close(5));
        const HttpRequest reply = env->fake().requests[0];
        QVERIFY(reply.url.path().endsWith("/api/v1/tickets/5/messages"));
        const QList<FormPart> parts = formParts(reply);
        // Without images the form holds the text alone, with no empty images part.
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts[0].disposition, QByteArray(R"(form-data; name="body")"));
        const HttpRequest close = env->fake().requests[1];
        QCOMPARE(close.method, QByteArray("POST"));
        QVERIFY(close.url.path().endsWith("/api/v1/tickets/5/close"));
        QVERIFY(close.body.isEmpty());
    }

    void attachmentBytesAreRawAndFailuresAreDownloadFailed() {
        // The length is given because the bytes contain a NUL, at which a plain literal would end:
        // four bytes before it and three after it make eight.
        env->fake().enqueue(HttpResponse::reply(200, QByteArray("\x89PNG\0raw", 8)));
        QCOMPARE(waitForTask(ticketsApiProvider().attachmentBytes(9)),
                 QByteArray("\x89PNG\0raw", 8));
        QVERIFY(env->fake().requests.first().url.path().endsWith("/api/v1/tickets/attachments/9"));
        env->fake().enqueue(HttpResponse::reply(404, "{}"));
        try {
            (void)waitForTask(ticketsApiProvider().attachmentBytes(10));
            QFAIL("no failure");
        } catch (const ApiException& e) {
            // A failed download is reported under this fixed message, not under one read from the
            // reply.
            QCOMPARE(e.message(), QStringLiteral("download_failed"));
        }
    }

    // The whole conversation against the real server.
    void roundTripThroughTheServer() {
        TestServer server;
        QVERIFY(server.isRunning());
        // From here on the test talks to a live server. The fake transport made by init() is
        // replaced by a network one, and cleanup() removes the variable again.
        qputenv("KORVALT_API_URL", server.baseUrl().toUtf8());
        env.reset();  // one installation at a time
        env = std::make_unique<ClientEnv>(std::make_shared<NetworkHttpTransport>());
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        waitForTask(sessionProvider().login("ann@example.com", "password123"));
        TicketsApi& api = ticketsApiProvider();

        // The two images differ in size and colour, so the byte comparison below can tell whether
        // the right attachment came back.
        const QByteArray red = pngBytes(8), blue = pngBytes(9, Qt::blue);
        const TicketInfo created =
            waitForTask(api.create("Invoice PDF", "billing", "high", "The total is cut",
                                   {{"red.png", red}, {"blue.png", blue}}));
        QCOMPARE(created.subject, QStringLiteral("Invoice PDF"));
        QCOMPARE(created.priority, QStringLiteral("high"));
        QCOMPARE(created.status, QStringLiteral("open"));

        // The staff answer is made through the server's admin command, not through the client. It
        // moves the ticket from open to answered and leaves one unread message.
        QCOMPARE(server.admin({"reply-ticket", QString::number(created.id), "Fixed"}).exitCode, 0);
        const QList<TicketInfo> listed = waitForTask(api.list());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].status, QStringLiteral("answered"));
        QCOMPARE(listed[0].unread, 1);

        TicketThread thread = waitForTask(api.thread(created.id));
        // The opening text is stored as the first message and the staff answer as the second. The
        // images belong to the first, in the order they were given to create().
        QCOMPARE(thread.messages.size(), 2);
        QCOMPARE(thread.messages[0].body, QStringLiteral("The total is cut"));
        QCOMPARE(thread.messages[0].attachments.size(), 2);
        QCOMPARE(thread.messages[0].attachments[1].name, QStringLiteral("blue.png"));
        QCOMPARE(thread.messages[0].attachments[1].mime, QStringLiteral("image/png"));
        QVERIFY(thread.messages[1].fromAdmin);
        QCOMPARE(waitForTask(api.attachmentBytes(thread.messages[0].attachments[1].id)), blue);
        // Reading the conversation marks the answer read.
        QCOMPARE(waitForTask(api.list())[0].unread, 0);

        waitForTask(api.close(created.id));
        QVERIFY(waitForTask(api.thread(created.id)).ticket.isClosed());
        // A reply to a closed ticket opens it again, which the status check below confirms.
        waitForTask(api.reply(created.id, "One more thing", {{"again.png", red}}));
        thread = waitForTask(api.thread(created.id));
        QCOMPARE(thread.ticket.status, QStringLiteral("open"));
        QCOMPARE(thread.messages.last().body, QStringLiteral("One more thing"));
        QCOMPARE(thread.messages.last().attachments.size(), 1);
        // The server is local to this function and goes away before cleanup() drops the client, so
        // a sync still under way has to finish first.
        QTRY_VERIFY(!syncEngineProvider().syncing());
    }
};

KORVALT_TEST_MAIN(TestTicketsApi)

}  // namespace tst_tickets_api
#include "tst_tickets_api.moc"
