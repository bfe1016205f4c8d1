// The ticket conversation page in the running app, against the real server.
#include "core/l10n/localization.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "features/support/tickets_api.h"
#include "support/fake_save_panel.h"
#include "support/qml_ui.h"
#include "support/test_images.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_ticket_thread_view {

namespace {

const QString kEmail = QStringLiteral("ann@example.com");
const QString kSubject = QStringLiteral("Invoice PDF");

}  // namespace

// Each test gets its own server, user and signed-in app from init(), then calls mountWithTicket()
// to open the page. That leaves room for a test to change the language or the ticket first. Items
// are found by object name, and bubbles are numbered from 0 in the order of the messages:
// ticketBubble0 is the user's first message, ticketBubble1 the staff's answer, ticketBubble2 the
// first reply a test sends.
class TestTicketThreadView : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bubblesSitOnTheirSides_data();
    void bubblesSitOnTheirSides();
    void typedReplyIsSentAndShownLast();
    void closedTicketStillTakesReplies();
    void closingAsksFirst();
    void attachmentOpensInADialogThatStaysAfterSaving();
    void longConversationOpensAtItsEnd();
    void toastFloatsAboveTheComposer();
    void keyboardAloneOpensAnImageAndSendsAReply_data();
    void keyboardAloneOpensAnImageAndSendsAReply();

  private:
    void mountWithTicket();
    // Gives an empty string while the item is absent, so a QTRY_COMPARE can poll it before the
    // item exists.
    QString textOf(const QString& name) const {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    void click(QQuickItem *target) { clickItem(m_window, target); }

    std::unique_ptr<TestServer> m_server;
    // The ticket as create() returned it, before the staff's answer. The tests use its id and ask
    // the server again for the current state.
    TicketInfo m_ticket;
};

void TestTicketThreadView::initTestCase() {
    prepareViews();
}

void TestTicketThreadView::init() {
    useLanguage(QStringLiteral("en"));
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->isRunning());
    // The address has to be in the environment before the app is built on the next line, since the
    // server is a new one for each test.
    qputenv("KORVALT_API_URL", m_server->baseUrl().toUtf8());
    m_view = std::make_unique<AppViewEnv>(std::make_shared<NetworkHttpTransport>());
    QVERIFY(!m_server->createUser(kEmail).isEmpty());
    waitForTask(sessionProvider().login(kEmail, QStringLiteral("password123")));
    QVERIFY(sessionProvider().signedIn());
    // The starting conversation has two messages: the user's own with one image, then the staff's
    // answer. The tests rely on both, on the high priority and on the file name page.png.
    m_ticket = waitForTask(ticketsApiProvider().create(
        kSubject, QStringLiteral("billing"), QStringLiteral("high"),
        QStringLiteral("The total is cut"), {{QStringLiteral("page.png"), pngBytes(12)}}));
    QCOMPARE(
        m_server->admin({"reply-ticket", QString::number(m_ticket.id), "We are on it"}).exitCode,
        0);
    // Comes last, so that only what is printed from here on is collected.
    collectWarnings();
}

void TestTicketThreadView::cleanup() {
    // The conversation's own views must print nothing.
    QStringList ours;
    // Null when init() stopped before it reached collectWarnings().
    if (m_warnings) {
        for (const QString& warning : m_warnings->takeAll()) {
            if (warning.contains(QLatin1String("features/support/Ticket"))) ours.append(warning);
        }
    }
    m_warnings.reset();
    // Lets a running sync finish while the app and the server are both still there.
    if (sessionProvider().signedIn()) QTRY_VERIFY(!syncEngineProvider().syncing());
    // Taken down from the outside in: the window pointer is dropped first, then the app, then the
    // server the app talks to.
    m_window = nullptr;
    m_view.reset();
    m_server.reset();
    // One test installs a fake panel; clearing it after every test keeps it out of the next one.
    SavePanel::setInstance(nullptr);
    qunsetenv("KORVALT_API_URL");
    // Checked after the teardown because a failed QVERIFY2 returns at once and would leave the
    // server running and the variable set.
    QVERIFY2(ours.isEmpty(), qPrintable(ours.join(QLatin1Char('\n'))));
}

// The app as the user has it, with the conversation pushed the way the
// ticket list pushes it.
void TestTicketThreadView::mountWithTicket() {
    QVERIFY(mountApp(QSize(1100, 1400)));
    QVariant pushed;
    const QVariant page = QStringLiteral("qrc:/Korvalt/Support/TicketThreadScreen.qml");
    const QVariant properties = QVariantMap{{QStringLiteral("ticketId"), m_ticket.id}};
    // Functions written in QML take and return QVariant when called by name, so the arguments are
    // wrapped as QVariant, not passed as a string and a map.
    QVERIFY(QMetaObject::invokeMethod(m_window, "pushPage", Q_RETURN_ARG(QVariant, pushed),
                                      Q_ARG(QVariant, page), Q_ARG(QVariant, properties)));
    QTRY_VERIFY(item("ticketThreadScreen"));
    QTRY_VERIFY(item("ticketConversation"));
    // Taps land where they should only once the page has slid in.
    QTRY_VERIFY(!item("navigator")->property("busy").toBool());
}

void TestTicketThreadView::bubblesSitOnTheirSides_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestTicketThreadView::bubblesSitOnTheirSides() {
    QFETCH(QString, language);
    // Overrides the English set by init(), before the page is built.
    useLanguage(language);
    mountWithTicket();
    QCOMPARE(textOf(QStringLiteral("ticketTitle")), kSubject);
    // Answered comes from the staff's reply in init(), high from the priority the ticket was
    // created with.
    QCOMPARE(textOf(QStringLiteral("statusText")), Localization::text("support.status_answered") +
                                                       QStringLiteral(" · ") +
                                                       Localization::text("support.priority_high"));
    QQuickItem *own = item(QStringLiteral("ticketBubble0"));
    QQuickItem *staff = item(QStringLiteral("ticketBubble1"));
    QVERIFY(own && staff);
    QQuickItem *ownShape = findVisible(own, QStringLiteral("bubbleShape"));
    QQuickItem *staffShape = findVisible(staff, QStringLiteral("bubbleShape"));
    QVERIFY(ownShape && staffShape);
    // Left edges in window coordinates. In English the own bubble lies further right, so ownX is
    // the larger; in Persian the sides swap and it is the smaller.
    const qreal ownX = ownShape->mapToScene({}).x();
    const qreal staffX = staffShape->mapToScene({}).x();
    // Own messages at the end side, staff's at the start side.
    if (language == QLatin1String("fa"))
        QVERIFY2(ownX < staffX, qPrintable(QStringLiteral("%1 vs %2").arg(ownX).arg(staffX)));
    else
        QVERIFY2(ownX > staffX, qPrintable(QStringLiteral("%1 vs %2").arg(ownX).arg(staffX)));
    // The page is 1100 wide here, so this shows that a bubble is capped and does not stretch with
    // the window.
    QVERIFY(ownShape->width() <= 420);
    QVERIFY(!findVisible(own, QStringLiteral("fromSupportLabel")));
    QCOMPARE(findVisible(staff, QStringLiteral("fromSupportLabel"))->property("text").toString(),
             Localization::text("support.from_support"));
    QVERIFY(findVisible(own, QStringLiteral("attachmentChip0")));
    // An open ticket offers closing and has no note about reopening; a closed one is the other way
    // round.
    QVERIFY(!item(QStringLiteral("replyReopensNote")));
    QVERIFY(item(QStringLiteral("closeTicketButton")));
}

void TestTicketThreadView::typedReplyIsSentAndShownLast() {
    mountWithTicket();
    QQuickItem *field = item(QStringLiteral("replyField"));
    click(field);
    // Typed keys go to the item with focus, so typing waits for it.
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(m_window, QStringLiteral("Thanks"));
    // Enter starts a new line; it does not send.
    QTest::keyClick(m_window, Qt::Key_Return);
    typeText(m_window, QStringLiteral("again"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("Thanks\nagain"));
    // Had Enter sent the text, the later count of three messages on the server would also be off.
    QVERIFY(!item(QStringLiteral("ticketBubble2")));
    click(item(QStringLiteral("sendButton")));
    QTRY_VERIFY(item(QStringLiteral("ticketBubble2")));
    QQuickItem *last = item(QStringLiteral("ticketBubble2"));
    QCOMPARE(findVisible(last, QStringLiteral("bubbleText"))->property("text").toString(),
             QStringLiteral("Thanks\nagain"));
    // The field empties once the reply is sent, ready for the next one.
    QTRY_VERIFY(field->property("text").toString().isEmpty());
    // Two messages from init() and this one reply, counted on the server and not on the page.
    QCOMPARE(waitForTask(ticketsApiProvider().thread(m_ticket.id)).messages.size(), 3);
}

void TestTicketThreadView::closedTicketStillTakesReplies() {
    // Closed through the API before the page opens, so the page meets the ticket already closed
    // and has no change to react to.
    waitForTask(ticketsApiProvider().close(m_ticket.id));
    mountWithTicket();
    QCOMPARE(textOf(QStringLiteral("statusText")), Localization::text("support.closed_note"));
    QCOMPARE(textOf(QStringLiteral("statusIcon")), QStringLiteral("lock"));
    QCOMPARE(textOf(QStringLiteral("replyReopensNote")),
             Localization::text("support.reply_reopens"));
    QVERIFY(!item(QStringLiteral("closeTicketButton")));
    QVERIFY(item(QStringLiteral("replyField")));
    // The composer stays usable, because a reply is what reopens the ticket.
    QVERIFY(item(QStringLiteral("sendButton"))->isEnabled());
    QVERIFY(item(QStringLiteral("attachImageButton"))->isEnabled());
}

void TestTicketThreadView::closingAsksFirst() {
    mountWithTicket();
    click(item(QStringLiteral("closeTicketButton")));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QCOMPARE(textOf(QStringLiteral("confirmMessage")), Localization::text("support.close_confirm"));
    click(item(QStringLiteral("confirmCancel")));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    // Gives a close request that should not have been sent time to reach the server before the
    // server is asked.
    QTest::qWait(100);
    QVERIFY(!waitForTask(ticketsApiProvider().thread(m_ticket.id)).ticket.isClosed());
    QVERIFY(item(QStringLiteral("closeTicketButton")));

    // The second round shows that cancelling left the button working, and that accepting changes
    // the page without reopening it.
    click(item(QStringLiteral("closeTicketButton")));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    click(item(QStringLiteral("confirmAccept")));
    QTRY_COMPARE(textOf(QStringLiteral("statusText")), Localization::text("support.closed_note"));
    QVERIFY(!item(QStringLiteral("closeTicketButton")));
    QCOMPARE(textOf(QStringLiteral("replyReopensNote")),
             Localization::text("support.reply_reopens"));
}

void TestTicketThreadView::attachmentOpensInADialogThatStaysAfterSaving() {
    // Stands in for the system's save dialog and records the name and type it was asked to save.
    FakeSavePanel *panel = FakeSavePanel::install();
    mountWithTicket();
    click(item(QStringLiteral("attachmentChip0")));
    // Fully open: the registry hears of a dialog once it has appeared.
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_VERIFY(item(QStringLiteral("attachmentImage")));
    // The item exists even for a picture that cannot be read, so decoding is checked separately.
    QVERIFY(item(QStringLiteral("attachmentImage"))->property("decoded").toBool());
    QVERIFY(!item(QStringLiteral("brokenImageIcon")));
    QCOMPARE(textOf(QStringLiteral("attachmentName")), QStringLiteral("page.png"));
    click(item(QStringLiteral("saveImageButton")));
    // The suggested name is the one the image was uploaded under.
    QTRY_COMPARE(panel->suggestedNames, QStringList{QStringLiteral("page.png")});
    QCOMPARE(panel->mimeTypes, QStringList{QStringLiteral("image/png")});
    // A dialog that closes on saving would do so shortly after the click; the pause lets that
    // happen before the count is read.
    QTest::qWait(100);
    QCOMPARE(popupRegistryProvider().openCount(), 1);
}

void TestTicketThreadView::longConversationOpensAtItsEnd() {
    // With the two messages from init() this makes 32, numbered 0 to 31, which is why
    // ticketBubble31 is the last.
    for (int i = 0; i < 30; ++i) {
        const QString text = QStringLiteral("Answer %1").arg(i);
        QCOMPARE(m_server->admin({"reply-ticket", QString::number(m_ticket.id), text}).exitCode, 0);
    }
    mountWithTicket();
    QQuickItem *list = item(QStringLiteral("ticketMessages"));
    QVERIFY(list);
    QTRY_VERIFY(list->property("atYEnd").toBool());
    // A list that fits its view is at both ends at once, so atYEnd alone would prove nothing. Not
    // being at the beginning shows that there was something to scroll.
    QVERIFY(!list->property("atYBeginning").toBool());
    QVERIFY(item(QStringLiteral("ticketBubble31")));
}

// A toast must not hide what is being typed.
void TestTicketThreadView::toastFloatsAboveTheComposer() {
    mountWithTicket();
    QQuickItem *composer = item(QStringLiteral("ticketComposer"));
    QVERIFY(composer);
    snackHostProvider().showSnack(QStringLiteral("Could not send"));
    QTRY_VERIFY(snackHostProvider().isShown());
    QQuickItem *toast = nullptr;
    QTRY_VERIFY((toast = item(QStringLiteral("snackMessage"))) != nullptr);
    const qreal composerTop = composer->mapToScene(QPointF(0, 0)).y();
    // Scene y grows downwards, so the toast's lower edge must not pass the composer's upper edge:
    // a toast at 1200 and 48 high ends at 1248 and clears a composer at 1300. The position is read
    // again on each try, which allows for a toast still moving into place.
    QTRY_VERIFY2(toast->mapToScene(QPointF(0, toast->height())).y() <= composerTop,
                 qPrintable(QStringLiteral("toast ends at %1, composer starts at %2")
                                .arg(toast->mapToScene(QPointF(0, toast->height())).y())
                                .arg(composerTop)));
}

void TestTicketThreadView::keyboardAloneOpensAnImageAndSendsAReply_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestTicketThreadView::keyboardAloneOpensAnImageAndSendsAReply() {
    QFETCH(QString, language);
    useLanguage(language);
    mountWithTicket();
    QQuickItem *chip = item(QStringLiteral("attachmentChip0"));
    QQuickItem *field = item(QStringLiteral("replyField"));
    QQuickItem *send = item(QStringLiteral("sendButton"));
    QVERIFY(chip && field && send);
    // Looks at the focus before each press, so a target that already has it costs none. The limit
    // of 30 turns an unreachable target into a failure instead of an endless loop.
    const auto tabUntil = [this](QQuickItem *target) {
        for (int i = 0; i < 30 && !target->hasActiveFocus(); ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        return target->hasActiveFocus();
    };
    QVERIFY2(tabUntil(chip), "Tab never reaches the attached image");
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_VERIFY(item(QStringLiteral("attachmentImage")));
    // The dialog must be gone before the next Tab, or the focus would still move inside it.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);

    QVERIFY2(tabUntil(field), "Tab never reaches the reply field");
    typeText(m_window, QStringLiteral("Thanks"));
    // Tab leaves the text as typed and moves on to the send button.
    QTest::keyClick(m_window, Qt::Key_Tab);
    QTRY_VERIFY(send->hasActiveFocus());
    QCOMPARE(field->property("text").toString(), QStringLiteral("Thanks"));
    // Controls set visualFocus only when the focus came by keyboard; it is what lets them draw a
    // focus ring.
    QVERIFY(send->property("visualFocus").toBool());
    // Return sends here because the button has the focus; inside the field it would add a line.
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_VERIFY(item(QStringLiteral("ticketBubble2")));
    QCOMPARE(findVisible(item(QStringLiteral("ticketBubble2")), QStringLiteral("bubbleText"))
                 ->property("text")
                 .toString(),
             QStringLiteral("Thanks"));
}

KORVALT_TEST_MAIN(TestTicketThreadView)

}  // namespace tst_ticket_thread_view
#include "tst_ticket_thread_view.moc"
