// The clients page and a client's sheet in the running app, in fa and en:
// the cards, the sheet's contacts, account and projects, a mail link, and a
// card deleted with its projects and brought back from the toast.
#include "core/l10n/localization.h"
#include "core/providers/state_handles.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/widgets/popup_registry.h"
#include "support/fake_url_opener.h"
#include "support/finance_records.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_clients_views {

namespace {

// Fixed ids, so a test can name a card before it exists: the cards are looked up as "client-" plus
// the uuid.
const QString kSara = uuidOf(1);
const QString kReza = uuidOf(2);
const QString kShop = uuidOf(10);

// Two clients at opposite ends: Sara has contacts, notes, a project, an invoice and a payment,
// while Reza has a name and a short phone number and nothing linked to him.
void givenClients() {
    Client sara;
    sara.uuid = kSara;
    sara.name = QStringLiteral("Sara");
    sara.company = QStringLiteral("Noor Studio");
    sara.phone = QStringLiteral("0912 345 6789");
    // The question mark is deliberate: unescaped in a mailto link it would end the address and
    // turn cc=x into a header.
    sara.email = QStringLiteral("sara@noor.ir?cc=x");
    sara.notes = QStringLiteral("Prefers mornings");
    clientsRepoProvider().save(sara);
    Client reza;
    reza.uuid = kReza;
    reza.name = QStringLiteral("Reza");
    reza.phone = QStringLiteral("123");
    clientsRepoProvider().save(reza);
    Project shop;
    shop.uuid = kShop;
    shop.title = QStringLiteral("Shop redesign");
    shop.clientUuid = kSara;
    projectsRepoProvider().save(shop);
    Invoice inv = testInvoice(30, 1'000'000, InvoiceStatus::sent, 1, 10);
    invoicesRepoProvider().save(inv);
    PaymentRecord pay = testPayment(40, 30, 400'000);
    // Set before the save and to Sara's project, since her card is expected to report this 400,000
    // as received.
    pay.projectUuid = kShop;
    paymentRecordsRepoProvider().save(pay);
}

}  // namespace

// The tests begin with openClients, which leaves the mounted window in m_window; from there they
// find items by object name, act with mouse or keys, and read the outcome from the screen, the
// repositories or both. Waiting checks (QTRY) cover what happens after an event, and plain ones
// follow only where an earlier wait has already settled the state.
class TestClientsViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void cleanup() { tearDownView(); }

    // Qt Test takes a slot ending in _data as a table and does not run it as a test, so this one
    // can be shared: it fills the language column that the tests read with QFETCH.
    void languages_data() { languageRows(); }

    void theSheetShowsContactsAccountAndProjects_data() { languages_data(); }
    void theSheetShowsContactsAccountAndProjects() {
        QFETCH(QString, language);
        openClients(language, true);
        QTRY_VERIFY(item("client-" + kSara));
        QVERIFY(item("client-" + kReza));
        // By name: Reza before Sara.
        QVERIFY(item("client-" + kReza)->y() < item("client-" + kSara)->y());
        // Built with the same translations and number formats as the app, so one expectation
        // serves both languages, digits included.
        const QString detail =
            Localization::text("clients.projects_count", {{"count", Formats::number(1)}}) +
            QStringLiteral(" · ") + Localization::text("clients.total_received") +
            QStringLiteral(": ") + Formats::money(400'000);
        QVERIFY2(showsText(item("client-" + kSara), detail), qPrintable(detail));

        clickItem(m_window, item("client-" + kSara));
        QTRY_VERIFY(item("clientSheet"));
        QVERIFY(item("clientPhoneRow"));
        QVERIFY(item("clientWhatsapp"));
        QVERIFY(item("clientEmailRow"));
        QVERIFY(item("clientNotes"));
        QVERIFY(item("clientOwes"));
        QVERIFY(item("clientStatementButton"));
        QVERIFY(item("clientProject-" + kShop));

        FakeUrlOpener opener;
        // The click goes to a place on the screen, so the sheet must have stopped sliding first.
        waitShown(QStringLiteral("clientEmailRow"));
        clickItem(m_window, item("clientEmailRow"));
        QCOMPARE(opener.opened.size(), 1);
        // The encoded form is compared because the plain text of a QUrl may show escapes decoded.
        // %3F keeps "?cc=x" inside the address, so no copy header is made of it.
        QCOMPARE(QString::fromLatin1(opener.opened.at(0).toEncoded()),
                 QStringLiteral("mailto:sara@noor.ir%3Fcc=x"));

        // A project row closes the sheet and opens the project.
        clickItem(m_window, item("clientProject-" + kShop));
        // The count returns to zero only once the sheet has closed, so a detail page opened
        // beneath a lingering sheet would not pass.
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        QTRY_VERIFY(item("projectDetailScreen"));
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    void aPhoneThatCannotMessageHasNoChips() {
        openClients(QStringLiteral("en"), true);
        QTRY_VERIFY(item("client-" + kReza));
        clickItem(m_window, item("client-" + kReza));
        QTRY_VERIFY(item("clientSheet"));
        QVERIFY(item("clientPhoneRow"));
        // These can be checked without waiting, since the sheet and its phone row are already
        // there. "123" is still shown as a phone number but offers no message chips, and with no
        // invoice or project the other two sections are left out.
        QVERIFY(!item("clientChips"));
        QVERIFY(!item("clientAccount"));
        QVERIFY(!item("clientProjects"));
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    void aDeletedClientReturnsWithItsProjects_data() { languages_data(); }
    void aDeletedClientReturnsWithItsProjects() {
        QFETCH(QString, language);
        openClients(language, true);
        QTRY_VERIFY(item("client-" + kSara));
        clickItem(m_window, item("client-" + kSara));
        QTRY_VERIFY(item("clientSheet"));
        clickItem(m_window, item("clientDeleteButton"));
        QTRY_VERIFY(item("confirmAccept"));
        clickItem(m_window, item("confirmAccept"));
        // Accepting removes the client and her project together, while the invoice stays in its
        // repository: the count is still 1.
        QTRY_VERIFY(!clientsRepoProvider().byUuid(kSara));
        QVERIFY(!projectsRepoProvider().byUuid(kShop));
        QCOMPARE(invoicesRepoProvider().count(), 1);
        // The card has to leave before the undo; otherwise the later wait for it could be met by
        // the old card and prove nothing.
        QTRY_VERIFY(!item("client-" + kSara));

        QTRY_VERIFY(item("snackAction"));
        clickItem(m_window, item("snackAction"));
        QTRY_VERIFY(item("client-" + kSara));
        // The card alone is not enough: the project removed with the client must be back in its
        // repository too.
        QVERIFY(projectsRepoProvider().byUuid(kShop));
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

    void emptyAndNoMatch() {
        openClients(QStringLiteral("en"), false);
        QTRY_VERIFY(item("clientsEmpty"));
        // Saved while the empty page is already open, so the list must follow the repository
        // rather than what it read at the start.
        givenClients();
        QTRY_VERIFY(item("client-" + kSara));
        clickItem(m_window, item("searchInput"));
        // The word occurs only in Sara's notes, so finding no match shows that the search leaves
        // notes out.
        typeText(m_window, QStringLiteral("mornings"));
        QTRY_VERIFY(item("clientsNoMatch"));
        // Looked up inside the no-match panel, so an action of the same name elsewhere on the page
        // cannot be clicked by mistake.
        clickItem(m_window, findVisible(item("clientsNoMatch"), QStringLiteral("emptyAction")));
        QTRY_VERIFY(item("client-" + kSara));
    }

    void goingBackGivesTheKeyboardToTheRowThatOpened_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("opened by Enter, back by Escape") << true;
        QTest::newRow("opened by a click, back by the button") << false;
    }
    void goingBackGivesTheKeyboardToTheRowThatOpened() {
        QFETCH(bool, byKeyboard);
        openClients(QStringLiteral("fa"), true);
        auto *navigator = m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
        // A key or click sent while the navigator is still moving between pages could land on the
        // wrong page, so the steps below wait for its busy flag to clear.
        const auto settled = [&] { return !navigator->property("busy").toBool(); };
        QTRY_VERIFY(item("client-" + kSara));
        if (byKeyboard) {
            // Back to the row, then in again by Enter, as a keyboard user goes.
            QTRY_VERIFY(settled());
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!item("clientsScreen") && settled());
            // Focus must be on the very item that opened the page, or the Enter that follows would
            // not open it again.
            QTRY_COMPARE(m_window->activeFocusItem(), item("openClients"));
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_VERIFY(item("client-" + kSara));
        }
        QTRY_VERIFY(settled());
        if (byKeyboard) {
            QTest::keyClick(m_window, Qt::Key_Escape);
        } else {
            clickItem(m_window, item("backButton"));
        }
        QTRY_VERIFY(!item("clientsScreen") && settled());
        QTRY_COMPARE(m_window->activeFocusItem(), item("openClients"));
        // And the keyboard carries on from there: Enter opens it again.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(item("clientsScreen"));
    }

    // Another feature's page opens the form to make a client and links the
    // one it answers with.
    void aNewClientFormAnswersWithTheSavedClient() {
        // Started without clients, so the single record found at the end can only be the one this
        // form saved.
        openClients(QStringLiteral("en"), false);
        QQmlComponent opener(m_view->engine());
        // A small QML caller stands in for the other page. Its answer starts as 'none', which no
        // saved uuid equals, and the counter tells when the callback has run.
        opener.setData(
            "import QtQml\nimport Korvalt.Core\nimport Korvalt.Kit\n"
            "QtObject { property var answer: 'none'; property int answers: 0\n"
            "  function open(context) { Routes.open(Routes.clientForm, context, {},"
            " uuid => { answer = uuid; answers++ }) } }\n",
            QUrl(QStringLiteral("qrc:/tst_clients_views/opener.qml")));
        QVERIFY2(opener.isReady(), qPrintable(opener.errorString()));
        // The caller owns what create() returns, hence the unique_ptr.
        const std::unique_ptr<QObject> caller(opener.create());
        QVERIFY(caller);
        // An untyped QML parameter is a QVariant to the meta-object system, so the item is wrapped
        // in one for the call to match.
        QVERIFY(QMetaObject::invokeMethod(
            caller.get(), "open",
            Q_ARG(QVariant, QVariant::fromValue<QObject *>(item("clientsScreen")))));
        waitShown(QStringLiteral("clientNameField"));
        clickItem(m_window, item("clientNameField"));
        typeText(m_window, QStringLiteral("Mina"));
        QTest::keyClick(m_window, Qt::Key_Return);

        // Waits for the callback first, as the answer and the repository are only worth reading
        // after the save.
        QTRY_COMPARE(caller->property("answers").toInt(), 1);
        QTRY_VERIFY(!item("clientFormSheet"));
        QCOMPARE(clientsRepoProvider().count(), 1);
        const Client saved = clientsRepoProvider().items().front();
        QCOMPARE(saved.name, QStringLiteral("Mina"));
        QCOMPARE(caller->property("answer").toString(), saved.uuid);
        // The list shows the new card.
        QTRY_VERIFY(item("client-" + saved.uuid));
        QVERIFY2(ourWarnings().isEmpty(), qPrintable(ourWarnings().join(u'\n')));
    }

  private:
    // The order matters: language, session and records are in place before the window is built,
    // and warnings are gathered from just before the mount, so those raised by the setup are not
    // counted.
    void openClients(const QString& language, bool withClients) {
        useLanguage(language);
        givenSignedInApp();
        if (withClients) givenClients();
        collectWarnings();
        m_window = m_view->mountOnMorePage(QSize(900, 1300), QStringLiteral("openClients"),
                                           QStringLiteral("clientsScreen"));
        QVERIFY(m_window);
    }
    // Sheets slide in: wait until the item has come to rest inside the window.
    void waitShown(const QString& name) {
        QTRY_VERIFY(item(name));
        QTRY_VERIFY(m_window->contentItem()->contains(
            item(name)->mapToItem(m_window->contentItem(), item(name)->boundingRect().center())));
        // The centre can already be inside the window while the sheet is still moving, so a short
        // rest follows before anyone clicks.
        QTest::qWait(300);
    }
    // Takes the warnings out of the collector, so a second call sees only newer ones. Lines
    // without "Client", in that exact case, are dropped, which keeps noise from other parts of the
    // app from failing these tests.
    QStringList ourWarnings() {
        QStringList ours;
        for (const QString& line : m_warnings->takeAll()) {
            if (line.contains(QLatin1String("Client"))) ours.append(line);
        }
        return ours;
    }
};

KORVALT_TEST_MAIN(TestClientsViews)

}  // namespace tst_clients_views
#include "tst_clients_views.moc"
