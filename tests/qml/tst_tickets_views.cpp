// The ticket list and the new-ticket sheet in the running app, over scripted
// server replies.
#include "core/l10n/localization.h"
#include "core/platform/http_transport.h"
#include "core/providers/home_navigation.h"
#include "core/widgets/popup_registry.h"
#include "support/fake_http_transport.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/ticket_json.h"
#include "support/view_test.h"

#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>

namespace tst_tickets_views {

namespace {

// Wraps a JSON body as the kind of reply the fake transport's handler has to return.
HttpResponse jsonReply(int status, const Json& body) {
    return HttpResponse::reply(status, QByteArray::fromStdString(body.dump()));
}

}  // namespace

// The tests fill m_tickets, open the page with mountTicketsPage() and then watch both the items on
// screen and the requests the fake transport has recorded. m_tickets has to be filled before
// mounting, since the page loads the list as it opens. Each test ends by checking ourWarnings().
class TestTicketsViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void init();
    void cleanup();

    void noTicketsShowTheEmptyState();
    void cardsShowTheirUnreadPill();
    void pullingAShortListDownReloadsIt();
    void aNewTicketIsSentThenItsConversationOpens();
    void messageFieldStopsAtItsLimitWithoutACounter();
    void keyboardAloneOpensATicketAndLeavesTheMessageField_data();
    void keyboardAloneOpensATicketAndLeavesTheMessageField();
    void aPressOnTheNewTicketSheetActsOnItsChipAlone_data();
    void aPressOnTheNewTicketSheetActsOnItsChipAlone();

  private:
    // A smaller height makes the list longer than its view, which the keyboard and press tests
    // need.
    void mountTicketsPage(int height = 1600);
    QQuickItem *currentPage() const;
    void click(QQuickItem *target) { clickItem(m_window, target); }
    void typeInto(QQuickItem *field, const QString& text);
    [[nodiscard]] QStringList ourWarnings();

    // The scripted server's list. The handler reads it at the time of each request, so a later
    // change shows up at the next reload.
    Json m_tickets = Json::array();
};

void TestTicketsViews::init() {
    useLanguage(QStringLiteral("en"));
    // Comes before the handler is set, which needs m_view.
    givenSignedInApp();
    m_tickets = Json::array();
    m_view->client().fake().setHandler([this](const HttpRequest& request) {
        // Keeps what follows the API prefix: /api/v1/tickets/9 becomes tickets/9.
        const QString path = request.url.path().section(QStringLiteral("/api/v1/"), 1);
        if (path == QLatin1String("tickets") && request.method == "GET")
            return jsonReply(200, Json{{"tickets", m_tickets}});
        // The new ticket joins the list as well as the reply, so the reload after sending finds
        // it. Its id 9 is the one whose conversation is scripted below.
        if (path == QLatin1String("tickets") && request.method == "POST") {
            m_tickets.push_back(ticketJson(9, "Export"));
            return jsonReply(201, Json{{"ticket", ticketJson(9, "Export")}});
        }
        if (path == QLatin1String("tickets/9"))
            return jsonReply(
                200,
                Json{{"ticket", ticketJson(9, "Export")},
                     {"messages",
                      Json::array({Json{{"id", 1}, {"from_admin", false}, {"body", "Blank"}}})}});
        // Other calls the app makes get an empty success, so they do not disturb the test with
        // errors.
        return jsonReply(200, Json::object());
    });
    collectWarnings();
}

void TestTicketsViews::cleanup() {
    m_window = nullptr;
    m_view.reset();
    m_warnings.reset();
}

// Keeps the lines that name the ticket list, its card or the sheet; what other parts of the app
// print does not fail these tests.
QStringList TestTicketsViews::ourWarnings() {
    QStringList ours;
    for (const QString& line : m_warnings->takeAll()) {
        if (line.contains(QLatin1String("TicketsScreen")) ||
            line.contains(QLatin1String("TicketCard")) ||
            line.contains(QLatin1String("NewTicketSheet")))
            ours.append(line);
    }
    return ours;
}

void TestTicketsViews::mountTicketsPage(int height) {
    // Reached as a user does: the support row of the settings tab.
    QVERIFY(mountTab(QSize(900, height), HomeTab::More, QStringLiteral("openSupport")));
    click(item("openSupport"));
    // The page may be missing for a moment while it is pushed, so a null page reads as an empty
    // name and the comparison tries again.
    QTRY_COMPARE(currentPage() ? currentPage()->objectName() : QString(),
                 QStringLiteral("ticketsScreen"));
    // Taps land where the page is once it has slid in.
    auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    QTRY_VERIFY(!navigator->property("busy").toBool());
    // The list or the empty state can only be judged once the first load is over.
    QTRY_VERIFY(!item("ticketsLoading"));
}

QQuickItem *TestTicketsViews::currentPage() const {
    auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    // Asks the navigator for the page on top, as the pages beneath it may still exist.
    return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
}

void TestTicketsViews::typeInto(QQuickItem *field, const QString& text) {
    click(field);
    // Without this wait the first letters could go to whatever had the focus before.
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(m_window, text);
}

void TestTicketsViews::noTicketsShowTheEmptyState() {
    mountTicketsPage();
    QTRY_VERIFY(item("ticketsEmpty"));
    // The empty state replaces the list, while the floating button stays.
    QVERIFY(!item("ticketsList"));
    QVERIFY(item("supportFab"));
    // The empty state's own button opens the sheet too.
    click(findVisible(item("ticketsEmpty"), QStringLiteral("emptyAction")));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QVERIFY(item("newTicketSheet"));
    QCOMPARE(ourWarnings(), QStringList());
}

void TestTicketsViews::cardsShowTheirUnreadPill() {
    // The first ticket has 12 unread messages and an answered status. The second gives neither,
    // and so must show no pill.
    m_tickets = Json::array({ticketJson(1, "Export", 12, "answered"), ticketJson(2, "Sync")});
    mountTicketsPage();
    QTRY_VERIFY(item("ticketsList"));
    QList<QQuickItem *> cards;
    // Assigns on each try, so cards holds the list that met the condition.
    QTRY_VERIFY((cards = allVisible(item("ticketsList"), "ticketCard")).size() == 2);
    QCOMPARE(findVisible(cards[0], "ticketSubject")->property("text").toString(),
             QStringLiteral("Export"));
    QCOMPARE(findVisible(cards[0], "unreadText")->property("text").toString(),
             QStringLiteral("12 new"));
    QCOMPARE(
        findVisible(findVisible(cards[0], "statusChip"), "chipLabel")->property("text").toString(),
        Localization::text("support.status_answered"));
    QVERIFY(!findVisible(cards[1], "unreadPill"));
    // Ten pixels between the cards.
    QCOMPARE(cards[1]->y() - (cards[0]->y() + cards[0]->height()), 10.0);
    QCOMPARE(ourWarnings(), QStringList());
}

void TestTicketsViews::pullingAShortListDownReloadsIt() {
    m_tickets = Json::array({ticketJson(1, "Export")});
    mountTicketsPage();
    QTRY_VERIFY(item("ticketsList"));
    // Counted after the page has loaded, so that only further reloads make a difference.
    const int loads = m_view->client().fake().requestsTo(QStringLiteral("tickets")).size();
    QQuickItem *list = item("ticketsList");
    // A drag that only nudges the list asks for nothing.
    const auto drag = [&](int distance) {
        // Starts 40 pixels below the top of the list, on its middle line, to leave room for the
        // pull downwards.
        const QPoint from = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        // Moves in 20 small steps, because a list follows the pointer's movement: a pull of 400
        // goes 20 pixels at a time. The multiplication comes before the division, so the last step
        // lands exactly on distance.
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(m_window, from + QPoint(0, distance * step / 20), 10);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, from + QPoint(0, distance), 10);
        // Waits until the list has sprung back, so the next pull starts from rest.
        QTRY_COMPARE(list->property("verticalOvershoot").toReal(), 0.0);
    };
    drag(30);
    QCOMPARE(m_view->client().fake().requestsTo(QStringLiteral("tickets")).size(), loads);
    drag(400);
    // Exactly one more: a long pull must not reload on every step of the drag.
    QTRY_COMPARE(m_view->client().fake().requestsTo(QStringLiteral("tickets")).size(), loads + 1);
    QCOMPARE(ourWarnings(), QStringList());
}

void TestTicketsViews::aNewTicketIsSentThenItsConversationOpens() {
    mountTicketsPage();
    QTRY_VERIFY(item("ticketsEmpty"));
    click(item("supportFab"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);  // fully open
    QQuickItem *sheet = item("newTicketSheet");
    QVERIFY(sheet);
    QCOMPARE(findVisible(sheet, "sheetTitle")->property("text").toString(),
             Localization::text("support.new"));
    // Technical is chosen from the start and is left alone here, so the request must carry it
    // without a click.
    QVERIFY(findVisible(sheet, "category_technical")->property("selected").toBool());
    click(findVisible(sheet, "priority_high"));
    QTRY_VERIFY(findVisible(sheet, "priority_high")->property("selected").toBool());
    // Choosing one priority drops the other.
    QVERIFY(!findVisible(sheet, "priority_normal")->property("selected").toBool());
    typeInto(findVisible(sheet, "subjectField"), QStringLiteral("Export"));
    typeInto(findVisible(sheet, "limitedArea"), QStringLiteral("Blank"));
    QCOMPARE(findVisible(sheet, "subjectField")->property("text").toString(),
             QStringLiteral("Export"));

    QQuickItem *submit = findVisible(sheet, "submitTicketButton");
    QVERIFY(submit->isEnabled());
    // The index the next request will get, used below to read what was sent from the click
    // onwards.
    const qsizetype before = m_view->client().fake().requests.size();
    // Keeps the answer back until release(), so the sheet can be looked at while the request is on
    // its way.
    m_view->client().fake().hold(QStringLiteral("tickets"));
    click(submit);
    QTRY_COMPARE(m_view->client().fake().waiting(), 1);
    // A disabled button is what prevents a second ticket from an impatient second click.
    QVERIFY(!submit->isEnabled());
    QVERIFY(submit->property("busy").toBool());
    // Picking stays possible while sending.
    QVERIFY(findVisible(sheet, "attachImageButton")->isEnabled());
    m_view->client().fake().release();

    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QTRY_COMPARE(currentPage()->objectName(), QStringLiteral("ticketThreadScreen"));
    QCOMPARE(currentPage()->property("ticketId").toLongLong(), 9);
    // The list was reloaded before the conversation was asked for.
    QList<QString> after;
    for (qsizetype i = before; i < m_view->client().fake().requests.size(); ++i) {
        const HttpRequest& r = m_view->client().fake().requests[i];
        after.append(QString::fromLatin1(r.method) + QLatin1Char(' ') +
                     r.url.path().section(QStringLiteral("/api/v1/"), 1));
    }
    // Guards the three lookups that follow. More requests may come after them, so only the first
    // three are fixed.
    QVERIFY2(after.size() >= 3, qPrintable(after.join(u',')));
    QCOMPARE(after[0], QStringLiteral("POST tickets"));
    QCOMPARE(after[1], QStringLiteral("GET tickets"));
    QCOMPARE(after[2], QStringLiteral("GET tickets/9"));
    // What was typed and chosen went out.
    const QByteArray sent = m_view->client().fake().requests[before].body;
    // A multipart form: each field has its name in a header, then an empty line, then the value up
    // to the next line break.
    QVERIFY(sent.contains("name=\"subject\"\r\n\r\nExport\r\n"));
    QVERIFY(sent.contains("name=\"priority\"\r\n\r\nhigh\r\n"));
    QVERIFY(sent.contains("name=\"category\"\r\n\r\ntechnical\r\n"));
    QVERIFY(sent.contains("name=\"body\"\r\n\r\nBlank\r\n"));

    // Back on the list, which reloads and shows the new ticket.
    const qsizetype lists = m_view->client().fake().requestsTo(QStringLiteral("tickets")).size();
    QVERIFY(QMetaObject::invokeMethod(m_window, "popPage"));
    QTRY_COMPARE(currentPage()->objectName(), QStringLiteral("ticketsScreen"));
    QTRY_COMPARE(m_view->client().fake().requestsTo(QStringLiteral("tickets")).size(), lists + 1);
    QTRY_VERIFY(item("ticketsList"));
    QCOMPARE(ourWarnings(), QStringList());
}

void TestTicketsViews::messageFieldStopsAtItsLimitWithoutACounter() {
    mountTicketsPage();
    click(item("supportFab"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QQuickItem *sheet = item("newTicketSheet");
    QQuickItem *area = findVisible(sheet, "limitedArea");
    // One character over the limit, set at once and not typed, so the cut must also work for text
    // that arrives in one piece.
    area->setProperty("text", QString(5001, u'm'));
    QCOMPARE(area->property("text").toString().size(), 5000);
    // Checked with the field full, when a counter would be most likely to show.
    QVERIFY(!findVisible(sheet, "lengthCounter"));
    QCOMPARE(findVisible(sheet, "subjectField")->property("maximumLength").toInt(), 160);
    QCOMPARE(ourWarnings(), QStringList());
}

void TestTicketsViews::keyboardAloneOpensATicketAndLeavesTheMessageField_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestTicketsViews::keyboardAloneOpensATicketAndLeavesTheMessageField() {
    QFETCH(QString, language);
    useLanguage(language);
    // More cards than the window holds; the last one opens.
    QList<qint64> ids;
    // Ten cards and then number 9, eleven in all. Number 9 goes last because the handler has a
    // conversation for it, and because reaching it takes scrolling.
    for (qint64 id = 11; id <= 20; ++id) ids << id;
    ids << 9;
    for (qint64 id : ids) m_tickets.push_back(ticketJson(id, id == 9 ? "Export" : "Sync"));
    mountTicketsPage(700);
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = item("ticketsList")));
    // Ids, not items: the list drops the cards it scrolls past.
    QList<qint64> reached;
    // Other stops on the way are skipped. The walk ends when all eleven cards were reached, after
    // 40 presses, or when a card comes up again; in the last two cases the comparison below shows
    // which cards are missing.
    for (int i = 0; i < 40 && reached.size() < ids.size(); ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *focused = m_window->activeFocusItem();
        if (!focused || focused->objectName() != QLatin1String("ticketCard")) continue;
        const qint64 id = focused->property("ticketId").toLongLong();
        if (reached.contains(id)) break;
        reached << id;
        // The list scrolls to the focused card; its place only counts once that has ended.
        QTRY_VERIFY(!list->property("moving").toBool());
        // Measured in the list's own coordinates, with half a pixel for rounding. In a list 500
        // high a card may end at 500.4 but not at 501.
        const QRectF r = focused->mapRectToItem(list, focused->boundingRect());
        QVERIFY2(r.top() >= -0.5 && r.bottom() <= list->height() + 0.5,
                 qPrintable(QStringLiteral("card %1 is out of sight").arg(id)));
    }
    QCOMPARE(reached, ids);  // every card, top to bottom
    // The walk stopped on the last card, so the focus is still on number 9.
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(currentPage()->objectName(), QStringLiteral("ticketThreadScreen"));
    QCOMPARE(currentPage()->property("ticketId").toLongLong(), 9);
    QVERIFY(QMetaObject::invokeMethod(m_window, "popPage"));
    QTRY_COMPARE(currentPage()->objectName(), QStringLiteral("ticketsScreen"));
    // The button is clicked by position, so the page has to have slid back first.
    QTRY_VERIFY(
        !m_window->findChild<QQuickItem *>(QStringLiteral("navigator"))->property("busy").toBool());

    click(item("supportFab"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QQuickItem *sheet = item("newTicketSheet");
    QQuickItem *area = findVisible(sheet, "limitedArea");
    typeInto(area, QStringLiteral("Blank"));
    // Tab leaves the message as typed: a keyboard user is not kept inside it.
    QTest::keyClick(m_window, Qt::Key_Tab);
    QTRY_VERIFY(!area->hasActiveFocus());
    QCOMPARE(area->property("text").toString(), QStringLiteral("Blank"));
    // The focus moves on within the sheet and does not slip to the page beneath.
    QVERIFY(sheet->isAncestorOf(m_window->activeFocusItem()));
    QCOMPARE(ourWarnings(), QStringList());
}

// 80 ms is an ordinary click; 1200 ms is longer than Qt's default press-and-hold time. Touch has a
// row of its own because Qt Quick delivers touch points differently from mouse events.
void TestTicketsViews::aPressOnTheNewTicketSheetActsOnItsChipAlone_data() {
    QTest::addColumn<bool>("touch");
    QTest::addColumn<int>("holdMs");
    QTest::newRow("click") << false << 80;
    QTest::newRow("long press") << false << 1200;
    QTest::newRow("touch long press") << true << 1200;
}

// The sheet lies over a list full of tickets: a press on each of its chips
// chooses that chip and only it, one on its title or a label does nothing;
// no ticket beneath opens or is asked for, and the sheet stays open.
void TestTicketsViews::aPressOnTheNewTicketSheetActsOnItsChipAlone() {
    QFETCH(bool, touch);
    QFETCH(int, holdMs);
    for (int id = 1; id <= 12; ++id) m_tickets.push_back(ticketJson(id, "Export"));
    mountTicketsPage(760);
    // Enough cards must be visible for some to lie beneath the sheet.
    QTRY_COMPARE(allVisible(item("ticketsList"), "ticketCard").size() > 4, true);
    click(item("supportFab"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QQuickItem *sheet = item("newTicketSheet");
    QVERIFY(sheet);
    // Lets the sheet come to rest, since the presses below go to fixed points.
    QTest::qWait(300);
    auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    // The number of pages on the stack. A ticket opening beneath the sheet would raise it.
    const int depth = navigator->property("depth").toInt();
    // Used to find out where the cards are, not to press them.
    const QList<QQuickItem *> cards = allVisible(item("ticketsList"), "ticketCard");
    QList<QQuickItem *> chips;
    for (const char *group : {"category_", "priority_"}) {
        for (QQuickItem *chip : allOfQmlType(sheet, QStringLiteral("ChoiceChip")))
            if (chip->objectName().startsWith(QLatin1String(group))) chips.append(chip);
    }
    // Guards against a search that finds too few chips and lets the loop below pass with little or
    // nothing checked.
    QVERIFY(chips.size() >= 4);
    // One touch device for the program: each one made stays registered.
    static QPointingDevice *const finger = QTest::createTouchDevice();
    const auto press = [&](QPoint at) { pressFor(m_window, at, holdMs, touch ? finger : nullptr); };
    // What the list or a ticket beneath would ask the server for.
    const auto ticketRequests = [this] {
        // Counts both the list and single tickets, as either path contains /tickets. Other calls
        // may go on in the background without disturbing the count.
        const QList<HttpRequest>& all = m_view->client().fake().requests;
        return std::count_if(all.begin(), all.end(), [](const HttpRequest& r) {
            return r.url.path().contains(QLatin1String("/tickets"));
        });
    };
    // How many of the presses had a ticket card beneath them. With none, the test would pass
    // without showing that the sheet holds a press back.
    int overCards = 0;
    for (QQuickItem *chip : chips) {
        const QPoint at =
            chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint();
        overCards += std::any_of(cards.begin(), cards.end(), [at](QQuickItem *card) {
            return card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).contains(at);
        });
        // The chips of the other group keep their choice.
        const QString group = chip->objectName().section(u'_', 0, 0);
        QStringList others;
        // What the other group had chosen before the press. With technical and normal chosen, a
        // press on high records category_technical; afterwards priority_normal must be off and
        // category_technical still on.
        for (QQuickItem *other : chips)
            if (!other->objectName().startsWith(group) && other->property("selected").toBool())
                others.append(other->objectName());
        const qsizetype requests = ticketRequests();
        press(at);
        // A page opened by mistake, or a request for it, may come only after the release; the
        // pause lets it show up before the checks.
        QTest::qWait(300);
        QTRY_VERIFY(chip->property("selected").toBool());
        for (QQuickItem *other : chips) {
            const bool chosen = other->property("selected").toBool();
            if (other == chip) continue;
            if (other->objectName().startsWith(group))
                QVERIFY2(!chosen, qPrintable(other->objectName()));
            else
                QCOMPARE(chosen, others.contains(other->objectName()));
        }
        // The sheet is still the one open popup, no page was pushed and no ticket was asked for.
        QCOMPARE(popupRegistryProvider().openCount(), 1);
        QCOMPARE(navigator->property("depth").toInt(), depth);
        QCOMPARE(ticketRequests(), requests);
    }
    // The sheet's title and its field labels answer nothing; no ticket
    // beneath answers for them.
    QList<QQuickItem *> plain = allOfQmlType(sheet, QStringLiteral("FieldLabel"));
    plain.prepend(findVisible(sheet, "sheetTitle"));
    // The choices left by the last press in each group. Both lists are built in the order of
    // chips, so they can be compared as they are.
    QStringList chosen;
    for (QQuickItem *chip : chips)
        if (chip->property("selected").toBool()) chosen.append(chip->objectName());
    for (QQuickItem *label : plain) {
        const QPoint at =
            label->mapToScene(QPointF(label->width() / 2, label->height() / 2)).toPoint();
        overCards += std::any_of(cards.begin(), cards.end(), [at](QQuickItem *card) {
            return card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).contains(at);
        });
        const qsizetype requests = ticketRequests();
        press(at);
        QTest::qWait(300);
        QStringList still;
        for (QQuickItem *chip : chips)
            if (chip->property("selected").toBool()) still.append(chip->objectName());
        QCOMPARE(still, chosen);
        QCOMPARE(popupRegistryProvider().openCount(), 1);
        QCOMPARE(navigator->property("depth").toInt(), depth);
        QCOMPARE(ticketRequests(), requests);
    }
    // Both loops add to the count, so one press over a card, on a chip or a label, is enough.
    QVERIFY2(overCards > 0, "some chip or label must lie over a ticket");
    QCOMPARE(ourWarnings(), QStringList());
}

KORVALT_TEST_MAIN(TestTicketsViews)

}  // namespace tst_tickets_views
#include "tst_tickets_views.moc"
