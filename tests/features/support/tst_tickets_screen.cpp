// The ticket list and the new-ticket sheet: against the real server where
// the server's behaviour matters, against scripted replies where a reply's
// timing or shape does.
#include "core/l10n/localization.h"
#include "core/platform/http_transport.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/utils/formats.h"
#include "core/widgets/snack_host.h"
#include "features/support/tickets_screen_presenter.h"

#include "support/fake_http_transport.h"
#include "support/fake_open_panel.h"
#include "support/test_images.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/ticket_json.h"
#include "support/wait_for.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tst_tickets_screen {

namespace {

const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("password123");

// The expected text comes from the current language's wording and digits, so the language must be
// set before this is called. A test that wants certain digits has to look for them itself, as
// rowTexts() does.
QString unreadPill(qint64 count) {
    return localizationProvider().t(QStringLiteral("support.unread"),
                                    {{QStringLiteral("count"), Formats::number(count)}});
}

QVariant role(const TicketListModel& model, int row, TicketListModel::Role role) {
    return model.data(model.index(row), role);
}

// Wraps an array of tickets in the object the list call expects, with status 200. An empty array
// gives a valid reply with no tickets.
HttpResponse listReply(const Json& tickets) {
    return HttpResponse::reply(200, QByteArray::fromStdString(Json{{"tickets", tickets}}.dump()));
}

}  // namespace

}  // namespace tst_tickets_screen
// Lets QTest carry an HttpResponse in a data column. The macro has to stand at global scope, which
// is why the namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(HttpResponse)
namespace tst_tickets_screen {

// The fixture prepares no client by itself. A test calls givenSignedInOnServer() or
// givenSignedInOnFake() first, or neither when it only exercises the form or the model.
class TestTicketsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Null in tests that need no client, which is why cleanup() checks it before asking for the
    // session.
    std::unique_ptr<ClientEnv> env;
    QString serverToken;  // the same user's, for looking at the server's side
    // Shared by all tests of the run. A file written again under the same name replaces the
    // earlier one, because opening for writing truncates it.
    QTemporaryDir dir;
    // Set anew by init() for each test. Its nextPath is the answer to the next pick, and its calls
    // count shows whether the panel was opened.
    FakeOpenPanel *panel = nullptr;
    // A window with a toast layer, so that the toasts can be read.
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *page = nullptr;

    // The user is created on the server first and then signed in through the client's own login,
    // so the session is a real one. The token from createUser() stays apart from it and serves
    // requests that bypass the client.
    void givenSignedInOnServer() {
        server = std::make_unique<TestServer>();
        QVERIFY(server->isRunning());
        qputenv("KORVALT_API_URL", server->baseUrl().toUtf8());
        env = std::make_unique<ClientEnv>(std::make_shared<NetworkHttpTransport>());
        serverToken = server->createUser(kEmail, kPassword);
        QVERIFY(!serverToken.isEmpty());
        waitForTask(sessionProvider().login(kEmail, kPassword));
        QVERIFY(sessionProvider().signedIn());
    }
    // Signing in this way leaves no request in the fake's log, so a test may expect the log to be
    // empty afterwards.
    void givenSignedInOnFake() {
        env = std::make_unique<ClientEnv>();
        env->givenSignedIn();
        QVERIFY(sessionProvider().signedIn());
    }
    // Needs an env made by givenSignedInOnFake(), since the pointer is used unchecked.
    FakeHttpTransport& fake() const { return env->fake(); }

    // The content is a PNG whatever the name says, BLUE.JPG included. The file is closed when the
    // function returns, so its bytes are on disk before the path is used. An empty path means it
    // could not be opened.
    QString pngFile(const QString& name, QColor colour = Qt::red) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(pngBytes(6, colour));
        return path;
    }
    // Fills the file with the letter x, so it is no image of any kind. A sheet that accepts it has
    // judged it by name and size.
    QString fileOfSize(const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(QByteArray(size, 'x'));
        return path;
    }
    // The toast shown since `before` (a toast id), or empty when none was.
    static QString toastSince(int before) {
        // A toast counts only while it is on show and carries another id than `before`. One that
        // has already gone reads as empty too, so ask soon after the action.
        const SnackHost *host = &snackHostProvider();
        return host->isShown() && host->toastId() != before ? host->message() : QString();
    }
    // Take this before the action under test and hand it to toastSince() afterwards.
    static int currentToast() { return snackHostProvider().toastId(); }

    // What a sheet reported for its toasts, as the view would show them.
    QStringList shown;
    // The two signals differ in what they carry: failed sends a translation key, which is
    // translated here, while imageRefused sends text that is ready to show. Both end up in `shown`
    // in the order they came. Call it before the action whose reports matter.
    void watch(NewTicketFormController& sheet) {
        connect(&sheet, &NewTicketFormController::failed, this,
                [this](const QString& key) { shown.append(localizationProvider().t(key)); });
        connect(&sheet, &NewTicketFormController::imageRefused, this,
                [this](const QString& message) { shown.append(message); });
    }

    // A sheet filled in as the user would, its reports watched.
    std::unique_ptr<NewTicketFormController> filledSheet(const QString& subject,
                                                         const QString& message) {
        auto sheet = std::make_unique<NewTicketFormController>();
        watch(*sheet);
        sheet->setSubject(subject);
        sheet->setMessage(message);
        return sheet;
    }
    // The path is laid ready before the task runs, because the panel answers from nextPath. A
    // sheet that is already full never opens the panel, and the path is then left unused.
    void addImage(NewTicketFormController& sheet, const QString& path) {
        panel->nextPath = path;
        waitForTask(sheet.addImageTask());
    }

  private slots:
    void initTestCase() {
        localizationProvider().init();
        QVERIFY(dir.isValid());
        window = std::make_unique<QQuickWindow>();
        // The item is a child of the window's content item and is deleted with the window, so
        // nothing else has to free it.
        snackHostProvider().attachLayer(new QQuickItem(window->contentItem()));
        page = new QQuickItem(window->contentItem());
    }
    void init() {
        shown.clear();
        // rowTexts() switches to Persian, and the language outlives the client. Setting it here
        // keeps the later comparisons with English texts valid.
        localizationProvider().setLanguage(QStringLiteral("en"));
        panel = FakeOpenPanel::install();
    }
    void cleanup() {
        // A sync still running needs the client and its server, so it is waited for before either
        // is torn down. Tests without a client, or whose user was signed out, have nothing to wait
        // for.
        if (env && sessionProvider().signedIn()) QTRY_VERIFY(!syncEngineProvider().syncing());
        // The client goes before the server it talks to.
        env.reset();
        server.reset();
        OpenPanel::setInstance(nullptr);
        qunsetenv("KORVALT_API_URL");
    }
    void cleanupTestCase() { window.reset(); }

    // ---- the list ----

    void loadsIntoTheEmptyState() {
        givenSignedInOnServer();
        TicketsScreenPresenter screen;
        // A new presenter counts as loading before load() was ever called, so the empty state
        // appears only after the server has confirmed that there are no tickets.
        QCOMPARE(screen.state(), TicketsScreenPresenter::Loading);
        waitForTask(screen.loadTask());
        QCOMPARE(screen.state(), TicketsScreenPresenter::Empty);
        QCOMPARE(screen.tickets()->count(), 0);
    }

    void createdTicketsReachTheServerWithTheirImages() {
        givenSignedInOnServer();
        // The blanks and line breaks around both texts are there to be trimmed: the server must
        // receive "Invoice PDF" and "The total is cut".
        auto sheet = filledSheet(QStringLiteral("  Invoice PDF  "),
                                 QStringLiteral("\n The total is cut \n"));
        sheet->setCategory(QStringLiteral("billing"));
        sheet->setPriority(QStringLiteral("high"));
        addImage(*sheet, pngFile(QStringLiteral("red.png")));
        addImage(*sheet, pngFile(QStringLiteral("BLUE.JPG"), Qt::blue));
        QCOMPARE(sheet->images()->count(), 2);
        // The spy has to exist before the submit, since the signal is sent while the task runs.
        QSignalSpy created(sheet.get(), &NewTicketFormController::created);
        QVERIFY(waitForTask(sheet->submitTask()));
        QCOMPARE(created.count(), 1);
        const qint64 id = created.first().first().toLongLong();
        // The sheet closes with the ticket; until then it stays busy.
        QVERIFY(sheet->busy());

        // Asks the server directly with the second token, so a mistake in the client's own reading
        // of tickets cannot hide one in what was sent.
        const TestServer::Reply reply =
            server->get(QStringLiteral("tickets/%1").arg(id), serverToken);
        QCOMPARE(reply.status, 200);
        const Json& ticket = reply.json["ticket"];
        QCOMPARE(ticket["subject"].get<std::string>(), "Invoice PDF");
        QCOMPARE(ticket["category"].get<std::string>(), "billing");
        QCOMPARE(ticket["priority"].get<std::string>(), "high");
        const Json& first = reply.json["messages"][0];
        QCOMPARE(first["body"].get<std::string>(), "The total is cut");
        QCOMPARE(first["attachments"].size(), std::size_t(2));
        QCOMPARE(first["attachments"][0]["name"].get<std::string>(), "red.png");
        QCOMPARE(first["attachments"][1]["name"].get<std::string>(), "BLUE.JPG");

        // A second ticket with default choices and no images gives the list two rows to keep in
        // order.
        auto plain = filledSheet(QStringLiteral("Sync"), QStringLiteral("It stops"));
        QVERIFY(waitForTask(plain->submitTask()));

        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        QCOMPARE(screen.state(), TicketsScreenPresenter::List);
        // This separate call supplies the expected order: row 0 of the model must match the first
        // ticket the server returns, and row 1 the second.
        const QList<TicketInfo> listed = waitForTask(ticketsApiProvider().list());
        const TicketListModel& model = *screen.tickets();
        QCOMPARE(model.count(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(role(model, row, TicketListModel::TicketIdRole).toLongLong(), listed[row].id);
            QCOMPARE(role(model, row, TicketListModel::SubjectRole).toString(),
                     listed[row].subject);
            QCOMPARE(role(model, row, TicketListModel::StatusLabelRole).toString(),
                     Localization::text("support.status_open"));
            // The user's own messages do not count as unread, so neither new ticket has a pill.
            QCOMPARE(role(model, row, TicketListModel::UnreadTextRole).toString(), QString());
            QVERIFY(listed[row].lastMessageAt);
            QCOMPARE(role(model, row, TicketListModel::DateTextRole).toString(),
                     Formats::date(*listed[row].lastMessageAt));
        }
        // Which of the two tickets comes first is left to the server, so the row is found by its
        // id.
        const int invoiceRow = listed[0].id == id ? 0 : 1;
        QCOMPARE(role(model, invoiceRow, TicketListModel::PriorityRole).toString(),
                 QStringLiteral("high"));
        QCOMPARE(role(model, invoiceRow, TicketListModel::PriorityLabelRole).toString(),
                 Localization::text("support.priority_high"));
    }

    void staffRepliesShowAsAnsweredAndUnreadUntilRead() {
        givenSignedInOnServer();
        const TicketInfo ticket = waitForTask(ticketsApiProvider().create(
            QStringLiteral("Export"), QStringLiteral("technical"), QStringLiteral("normal"),
            QStringLiteral("Blank page"), {}));
        // Two answers rather than one, so that the pill has to show a count and not merely that
        // something is unread.
        for (const char *text : {"Looking at it", "Fixed in 1.0.1"})
            QCOMPARE(server
                         ->admin({QStringLiteral("reply-ticket"), QString::number(ticket.id),
                                  QString::fromLatin1(text)})
                         .exitCode,
                     0);
        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        const TicketListModel& model = *screen.tickets();
        QCOMPARE(role(model, 0, TicketListModel::StatusRole).toString(),
                 QStringLiteral("answered"));
        QCOMPARE(role(model, 0, TicketListModel::StatusLabelRole).toString(),
                 Localization::text("support.status_answered"));
        QCOMPARE(role(model, 0, TicketListModel::UnreadTextRole).toString(), unreadPill(2));

        // The conversation screen reads the thread; coming back reloads the list.
        (void)waitForTask(ticketsApiProvider().thread(ticket.id));
        // threadClosed() starts the reload without handing back a task, so the result is polled
        // for. The same model object is kept through the reload, which keeps the reference above
        // valid.
        screen.threadClosed();
        QTRY_COMPARE(role(model, 0, TicketListModel::UnreadTextRole).toString(), QString());
        // Reading clears the count but not the status: the ticket stays answered with nothing
        // unread.
        QCOMPARE(role(model, 0, TicketListModel::StatusRole).toString(),
                 QStringLiteral("answered"));
    }

    void rowTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("unread");  // a digit run the pill must hold, or empty
        QTest::addColumn<bool>("hasDate");
        QTest::addColumn<QString>("statusLabel");  // expected label
        QTest::newRow("twelve unread")
            << "en"
            << R"({"id":1,"unread":12,"last_message_at":"2026-03-01T10:00:00Z"})"
            << "12" << true << Localization::text("support.status_open");
        // The last column is empty, so the label is not compared in this row. Only the digits and
        // the missing date matter here.
        QTest::newRow("twelve unread in Persian digits")
            << "fa"
            << R"({"id":1,"unread":12,"status":"answered"})" << QStringLiteral("۱۲") << false
            << QString();
        QTest::newRow("none unread, no time")
            << "en"
            << R"({"id":1,"unread":0,"status":"closed"})"
            << "" << false << Localization::text("support.status_closed");
        // With no translation for "escalated" the label is the lookup key itself, so an unknown
        // status is still shown as something and does not fail the load.
        QTest::newRow("unknown status keeps its key") << "en"
                                                      << R"({"id":1,"status":"escalated"})"
                                                      << "" << false << "support.status_escalated";
    }
    void rowTexts() {
        QFETCH(QString, language);
        QFETCH(QString, json);
        QFETCH(QString, unread);
        QFETCH(bool, hasDate);
        QFETCH(QString, statusLabel);
        localizationProvider().setLanguage(language);
        givenSignedInOnFake();
        fake().enqueue(listReply(Json::array({Json::parse(json.toStdString())})));
        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        const TicketListModel& model = *screen.tickets();
        const QString pill = role(model, 0, TicketListModel::UnreadTextRole).toString();
        if (unread.isEmpty()) {
            QCOMPARE(pill, QString());
        } else {
            // The count is fixed at 12, so a row that expects a pill must have 12 unread in its
            // JSON.
            QCOMPARE(pill, unreadPill(12));
            // The line above builds its text with the same number format as the list, so a wrong
            // digit style could pass there. Looking for the digits themselves catches it.
            QVERIFY2(pill.contains(unread), qPrintable(pill));
        }
        QCOMPARE(role(model, 0, TicketListModel::DateTextRole).toString().isEmpty(), !hasDate);
        if (!statusLabel.isEmpty())
            QCOMPARE(role(model, 0, TicketListModel::StatusLabelRole).toString(), statusLabel);
    }

    // The rows cover a server failure, a connection that never came about, and two replies with
    // status 200 but the wrong shape. All of them must lead to the same error state.
    void failedFirstLoadShowsTheErrorStateUntilARetryWorks_data() {
        QTest::addColumn<HttpResponse>("failure");
        QTest::newRow("server error") << HttpResponse::reply(500, R"({"message":"oops"})");
        QTest::newRow("no connection") << HttpResponse::failure(QStringLiteral("refused"));
        QTest::newRow("tickets not a list") << HttpResponse::reply(200, R"({"tickets":{}})");
        QTest::newRow("id as text") << HttpResponse::reply(200, R"({"tickets":[{"id":"1"}]})");
    }
    void failedFirstLoadShowsTheErrorStateUntilARetryWorks() {
        QFETCH(HttpResponse, failure);
        givenSignedInOnFake();
        fake().enqueue(failure);
        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        QCOMPARE(screen.state(), TicketsScreenPresenter::Failed);
        // None of these failures ends the session. Only the 401 in unauthorisedSignsOut() does
        // that.
        QVERIFY(sessionProvider().signedIn());

        // The retry clears the error state at once and shows the ring.
        fake().hold(QStringLiteral("tickets"));
        // The reply is held back, so the state read on the next line is the one load() set before
        // it returned. The good reply is queued only after that check.
        screen.load();
        QCOMPARE(screen.state(), TicketsScreenPresenter::Loading);
        fake().enqueue(listReply(Json::array({ticketJson(3)})));
        fake().release();
        QTRY_COMPARE(screen.state(), TicketsScreenPresenter::List);
        QCOMPARE(screen.tickets()->count(), 1);
    }

    void failedReloadKeepsTheListWithoutAMessage() {
        givenSignedInOnServer();
        (void)waitForTask(ticketsApiProvider().create(
            QStringLiteral("Export"), QStringLiteral("technical"), QStringLiteral("normal"),
            QStringLiteral("Blank page"), {}));
        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        QCOMPARE(screen.state(), TicketsScreenPresenter::List);
        // No state change at all is expected, so a reload over a filled list must not even pass
        // through Loading. The two spies start after the first load, whose own signals would spoil
        // the counts.
        QSignalSpy states(&screen, &TicketsScreenPresenter::stateChanged);
        QSignalSpy resets(screen.tickets(), &QAbstractItemModel::modelReset);
        // Remembers the toast on show now, so that one left by an earlier test is not taken for a
        // new one.
        const int toast = currentToast();
        // Nothing listens there any more.
        qputenv("KORVALT_API_URL", "http://127.0.0.1:1");
        waitForTask(screen.loadTask());
        QCOMPARE(screen.state(), TicketsScreenPresenter::List);
        QCOMPARE(screen.tickets()->count(), 1);
        QCOMPARE(states.count(), 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(toastSince(toast), QString());
        QVERIFY(sessionProvider().signedIn());
    }

    // A 401 on loading the list signs the user out and also leaves the screen in its error state.
    // Sending a ticket treats the same status differently, see aFailedSendKeepsEverything_data().
    void unauthorisedSignsOut() {
        givenSignedInOnFake();
        fake().enqueueJson(401, Json{{"message", "unauthenticated"}});
        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        QVERIFY(!sessionProvider().signedIn());
        QCOMPARE(screen.state(), TicketsScreenPresenter::Failed);
    }

    void overlappingLoadsEachApplyTheirOwnResult() {
        givenSignedInOnFake();
        TicketsScreenPresenter screen;
        fake().hold(QStringLiteral("tickets"));
        screen.load();
        screen.load();
        // Two waiting requests show that the second load neither cancels the first nor joins it.
        QTRY_COMPARE(fake().waiting(), 2);
        fake().enqueue(listReply(Json::array({ticketJson(1)})));
        fake().enqueue(listReply(Json::array({ticketJson(1), ticketJson(2)})));
        // The replies are let through one at a time, and the first result is waited for before the
        // second goes. The list therefore has to show one ticket and then two, where a dropped
        // first result would never show one.
        fake().releaseOne();
        QTRY_COMPARE(screen.tickets()->count(), 1);
        fake().releaseOne();
        QTRY_COMPARE(screen.tickets()->count(), 2);
    }

    void sameTicketsInTheSameOrderUpdateRowsInPlace() {
        TicketListModel model;
        // Watches the model for the whole test and reports a failure when its signals and its rows
        // disagree, for example a move announced with the wrong positions.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto tickets = [](std::initializer_list<Json> maps) {
            QList<TicketInfo> list;
            for (const Json& map : maps) list.append(TicketInfo::fromMap(map));
            return list;
        };
        // The first fill comes before the spies, so its signals are not counted.
        model.setTickets(tickets({ticketJson(1), ticketJson(2)}));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Only the second ticket differs, now with three unread messages and another status. One
        // dataChanged for row 1 is expected and none for row 0.
        model.setTickets(tickets({ticketJson(1), ticketJson(2, "Help", 3, "answered")}));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(role(model, 1, TicketListModel::UnreadTextRole).toString(), unreadPill(3));

        model.setTickets(tickets({ticketJson(1), ticketJson(2, "Help", 3, "answered")}));
        QCOMPARE(changed.count(), 1);  // nothing moved

        // Another order moves rows and a missing ticket removes its row: the
        // list is still the same list, so nothing resets.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Swapping two rows takes a single move. The second ticket also goes back to its default
        // texts here, so data changes may come along and are not counted.
        model.setTickets(tickets({ticketJson(2), ticketJson(1)}));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(role(model, 0, TicketListModel::TicketIdRole).toLongLong(), 2);
        model.setTickets(tickets({ticketJson(2)}));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.count(), 1);
    }

    void comingBackFromAConversationReloadsEvenWhenNothingChanged() {
        givenSignedInOnFake();
        // A handler answers every request with the same ticket, so the reload finds nothing new.
        fake().setHandler(
            [](const HttpRequest&) { return listReply(Json::array({ticketJson(4)})); });
        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        QSignalSpy resets(screen.tickets(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(screen.tickets(), &QAbstractItemModel::dataChanged);
        // Counts the ticket requests alone, so other traffic of the signed-in client does not
        // disturb the comparison.
        const qsizetype before = fake().requestsTo(QStringLiteral("tickets")).size();
        screen.threadClosed();
        QTRY_COMPARE(fake().requestsTo(QStringLiteral("tickets")).size(), before + 1);
        QCOMPARE(screen.state(), TicketsScreenPresenter::List);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void aNewTicketReloadsTheListBeforeItsConversationOpens() {
        givenSignedInOnFake();
        fake().enqueue(listReply(Json::array()));
        TicketsScreenPresenter screen;
        waitForTask(screen.loadTask());
        QSignalSpy opened(&screen, &TicketsScreenPresenter::openThreadRequested);
        // Starts at -1 so that a signal that never came cannot be confused with an empty list. The
        // handler below notes the row count at the very moment the conversation is to open.
        int listedWhenOpened = -1;
        connect(&screen, &TicketsScreenPresenter::openThreadRequested, this,
                [&] { listedWhenOpened = screen.tickets()->count(); });

        // A dismissed sheet gives nothing to open.
        const qsizetype before = fake().requests.size();
        screen.ticketCreated(QVariant());
        // A request that should not happen cannot be waited for, so a short pause gives it the
        // chance to show up.
        QTest::qWait(20);
        QCOMPARE(fake().requests.size(), before);

        fake().hold(QStringLiteral("tickets"));
        screen.ticketCreated(QVariant(9.0));  // a JS number
        // The reload is on its way but held, and the conversation must not open until it is
        // answered. After the release the list holds ticket 9, so listedWhenOpened is 1.
        QTRY_COMPARE(fake().waiting(), 1);
        QTest::qWait(20);
        QCOMPARE(opened.count(), 0);
        fake().enqueue(listReply(Json::array({ticketJson(9)})));
        fake().release();
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toLongLong(), 9);
        QCOMPARE(listedWhenOpened, 1);
    }

    void resultsArrivingAfterThePageWentAreDropped() {
        givenSignedInOnFake();
        fake().hold();
        auto screen = std::make_unique<TicketsScreenPresenter>();
        auto sheet = filledSheet(QStringLiteral("Subject"), QStringLiteral("Body"));
        screen->load();
        sheet->submit();
        // Both requests must be under way before their owners are destroyed, or the test would not
        // reach the case it is about.
        QTRY_COMPARE(fake().waiting(), 2);
        screen.reset();
        sheet.reset();
        fake().enqueue(listReply(Json::array({ticketJson(1)})));
        fake().enqueueJson(201, Json{{"ticket", ticketJson(1)}});
        fake().release();
        QTRY_COMPARE(fake().waiting(), 0);
        // Leaves time for whatever still runs after the replies. There is no value to compare: the
        // test passes when the late results do not touch the destroyed screen and sheet.
        QTest::qWait(20);
    }

    // ---- the new-ticket sheet ----

    void startsWithTheDefaultChoices() {
        NewTicketFormController sheet;
        QCOMPARE(sheet.category(), QStringLiteral("technical"));
        QCOMPARE(sheet.priority(), QStringLiteral("normal"));
        QVERIFY(!sheet.busy());
        QVERIFY(sheet.canAddImage());
    }

    void blankSubjectOrMessageSendsNothing_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank subject") << "   "
                                       << "The PDF is blank";
        QTest::newRow("blank message") << "Export"
                                       << " \n\t ";
        QTest::newRow("both empty") << ""
                                    << "";
    }
    void blankSubjectOrMessageSendsNothing() {
        QFETCH(QString, subject);
        QFETCH(QString, message);
        givenSignedInOnFake();
        auto sheet = filledSheet(subject, message);
        QSignalSpy busy(sheet.get(), &NewTicketFormController::busyChanged);
        QVERIFY(!waitForTask(sheet->submitTask()));
        // Exactly one message is expected, even when both fields are empty.
        QCOMPARE(shown, QStringList{Localization::text("support.fill_required")});
        QVERIFY(fake().requests.isEmpty());
        // The texts are checked before the sheet turns busy, so the flag never flickers on for a
        // send that does not start.
        QCOMPARE(busy.count(), 0);
    }

    void textsStopAtTheirLimits() {
        NewTicketFormController sheet;
        QSignalSpy subjects(&sheet, &NewTicketFormController::subjectChanged);
        sheet.setSubject(QString(160, u's'));
        sheet.setSubject(QString(161, u's'));  // the 161st is refused
        QCOMPARE(sheet.subject().size(), 160);
        // The second call leaves the subject at the same 160 characters, so it must not announce a
        // change.
        QCOMPARE(subjects.count(), 1);
        sheet.setMessage(QString(5001, u'm'));
        QCOMPARE(sheet.message().size(), 5000);
        // A character outside the BMP is not split at the limit.
        sheet.setMessage(QString(4999, u'm') + QStringLiteral("😀"));
        // The emoji takes two UTF-16 units, making 5001 in all. A cut at 5000 would keep half of
        // it, so the whole character is dropped and 4999 units remain.
        QCOMPARE(sheet.message(), QString(4999, u'm'));
    }

    void picksThroughTheSheet_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("toast");  // empty: accepted
        QTest::newRow("upper-case JPG") << "PHOTO.JPG" << qint64(10) << "";
        QTest::newRow("bmp") << "old.bmp" << qint64(10) << "support.only_images";
        QTest::newRow("txt") << "notes.txt" << qint64(10) << "support.only_images";
        // The name as a whole is "png", but without a dot it has no extension and is refused.
        QTest::newRow("no dot") << "png" << qint64(10) << "support.only_images";
        // 4 MiB are 4 × 1,048,576 = 4,194,304 bytes, so this file is the smallest that is too big.
        QTest::newRow("one byte over 4 MiB")
            << "big.png" << qint64(4'194'305) << "support.image_too_big";
    }
    void picksThroughTheSheet() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, toast);
        NewTicketFormController sheet;
        watch(sheet);
        addImage(sheet, fileOfSize(name, size));
        QCOMPARE(sheet.images()->count(), toast.isEmpty() ? 1 : 0);
        QCOMPARE(shown, toast.isEmpty() ? QStringList()
                                        : QStringList{Localization::text(qPrintable(toast))});
    }

    void cancellingAPickChangesNothing() {
        NewTicketFormController sheet;
        addImage(sheet, pngFile(QStringLiteral("a.png")));
        // No path stands for a cancelled panel. The image picked before has to survive it.
        panel->nextPath = std::nullopt;
        waitForTask(sheet.addImageTask());
        QCOMPARE(sheet.images()->count(), 1);
    }

    void theFourthImageIsRefused() {
        NewTicketFormController sheet;
        QSignalSpy canAdd(&sheet, &NewTicketFormController::canAddImageChanged);
        for (int i = 0; i < 3; ++i) addImage(sheet, pngFile(QStringLiteral("%1.png").arg(i)));
        QCOMPARE(sheet.images()->count(), 3);
        QVERIFY(!sheet.canAddImage());
        // How often the signal comes is left open. It only has to come at all, so that a view
        // learns that the button is to be disabled.
        QVERIFY(canAdd.count() > 0);
        const int calls = panel->calls;
        addImage(sheet, pngFile(QStringLiteral("4.png")));
        QCOMPARE(panel->calls, calls);  // not even the panel opens
        QCOMPARE(sheet.images()->count(), 3);
        // The limit follows the images now in the list, not the number of picks, so removing one
        // makes room again.
        sheet.images()->remove(0);
        QVERIFY(sheet.canAddImage());
    }

    void imagesCanBeAddedWhileSending() {
        givenSignedInOnFake();
        auto sheet = filledSheet(QStringLiteral("Export"), QStringLiteral("Blank"));
        fake().hold(QStringLiteral("tickets"));
        // The task starts at once and not only when it is waited for, which is why busy() is
        // already true on the next line.
        auto sending = sheet->submitTask();
        QVERIFY(sheet->busy());
        QVERIFY(sheet->canAddImage());
        // Sending does not lock the image list. The test asks only that the image is taken and the
        // send still succeeds, not whether the image goes along with it.
        addImage(*sheet, pngFile(QStringLiteral("late.png")));
        QCOMPARE(sheet->images()->count(), 1);
        fake().enqueueJson(201, Json{{"ticket", ticketJson(5)}});
        fake().release();
        QVERIFY(waitForTask(std::move(sending)));
    }

    void aSecondSubmitWhileBusyIsIgnored() {
        givenSignedInOnFake();
        auto sheet = filledSheet(QStringLiteral("Export"), QStringLiteral("Blank"));
        QSignalSpy created(sheet.get(), &NewTicketFormController::created);
        fake().hold(QStringLiteral("tickets"));
        auto first = sheet->submitTask();
        QVERIFY(sheet->busy());
        // The second submit ends with false while the first is still held, so it does not queue up
        // behind it.
        QVERIFY(!waitForTask(sheet->submitTask()));
        fake().enqueueJson(201, Json{{"ticket", ticketJson(5)}});
        fake().release();
        QVERIFY(waitForTask(std::move(first)));
        // One request and one created signal prove that the ignored submit left no trace on the
        // server's side or on the view's.
        QCOMPARE(fake().requestsTo(QStringLiteral("tickets")).size(), 1);
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.first().first().toLongLong(), 5);
    }

    void aFailedSendKeepsEverything_data() {
        QTest::addColumn<HttpResponse>("failure");
        QTest::newRow("server error") << HttpResponse::reply(500, R"({"message":"oops"})");
        // Not handed to the session: the user stays signed in.
        QTest::newRow("unauthorised")
            << HttpResponse::reply(401, R"({"message":"unauthenticated"})");
        QTest::newRow("validation") << HttpResponse::reply(
            422, R"({"message":"validation","errors":{"subject":["too long"]}})");
        QTest::newRow("no connection") << HttpResponse::failure(QStringLiteral("refused"));
        // A success status is not enough: when the ticket in the reply cannot be read, the send
        // counts as failed, like the other rows.
        QTest::newRow("ticket not an object") << HttpResponse::reply(201, R"({"ticket":[]})");
    }
    void aFailedSendKeepsEverything() {
        QFETCH(HttpResponse, failure);
        givenSignedInOnFake();
        auto sheet = filledSheet(QStringLiteral("Export"), QStringLiteral("Blank page"));
        // Category and priority are moved off their defaults, technical and normal, so a sheet
        // that was reset after the failure would be noticed.
        sheet->setCategory(QStringLiteral("suggestion"));
        sheet->setPriority(QStringLiteral("low"));
        addImage(*sheet, pngFile(QStringLiteral("a.png")));
        QSignalSpy created(sheet.get(), &NewTicketFormController::created);
        fake().enqueue(failure);
        QVERIFY(!waitForTask(sheet->submitTask()));
        // The user sees the same general message for each failure. The server's own text, such as
        // "oops", is not shown.
        QCOMPARE(shown, QStringList{Localization::text("support.send_failed")});
        QVERIFY(!sheet->busy());
        QCOMPARE(created.count(), 0);
        QCOMPARE(sheet->subject(), QStringLiteral("Export"));
        QCOMPARE(sheet->message(), QStringLiteral("Blank page"));
        QCOMPARE(sheet->category(), QStringLiteral("suggestion"));
        QCOMPARE(sheet->priority(), QStringLiteral("low"));
        QCOMPARE(sheet->images()->count(), 1);
        QVERIFY(sessionProvider().signedIn());
        // A failed send is not repeated by itself. The kept input lets the user try again.
        QCOMPARE(fake().requestsTo(QStringLiteral("tickets")).size(), 1);
    }
};

KORVALT_TEST_MAIN(TestTicketsScreen)

}  // namespace tst_tickets_screen
#include "tst_tickets_screen.moc"
