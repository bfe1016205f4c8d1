/*
 * Writes a payment transfer and its undo in one data directory and checks that a second directory
 * holds the same books after syncing. Stores, providers and the API client are process-wide, so
 * the two installations take turns: switchTo() closes one store and opens the other, and syncNow()
 * exchanges changes with the test server. Each step follows the same path: change the first, sync,
 * take a snapshot, switch, sync the second, compare.
 */
#include "core/accounts/settlement.h"
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/utils/provider_registry.h"
#include "support/counting_transport.h"
#include "support/finance_records.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QTest>

#include <map>
#include <memory>

namespace tst_settlement_sync {

namespace {

const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("password123");

// What two installations must agree on: every live payment as stored and
// every invoice's status.
struct Books {
    // Keyed by uuid, so the order in which a repository lists its items cannot make two equal sets
    // of books differ. The value is the whole record as text, so a difference in any dumped field
    // counts.
    std::map<QString, std::string> payments;
    std::map<QString, InvoiceStatus> statuses;
    bool operator==(const Books&) const = default;
};

Books books() {
    Books b;
    for (const auto& p : paymentRecordsRepoProvider().items())
        b.payments[p.uuid] = p.toMap().dump();
    for (const auto& i : invoicesRepoProvider().items()) b.statuses[i.uuid] = i.status;
    return b;
}

}  // namespace

// One account on two installations (two data directories) against the real
// server: what a transfer and its undo write on one arrives whole on the other.
class TestSettlementSync : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void transferAndUndoReachTheSecondInstallation();

  private:
    void switchTo(StoreFixture& store);
    void syncNow();

    std::unique_ptr<TestServer> m_server;
    std::shared_ptr<CountingTransport> m_transport = std::make_shared<CountingTransport>();
};

void TestSettlementSync::initTestCase() {
    localizationProvider().init();
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->isRunning());
    // The address is known only once the server runs, and it is set before switchTo() builds the
    // first ApiClient.
    qputenv("KORVALT_API_URL", m_server->baseUrl().toUtf8());
    QVERIFY(!m_server->createUser(kEmail, kPassword).isEmpty());
}

void TestSettlementSync::cleanupTestCase() {
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    m_server.reset();
    qunsetenv("KORVALT_API_URL");
}

void TestSettlementSync::switchTo(StoreFixture& store) {
    // A sync still in flight belongs to the store about to be closed, so it has to finish before
    // the providers are reset.
    if (LocalStore::isOpen()) QTRY_VERIFY_WITH_TIMEOUT(!syncEngineProvider().syncing(), 20000);
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    store.open();
    setApiClient(std::make_unique<ApiClient>(m_transport));
    // A store that comes back already signed in keeps its session; only otherwise is the shared
    // account logged in.
    if (!sessionProvider().signedIn()) waitForTask(sessionProvider().login(kEmail, kPassword));
    QVERIFY(sessionProvider().signedIn());
}

void TestSettlementSync::syncNow() {
    QTRY_VERIFY_WITH_TIMEOUT(!syncEngineProvider().syncing(), 20000);
    QVERIFY(waitForTask(syncEngineProvider().sync()));
}

void TestSettlementSync::transferAndUndoReachTheSecondInstallation() {
    StoreFixture first;
    StoreFixture second;

    switchTo(first);
    invoicesRepoProvider().save(testInvoice(1, 1000, InvoiceStatus::paid));
    invoicesRepoProvider().save(testInvoice(2, 500, InvoiceStatus::sent));
    PaymentRecord paid;
    paid.uuid = uuidOf(100);
    // 1500 on an invoice made with 1000 leaves 500 over, just what the transfer below moves to the
    // second invoice.
    paid.amount = 1500;
    paid.date = QDateTime(QDate(2026, 1, 6), QTime(9, 0));
    paid.invoiceUuid = uuidOf(1);
    paymentRecordsRepoProvider().save(paid);
    QVERIFY(Settlement::transfer(paymentRecordsRepoProvider(), invoicesRepoProvider(), 500,
                                 *invoicesRepoProvider().byUuid(uuidOf(1)),
                                 *invoicesRepoProvider().byUuid(uuidOf(2))));
    syncNow();
    const Books transferred = books();
    // The original payment plus the two records that the transfer adds.
    QCOMPARE(transferred.payments.size(), std::size_t(3));
    QCOMPARE(transferred.statuses.at(uuidOf(2)), InvoiceStatus::paid);

    switchTo(second);
    syncNow();
    QCOMPARE(books(), transferred);

    switchTo(first);
    // Either leg will do, since both carry a group uuid. It is copied out because the undo changes
    // the list it comes from.
    const auto leg = *std::find_if(
        paymentRecordsRepoProvider().items().begin(), paymentRecordsRepoProvider().items().end(),
        [](const PaymentRecord& p) { return p.transferGroupUuid.has_value(); });
    QVERIFY(Settlement::undoTransfer(paymentRecordsRepoProvider(), invoicesRepoProvider(), leg));
    syncNow();
    const Books undone = books();
    QCOMPARE(undone.payments.size(), std::size_t(1));
    QCOMPARE(undone.statuses.at(uuidOf(2)), InvoiceStatus::sent);

    switchTo(second);
    syncNow();
    // The second store already held all three payments, so equality here means the removal of two
    // travelled too, not just additions.
    QCOMPARE(books(), undone);
}

KORVALT_TEST_GUILESS_MAIN(TestSettlementSync)

}  // namespace tst_settlement_sync
#include "tst_settlement_sync.moc"
