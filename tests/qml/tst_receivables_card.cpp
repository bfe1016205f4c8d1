// The receivables card's chat button: the view shows what opening the chat
// answered, on the card's window, at once.
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/snack_host.h"
#include "support/fake_url_opener.h"
#include "support/finance_records.h"
#include "support/qml_ui.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_receivables_card {

namespace {

const char *kWindowQml = R"(
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

ApplicationWindow {
    width: 720
    height: 600
    visible: true

    SnackLayer {}
    FinanceReceivablesCard {
        x: 16; y: 16
        width: parent.width - 32
        summary: FinanceSummaryPresenter {}
    }
}
)";

}  // namespace

// Clicks the button in a real window while a fake opener stands in for the system, then compares
// the toast id before and after. Each row gets its own store, window and providers.
class TestReceivablesCard : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chatButtonToastsOnlyAFailedOpen_data();
    void chatButtonToastsOnlyAFailedOpen();

  private:
    std::unique_ptr<StoreFixture> m_store;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_shown;
};

void TestReceivablesCard::initTestCase() {
    prepareViews();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TestReceivablesCard::init() {
    useLanguage(QStringLiteral("en"));
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    // Both records are stored before the window is built, so they are there when its summary
    // presenter is created.
    clientsRepoProvider().save(
        {.uuid = uuidOf(1), .name = QStringLiteral("Ali"), .phone = QStringLiteral("09123456789")});
    invoicesRepoProvider().save(testInvoice(5, 1000, InvoiceStatus::sent, 1));
    QString error;
    // The window is owned by m_shown from here on; on failure it is null and error holds the
    // reason.
    m_shown.reset(showQmlWindow(&m_engine, kWindowQml,
                                QUrl(QStringLiteral("qrc:/tst_receivables_card/Window.qml")),
                                &error));
    QVERIFY2(m_shown, qPrintable(error));
}

// Takes things down in the reverse order of init: the toast while its host still exists, then the
// window whose QML uses the providers, then the providers, and the store last.
void TestReceivablesCard::cleanup() {
    snackHostProvider().dismiss(snackHostProvider().toastId());
    m_shown.reset();
    Providers::resetForTesting();
    m_store.reset();
}

void TestReceivablesCard::chatButtonToastsOnlyAFailedOpen_data() {
    QTest::addColumn<bool>("opens");
    QTest::newRow("the chat opens") << true;
    QTest::newRow("the system refuses") << false;
}

void TestReceivablesCard::chatButtonToastsOnlyAFailedOpen() {
    QFETCH(bool, opens);
    // Has to exist before the click, since it supplies the answer and records the URL asked for.
    FakeUrlOpener opener;
    opener.answer = opens;
    QQuickItem *button = nullptr;
    // The assignment sits inside the retried condition, so button holds the item as soon as it is
    // found visible.
    QTRY_VERIFY(
        (button = findVisible(m_shown->contentItem(), QStringLiteral("receivableWhatsapp"))));
    // A new toast changes the id, so an equal id after the click means that none was shown.
    const int before = snackHostProvider().toastId();
    clickItem(m_shown.get(), button);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened.first().host(), QStringLiteral("wa.me"));
    // Neither branch retries: the toast must be there by the time clickItem returns.
    if (opens) {
        QCOMPARE(snackHostProvider().toastId(), before);
    } else {
        QVERIFY(snackHostProvider().toastId() != before);
        QCOMPARE(snackHostProvider().message(), Localization::text("clients.contact_failed"));
    }
}

KORVALT_TEST_MAIN(TestReceivablesCard)

}  // namespace tst_receivables_card
#include "tst_receivables_card.moc"
