// The ticket conversation's decisions, against the real server where one
// exists and against scripted replies for the failures.
#include "core/l10n/localization.h"
#include "core/platform/http_transport.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/widgets/snack_host.h"
#include "features/support/ticket_thread_presenter.h"

#include "support/counting_transport.h"
#include "support/fake_http_transport.h"
#include "support/fake_save_panel.h"
#include "support/test_images.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace tst_ticket_thread_screen {

namespace {

// Drives the presenter of a ticket's conversation without its view: opening, replying, closing,
// handling attachments, and what is kept or reported when one of these fails. Tests that need
// replies run either against a real test server, with a transport that records the requested
// paths, or against a fake transport that gives scripted answers. The presenter's report signals
// are passed on to a toast host, so a test can check the page's state together with what the user
// is told. Session, toast host and save panel are reached through shared access points, so init()
// and cleanup() set up and clear around each test.
const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("password123");
// The path "/tickets/5" in givenScriptedTicket() and the request paths in the tests spell out
// these two numbers, so they must change together.
constexpr qint64 kScriptedId = 5;
constexpr qint64 kScriptedAttachment = 9;

// A conversation of ticket 5 as the server sends it: the user's message with
// one image, then staff's answer.
QByteArray scriptedThread(const QString& status = QStringLiteral("open"),
                          const QString& priority = QStringLiteral("normal"),
                          const QString& attachmentName = QStringLiteral("shot.png")) {
    Json attachment = Json::object();
    attachment["id"] = kScriptedAttachment;
    attachment["name"] = attachmentName.toStdString();
    attachment["mime"] = "image/png";
    Json mine = Json::object();
    mine["id"] = 1;
    mine["from_admin"] = false;
    mine["body"] = "It jams";
    mine["created_at"] = "2026-03-01T10:00:00Z";
    mine["attachments"] = Json::array({attachment});
    // Staff's message has neither created_at nor attachments, so each scripted load also reads a
    // message without them.
    Json staff = Json::object();
    staff["id"] = 2;
    staff["from_admin"] = true;
    staff["body"] = "On it";
    Json ticket = Json::object();
    ticket["id"] = kScriptedId;
    ticket["subject"] = "Printer";
    ticket["status"] = status.toStdString();
    ticket["priority"] = priority.toStdString();
    Json reply = Json::object();
    reply["ticket"] = ticket;
    reply["messages"] = Json::array({mine, staff});
    return QByteArray::fromStdString(reply.dump());
}

// Status 0 in the data tables means that no reply came at all; the body is then ignored.
HttpResponse scriptedFailure(int status, const QByteArray& body) {
    return status == 0 ? HttpResponse::failure(QStringLiteral("connection refused"))
                       : HttpResponse::reply(status, body);
}

// Reads through data() and the role, as a view does. The attachment must exist: at() asserts on a
// bad index instead of failing a comparison.
QVariantMap attachmentAt(TicketThreadPresenter& page, int row, int index) {
    TicketMessageListModel *model = page.messages();
    return model->data(model->index(row), TicketMessageListModel::AttachmentsRole)
        .toList()
        .at(index)
        .toMap();
}

QVariant roleAt(TicketThreadPresenter& page, int row, int role) {
    return page.messages()->data(page.messages()->index(row), role);
}

}  // namespace

// init() and cleanup() run around each data row, not just each test function. The server and the
// client environment are built only by the given...() helpers that a test calls, so cleanup() must
// cope with either one missing.
class TestTicketThreadScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Built on the counting transport for a real server, or without one for scripted replies,
    // which are then set through fake().
    std::unique_ptr<ClientEnv> env;
    // Shared with env so that tests can read the paths it requested; null in tests with scripted
    // replies.
    std::shared_ptr<CountingTransport> transport;
    // Toasts go to this layer; the page has no window, like the layer.
    std::unique_ptr<QQuickItem> layer;
    std::unique_ptr<QQuickItem> pageItem;
    // The page's toast host: what the page reports shows there, as its view shows it.
    std::optional<SnackHandle> pageHost;
    // Connect before the action under test, or its report is lost and a check for "no toast"
    // proves nothing. failed carries a key, translated here; imageRefused carries finished text,
    // shown as it is.
    void showReports(TicketThreadPresenter& page) {
        connect(&page, &TicketThreadPresenter::failed, this, [this](const QString& key) {
            if (pageHost) pageHost->show(localizationProvider().t(key));
        });
        connect(&page, &TicketThreadPresenter::imageRefused, this, [this](const QString& text) {
            if (pageHost) pageHost->show(text);
        });
    }

    // Signed in against a fresh server.
    void givenServerUser() {
        server = std::make_unique<TestServer>();
        QVERIFY(server->isRunning());
        // The address is known only once the server runs, and it is set before the client is
        // built. cleanup() removes it again, so that no later test inherits the address of a
        // server that is gone.
        qputenv("KORVALT_API_URL", server->baseUrl().toUtf8());
        transport = std::make_shared<CountingTransport>();
        env = std::make_unique<ClientEnv>(transport);
        QVERIFY(!server->createUser(kEmail, kPassword).isEmpty());
        waitForTask(sessionProvider().login(kEmail, kPassword));
        QVERIFY(sessionProvider().signedIn());
    }
    TicketInfo givenTicket(const QList<PendingImage>& images = {}) {
        TicketInfo created = waitForTask(ticketsApiProvider().create(
            QStringLiteral("Invoice PDF"), QStringLiteral("billing"), QStringLiteral("high"),
            QStringLiteral("The total is cut"), images));
        // Signing in and creating the ticket have left their paths here; clearing them lets a test
        // compare the list with the page's own requests.
        transport->paths.clear();
        return created;
    }
    // Signed in with scripted replies: ticket 5 answers with scriptedThread()
    // unless a queued reply comes first.
    void givenScriptedTicket(const QByteArray& thread = scriptedThread()) {
        env = std::make_unique<ClientEnv>();
        env->givenSignedIn();
        // The thread is captured by value, because the handler runs after this helper has returned
        // and the argument may be a temporary.
        env->fake().setHandler([thread](const HttpRequest& request) {
            // Only a GET whose path ends in the ticket itself gets the thread. A POST to
            // /tickets/5/messages or an attachment's path falls through to the empty object.
            if (request.method == "GET" &&
                request.url.path().endsWith(QStringLiteral("/tickets/5")))
                return HttpResponse::reply(200, thread);
            return HttpResponse::reply(200, "{}");
        });
    }
    // The page as it is pushed: built, then given its ticket.
    void open(TicketThreadPresenter& page, qint64 id) {
        // Connected before the id is set, since setting the id starts the first load and that may
        // already have something to report.
        showReports(page);
        page.setTicketId(id);
        // loading() also turns false when the load fails, so a test that depends on the
        // conversation has to check shown() as well.
        QTRY_VERIFY(!page.loading());
    }
    static SnackHost *toasts() { return &snackHostProvider(); }

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        localizationProvider().setLanguage(QStringLiteral("en"));
        layer = std::make_unique<QQuickItem>();
        pageItem = std::make_unique<QQuickItem>();
        snackHostProvider().attachLayer(layer.get());
        // The handle is taken from pageItem, so the item has to exist first; cleanup() lets them
        // go in the reverse order.
        pageHost = SnackHost::capture(pageItem.get());
    }
    void cleanup() {
        // The toast host outlives the test, so a toast left up would make isShown() true in the
        // next one.
        toasts()->dismiss(toasts()->toastId());
        // A sync may still be talking to the real server, which is destroyed below. Tests with
        // scripted replies have no server and skip the wait, as does the test that stops its
        // server itself.
        if (env && server && sessionProvider().signedIn())
            QTRY_VERIFY(!syncEngineProvider().syncing());
        SavePanel::setInstance(nullptr);
        // The client goes before the server it talks to.
        env.reset();
        server.reset();
        transport.reset();
        pageHost.reset();
        pageItem.reset();
        layer.reset();
        qunsetenv("KORVALT_API_URL");
    }

    void opensWithOneLoadAndShowsTheConversation_data() {
        QTest::addColumn<bool>("whileBuilt");
        QTest::newRow("id given while the page is built") << true;
        QTest::newRow("id given afterwards") << false;
    }
    void opensWithOneLoadAndShowsTheConversation() {
        QFETCH(bool, whileBuilt);
        givenServerUser();
        // 18 letters and ".png" make 22 characters, the longest label shown whole; the second name
        // has one letter more and is cut.
        const QString name22 = QStringLiteral("abcdefghijklmnopqr.png");
        const QString name23 = QStringLiteral("abcdefghijklmnopqrs.png");
        QCOMPARE(name22.size(), 22);
        const TicketInfo ticket =
            givenTicket({{name22, pngBytes(8)}, {name23, pngBytes(9, Qt::blue)}});
        // Staff's answer is given on the server's side, which also turns the ticket's status to
        // "answered". It does not pass through the client's transport, so the recorded paths stay
        // empty until the page loads.
        QCOMPARE(
            server->admin({"reply-ticket", QString::number(ticket.id), "We are on it"}).exitCode,
            0);

        TicketThreadPresenter page;
        QAbstractItemModelTester tester(page.messages());
        QSignalSpy scrolled(&page, &TicketThreadPresenter::scrollToEnd);
        // Until a ticket has been loaded the page has the general title, counts as loading and
        // offers no closing.
        QCOMPARE(page.title(), Localization::text("support.title"));
        QVERIFY(page.loading());
        QVERIFY(!page.canClose());
        showReports(page);
        if (whileBuilt) {
            // classBegin() and componentComplete() enclose the building of an object in QML. An id
            // set between them must wait; the 20 ms give a load started too early time to show up
            // in the paths.
            page.classBegin();
            page.setTicketId(ticket.id);
            QTest::qWait(20);
            QVERIFY(transport->paths.isEmpty());
            page.componentComplete();
        } else {
            page.setTicketId(ticket.id);
        }
        QTRY_VERIFY(page.shown());
        QTRY_COMPARE(scrolled.count(), 1);
        // The whole list is compared, so a second load or a request to another path fails here,
        // whichever way the id was given.
        QCOMPARE(transport->paths, QStringList{QStringLiteral("tickets/%1").arg(ticket.id)});

        QCOMPARE(page.title(), QStringLiteral("Invoice PDF"));
        QCOMPARE(page.status(), QStringLiteral("answered"));
        QCOMPARE(page.statusText(), Localization::text("support.status_answered") +
                                        QStringLiteral(" · ") +
                                        Localization::text("support.priority_high"));
        QCOMPARE(page.statusIcon(), QStringLiteral("forum"));
        QVERIFY(page.canClose());
        QVERIFY(!page.closed());

        QCOMPARE(page.messages()->count(), 2);
        QVERIFY(!roleAt(page, 0, TicketMessageListModel::FromAdminRole).toBool());
        QCOMPARE(roleAt(page, 0, TicketMessageListModel::BodyRole).toString(),
                 QStringLiteral("The total is cut"));
        QVERIFY(!roleAt(page, 0, TicketMessageListModel::DateTextRole).toString().isEmpty());
        QCOMPARE(attachmentAt(page, 0, 0).value(QStringLiteral("label")).toString(), name22);
        // Of "abcdefghijklmnopqrs.png" the first 22 characters are "abcdefghijklmnopqrs.pn", and
        // the ellipsis follows. Only the label is cut: the name below stays whole.
        QCOMPARE(attachmentAt(page, 0, 1).value(QStringLiteral("label")).toString(),
                 name23.left(22) + QStringLiteral("…"));
        QCOMPARE(attachmentAt(page, 0, 1).value(QStringLiteral("name")).toString(), name23);
        QCOMPARE(attachmentAt(page, 0, 1).value(QStringLiteral("mime")).toString(),
                 QStringLiteral("image/png"));
        QVERIFY(roleAt(page, 1, TicketMessageListModel::FromAdminRole).toBool());
        QCOMPARE(roleAt(page, 1, TicketMessageListModel::BodyRole).toString(),
                 QStringLiteral("We are on it"));
    }

    void statusBar_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("canClose");
        QTest::newRow("open, high") << "open"
                                    << "high"
                                    << Localization::text("support.status_open") + " · " +
                                           Localization::text("support.priority_high")
                                    << "forum" << true;
        // The closed note takes the place of both status and priority, so "low" appears nowhere in
        // the expected text.
        QTest::newRow("closed") << "closed"
                                << "low" << Localization::text("support.closed_note") << "lock"
                                << false;
        // "pending" is handled like "open": its label key is made from the status text, and the
        // ticket can still be closed.
        QTest::newRow("a status of its own")
            << "pending"
            << "normal"
            << Localization::text("support.status_pending") + " · " +
                   Localization::text("support.priority_normal")
            << "forum" << true;
    }
    void statusBar() {
        QFETCH(QString, status);
        QFETCH(QString, priority);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(bool, canClose);
        givenScriptedTicket(scriptedThread(status, priority));
        TicketThreadPresenter page;
        open(page, kScriptedId);
        QVERIFY(page.shown());
        QCOMPARE(page.statusText(), text);
        QCOMPARE(page.statusIcon(), icon);
        QCOMPARE(page.canClose(), canClose);
        // Closed and closable are opposites only once a ticket is shown; a page that is still
        // loading cannot be closed either.
        QCOMPARE(page.closed(), !canClose);
    }

    void replyClearsTheFieldAndImagesAndShowsItLast() {
        givenServerUser();
        const TicketInfo ticket = givenTicket();
        TicketThreadPresenter page;
        open(page, ticket.id);
        // The blanks and the line break at the ends are trimmed before sending; the message
        // checked below has neither.
        page.setReply(QStringLiteral("  Thanks, see the picture \n"));
        page.images()->append({QStringLiteral("shot.png"), pngBytes(6)});
        QSignalSpy busy(&page, &TicketThreadPresenter::busyChanged);
        waitForTask(page.sendTask());
        // One change when the send starts and one when it ends.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!page.busy());
        QVERIFY(page.reply().isEmpty());
        QCOMPARE(page.images()->count(), 0);
        // The ticket began with one message, so the reply is row 1, the last, without the test
        // asking for a reload.
        QCOMPARE(page.messages()->count(), 2);
        QCOMPARE(roleAt(page, 1, TicketMessageListModel::BodyRole).toString(),
                 QStringLiteral("Thanks, see the picture"));
        QVERIFY(!roleAt(page, 1, TicketMessageListModel::FromAdminRole).toBool());
        QCOMPARE(attachmentAt(page, 1, 0).value(QStringLiteral("name")).toString(),
                 QStringLiteral("shot.png"));
        QVERIFY(!toasts()->isShown());
    }

    void replyOfBlanksSendsNothing() {
        givenServerUser();
        const TicketInfo ticket = givenTicket();
        TicketThreadPresenter page;
        open(page, ticket.id);
        // open() has recorded the path of the first load, which would hide whether the send made a
        // request.
        transport->paths.clear();
        page.setReply(QStringLiteral(" \n\t "));
        QSignalSpy busy(&page, &TicketThreadPresenter::busyChanged);
        waitForTask(page.sendTask());
        // Gives a request started by mistake time to reach the transport before the list is
        // checked.
        QTest::qWait(20);
        QVERIFY(transport->paths.isEmpty());
        QCOMPARE(busy.count(), 0);
        // The field keeps its blanks untouched: it is cleared by a reply that was sent, not by one
        // that was skipped.
        QCOMPARE(page.reply(), QStringLiteral(" \n\t "));
        QVERIFY(!toasts()->isShown());
    }

    void secondSendWhileBusyIsIgnored() {
        givenScriptedTicket();
        TicketThreadPresenter page;
        open(page, kScriptedId);
        page.setReply(QStringLiteral("Thanks"));
        // Holding the answer keeps the first send running, so the page is certain to be busy when
        // the second one comes.
        env->fake().hold(QStringLiteral("/messages"));
        auto first = page.sendTask();
        QTRY_COMPARE(env->fake().waiting(), 1);
        QVERIFY(page.busy());
        QVERIFY(!page.canAddImage());
        // This must end while the first send is still held. If the second waited its turn behind
        // the first, the test would hang here, as release() comes only afterwards.
        waitForTask(page.sendTask());
        env->fake().release();
        waitForTask(std::move(first));
        QCOMPARE(env->fake().requestsTo(QStringLiteral("tickets/5/messages")).size(), 1);
        QVERIFY(!page.busy());
        QVERIFY(page.canAddImage());
    }

    void failuresOfReplyAndClose_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");  // 0: no reply at all
        QTest::addColumn<QByteArray>("body");
        // True for a 401 and for the 403 whose message is account_disabled; the other failures
        // leave the user signed in.
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("reply, server error") << "reply" << 500 << QByteArray("{}") << false;
        QTest::newRow("reply, no connection") << "reply" << 0 << QByteArray() << false;
        QTest::newRow("reply, refused text")
            << "reply" << 422 << QByteArray(R"({"message":"validation"})") << false;
        QTest::newRow("reply, signed out elsewhere") << "reply" << 401 << QByteArray("{}") << true;
        QTest::newRow("reply, disabled account")
            << "reply" << 403 << QByteArray(R"({"message":"account_disabled"})") << true;
        QTest::newRow("close, server error") << "close" << 500 << QByteArray("{}") << false;
        QTest::newRow("close, no connection") << "close" << 0 << QByteArray() << false;
        QTest::newRow("close, signed out elsewhere") << "close" << 401 << QByteArray("{}") << true;
    }
    void failuresOfReplyAndClose() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedOut);
        givenScriptedTicket();
        TicketThreadPresenter page;
        open(page, kScriptedId);
        page.setReply(QStringLiteral("Thanks"));
        page.images()->append({QStringLiteral("shot.png"), pngBytes(6)});
        // Queued after open() has finished its load, so the next request, the reply or the close,
        // is the one that takes it.
        env->fake().enqueue(scriptedFailure(status, body));
        if (operation == QLatin1String("reply"))
            waitForTask(page.sendTask());
        else
            waitForTask(page.closeTask());
        QCOMPARE(sessionProvider().signedIn(), !signedOut);
        // A sign-out speaks for itself: the page goes, without a toast.
        QCOMPARE(toasts()->isShown(), !signedOut);
        if (!signedOut) QCOMPARE(toasts()->message(), Localization::text("support.send_failed"));
        // The draft survives a failure of either operation, so the user can send again without
        // typing or choosing images anew.
        QCOMPARE(page.reply(), QStringLiteral("Thanks"));
        QCOMPARE(page.images()->count(), 1);
        QVERIFY(!page.busy());
        QVERIFY(page.shown());
        // A close that failed must not show the ticket as closed.
        QVERIFY(!page.closed());
    }

    void replyToAStoppedServerKeepsTextAndImages() {
        givenServerUser();
        const TicketInfo ticket = givenTicket();
        TicketThreadPresenter page;
        open(page, ticket.id);
        // The server stops only after the conversation is loaded, so this send fails on a real
        // connection instead of a scripted reply.
        server.reset();
        page.setReply(QStringLiteral("Anyone there?"));
        page.images()->append({QStringLiteral("shot.png"), pngBytes(6)});
        waitForTask(page.sendTask());
        QCOMPARE(toasts()->message(), Localization::text("support.send_failed"));
        QCOMPARE(page.reply(), QStringLiteral("Anyone there?"));
        QCOMPARE(page.images()->count(), 1);
        // A reply is not shown ahead of the server's answer, so the failed one leaves only the
        // first message.
        QCOMPARE(page.messages()->count(), 1);
        QVERIFY(!page.busy());
    }

    void closingShowsTheClosedTicketAndAReplyReopensIt() {
        givenServerUser();
        const TicketInfo ticket = givenTicket();
        TicketThreadPresenter page;
        open(page, ticket.id);
        waitForTask(page.closeTask());
        QVERIFY(page.closed());
        QVERIFY(!page.canClose());
        QCOMPARE(page.status(), QStringLiteral("closed"));
        QCOMPARE(page.statusText(), Localization::text("support.closed_note"));
        QCOMPARE(page.statusIcon(), QStringLiteral("lock"));
        QVERIFY(!toasts()->isShown());

        page.setReply(QStringLiteral("One more thing"));
        // A closed ticket still takes replies. The new status shows once the send has ended, with
        // no load() from the test.
        waitForTask(page.sendTask());
        QCOMPARE(page.status(), QStringLiteral("open"));
        QVERIFY(!page.closed());
        QVERIFY(page.canClose());
        QCOMPARE(page.messages()->count(), 2);
    }

    void sameAttachmentIsDownloadedOnce() {
        givenServerUser();
        const QByteArray blue = pngBytes(9, Qt::blue);
        const TicketInfo ticket = givenTicket({{QStringLiteral("blue.png"), blue}});
        TicketThreadPresenter page;
        open(page, ticket.id);
        const qint64 id = attachmentAt(page, 0, 0).value(QStringLiteral("id")).toLongLong();
        QSignalSpy ready(&page, &TicketThreadPresenter::attachmentReady);
        QVERIFY(waitForTask(page.openAttachmentTask(id)));
        // The second call is served from the bytes kept by the first: one request in all, yet
        // attachmentReady comes each time, so that the view can react to each tap.
        QVERIFY(waitForTask(page.openAttachmentTask(id)));
        QCOMPARE(transport->paths.count(QStringLiteral("tickets/attachments/%1").arg(id)), 1);
        QCOMPARE(page.attachmentBytes(id), blue);
        QCOMPARE(ready.count(), 2);
        // The second signal is checked because it came without a download; it must still carry id,
        // name and type.
        QCOMPARE(ready.at(1).at(0).toLongLong(), id);
        QCOMPARE(ready.at(1).at(1).toString(), QStringLiteral("blue.png"));
        QCOMPARE(ready.at(1).at(2).toString(), QStringLiteral("image/png"));
    }

    void failedDownloadToastsLoadFailedAndKeepsTheSession() {
        givenScriptedTicket();
        TicketThreadPresenter page;
        open(page, kScriptedId);
        QSignalSpy ready(&page, &TicketThreadPresenter::attachmentReady);
        // Even a 401 here is not handed to the session.
        env->fake().enqueue(HttpResponse::reply(401, "{}"));
        QVERIFY(!waitForTask(page.openAttachmentTask(kScriptedAttachment)));
        QCOMPARE(toasts()->message(), Localization::text("support.load_failed"));
        QVERIFY(sessionProvider().signedIn());
        QCOMPARE(ready.count(), 0);
        QVERIFY(page.attachmentBytes(kScriptedAttachment).isEmpty());
        // Nothing was kept of the failure: the next tap downloads.
        env->fake().enqueue(HttpResponse::reply(200, "PNG"));
        QVERIFY(waitForTask(page.openAttachmentTask(kScriptedAttachment)));
        // These three bytes are no real image: the presenter hands on what was downloaded without
        // decoding it.
        QCOMPARE(page.attachmentBytes(kScriptedAttachment), QByteArray("PNG"));
        QCOMPARE(env->fake().requestsTo(QStringLiteral("tickets/attachments/9")).size(), 2);
    }

    void savingSuggestsABareFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("plain") << "shot.png"
                               << "shot.png";
        QTest::newRow("climbing out with slashes") << "../../etc/evil.png"
                                                   << "evil.png";
        // Backslashes separate folders here too, on whatever system the test runs, so just the
        // part after the last one is left.
        QTest::newRow("backslashes") << "..\\..\\Startup\\evil.png"
                                     << "evil.png";
        // Nothing is left after the last slash, so the fallback name is used.
        QTest::newRow("a folder only") << "../"
                                       << "image";
        // There is no separator to cut at, but ".." names the parent folder and cannot serve as a
        // file name.
        QTest::newRow("dots only") << ".."
                                   << "image";
        QTest::newRow("no name") << ""
                                 << "image";
    }
    void savingSuggestsABareFileName() {
        QFETCH(QString, name);
        QFETCH(QString, suggested);
        // The name reaches the page inside the server's reply, the way a name given by another
        // user's device would.
        givenScriptedTicket(scriptedThread(QStringLiteral("open"), QStringLiteral("normal"), name));
        FakeSavePanel *panel = FakeSavePanel::install();
        TicketThreadPresenter page;
        open(page, kScriptedId);
        const QByteArray bytes = pngBytes(5);
        env->fake().enqueue(HttpResponse::reply(200, bytes));
        QVERIFY(waitForTask(page.openAttachmentTask(kScriptedAttachment)));
        // Saving writes the bytes that opening has fetched. A second download would get the
        // handler's "{}" and fail the comparison of the file below.
        QVERIFY(waitForTask(page.saveAttachmentTask(kScriptedAttachment)));
        QCOMPARE(panel->suggestedNames, QStringList{suggested});
        QCOMPARE(panel->mimeTypes, QStringList{QStringLiteral("image/png")});
        QFile saved(panel->lastPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes);
    }

    void savingFailsSilently_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("panel fails") << int(FakeSavePanel::Answer::Fail);
        QTest::newRow("user cancels") << int(FakeSavePanel::Answer::Cancel);
    }
    void savingFailsSilently() {
        QFETCH(int, answer);
        givenScriptedTicket();
        FakeSavePanel *panel = FakeSavePanel::install();
        panel->answer = FakeSavePanel::Answer(answer);
        TicketThreadPresenter page;
        open(page, kScriptedId);
        env->fake().enqueue(HttpResponse::reply(200, "PNG"));
        QVERIFY(waitForTask(page.openAttachmentTask(kScriptedAttachment)));
        QVERIFY(!waitForTask(page.saveAttachmentTask(kScriptedAttachment)));
        // The panel was asked once, so the false result comes from its answer and not from missing
        // bytes. Neither a failure nor a cancel raises a toast.
        QCOMPARE(panel->suggestedNames.size(), 1);
        QVERIFY(!toasts()->isShown());
    }

    // Opening is the precondition for saving: without downloaded bytes the task gives false before
    // the panel is asked, so the user never chooses a place for nothing.
    void savingWhatWasNeverOpenedDoesNothing() {
        givenScriptedTicket();
        FakeSavePanel *panel = FakeSavePanel::install();
        TicketThreadPresenter page;
        open(page, kScriptedId);
        QVERIFY(!waitForTask(page.saveAttachmentTask(kScriptedAttachment)));
        QVERIFY(panel->suggestedNames.isEmpty());
    }

    void failedReloadKeepsWhatIsShown_data() {
        QTest::addColumn<int>("status");  // 0: no reply at all
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("no connection") << 0 << QByteArray();
        // A reply with status 200 whose ticket is an array, not an object, must count as a failed
        // load and not replace the ticket on the page.
        QTest::newRow("unreadable reply") << 200 << QByteArray(R"({"ticket":[]})");
    }
    void failedReloadKeepsWhatIsShown() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        givenScriptedTicket();
        TicketThreadPresenter page;
        open(page, kScriptedId);
        // The spies start after the first load, so the counts below belong to the reloads alone.
        QSignalSpy state(&page, &TicketThreadPresenter::viewStateChanged);
        QSignalSpy ticket(&page, &TicketThreadPresenter::ticketChanged);
        env->fake().enqueue(scriptedFailure(status, body));
        waitForTask(page.loadTask());
        QVERIFY(page.shown());
        QVERIFY(!page.loadFailed());
        // No change at all, not even to loading and back: a reload leaves the conversation on the
        // page while it runs.
        QCOMPARE(state.count(), 0);
        QCOMPARE(ticket.count(), 0);
        QCOMPARE(page.title(), QStringLiteral("Printer"));
        QCOMPARE(page.messages()->count(), 2);
        QVERIFY(!toasts()->isShown());
        // The same ticket again: the messages are read anew, the header stays quiet.
        waitForTask(page.loadTask());
        // The queued failure is used up, so this load succeeded with the handler's unchanged
        // thread; an equal ticket emits no ticketChanged.
        QCOMPARE(ticket.count(), 0);
        QCOMPARE(state.count(), 0);
    }

    void failedFirstLoadOffersARetry_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("signed out elsewhere") << 401 << true;
    }
    void failedFirstLoadOffersARetry() {
        QFETCH(int, status);
        QFETCH(bool, signedOut);
        givenScriptedTicket();
        TicketThreadPresenter page;
        showReports(page);
        // Must be queued before the id is set, as that starts the load which is to fail.
        env->fake().enqueue(HttpResponse::reply(status, "{}"));
        page.setTicketId(kScriptedId);
        QTRY_VERIFY(page.loadFailed());
        QVERIFY(!page.loading());
        QCOMPARE(page.title(), Localization::text("support.title"));
        QCOMPARE(sessionProvider().signedIn(), !signedOut);
        // A failed first load is shown by the page's own state, so it raises no toast, unlike a
        // failed reply.
        QVERIFY(!toasts()->isShown());
        // With the session gone there is nothing left to retry as this user.
        if (signedOut) return;
        // Retry: the ring while it runs, then the conversation.
        env->fake().hold(QStringLiteral("/tickets/5"));
        page.load();
        // Without the hold the answer could arrive before loading() is looked at.
        QTRY_COMPARE(env->fake().waiting(), 1);
        QVERIFY(page.loading());
        env->fake().release();
        QTRY_VERIFY(page.shown());
        QCOMPARE(page.title(), QStringLiteral("Printer"));
    }

    void replyIsRefusedPastItsLimit() {
        TicketThreadPresenter page;
        QSignalSpy changed(&page, &TicketThreadPresenter::replyChanged);
        // One letter too many: the text is cut to the limit, so the field holds its beginning and
        // does not stay empty.
        page.setReply(QString(TicketThreadPresenter::kMaxReplyLength + 1, u'a'));
        QCOMPARE(page.reply().size(), TicketThreadPresenter::kMaxReplyLength);
        // Cut to the limit, this is the same text as before, so the signal count stays at one.
        page.setReply(QString(TicketThreadPresenter::kMaxReplyLength + 7, u'a'));
        QCOMPARE(changed.count(), 1);
    }

    void fourthImageCannotBeAdded() {
        TicketThreadPresenter page;
        QSignalSpy can(&page, &TicketThreadPresenter::canAddImageChanged);
        for (int i = 0; i < 3; ++i)
            page.images()->append({QStringLiteral("%1.png").arg(i), QByteArray("x")});
        QVERIFY(!page.canAddImage());
        // The first two images leave room for more, so the value changes just once, with the
        // third.
        QCOMPARE(can.count(), 1);
        // This class installs no fake open panel: the full list has to end the task before a panel
        // is asked. The empty result also means that there is no refusal to show.
        QVERIFY(!waitForTask(addPendingImage(page.images())));
        QCOMPARE(page.images()->count(), 3);
    }
};

KORVALT_TEST_MAIN(TestTicketThreadScreen)

}  // namespace tst_ticket_thread_screen
#include "tst_ticket_thread_screen.moc"
