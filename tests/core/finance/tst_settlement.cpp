/*
 * Runs settlement against the real repos on a fresh store: setting an invoice's status from its
 * payments, moving a surplus between invoices, undoing that, and deleting an invoice. A transfer
 * is a pair of payment records, negative on the source and positive on the target, tied by a
 * shared group uuid; both invoices are then settled again. Several tests make the n-th store write
 * fail, so they depend on the order of writes and must arm the failure after their setup saves.
 */
#include "core/accounts/settlement.h"
#include "core/db/local_store.h"
#include "core/db/store_write_failure.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "support/finance_records.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

namespace tst_settlement {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Asks the provider on each call, so no reference to a repo outlives the reset in `cleanup()`.
EntityRepo<PaymentRecord>& payments() {
    return paymentRecordsRepoProvider();
}
EntityRepo<Invoice>& invoices() {
    return invoicesRepoProvider();
}

// An invoice that is not in the repo reads as draft.
InvoiceStatus statusOf(int n) {
    const auto stored = invoices().byUuid(uuidOf(n));
    return stored ? stored->status : InvoiceStatus::draft;
}

// Returns copies, so a test can still name the legs after an undo has taken them out of the repo.
std::vector<PaymentRecord> groupOf(const QString& group) {
    std::vector<PaymentRecord> legs;
    for (const auto& p : payments().items()) {
        if (p.transferGroupUuid == group) legs.push_back(p);
    }
    return legs;
}

// A deleted record stays in the store with its deleted flag set. One that was never stored gives
// false as well, so this tells a deletion from a record that was not written.
bool isTombstone(const QString& collection, const QString& uuid) {
    const auto stored = LocalStore::record(collection, uuid);
    return stored && stored->deleted;
}

}  // namespace

class TestSettlement : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resettleFollowsThePayments_data();
    void resettleFollowsThePayments();
    void missingInvoiceIsLeftAlone();

    void transferWritesALinkedPairFieldByField();
    void latestOwnPaymentTieGoesToTheFirstInTheList();
    void sourceWithoutOwnPaymentsLendsItsOwnLinks();
    void latestOwnPaymentLinksAreCopiedEvenWhenEmpty();
    void wholeSurplusSettlesBothInvoices();
    void failedWriteRollsTheTransferBack_data();
    void failedWriteRollsTheTransferBack();

    void aFailedResettleAfterTheStoredPairIsDoneAndRetried_data();
    void aFailedResettleAfterTheStoredPairIsDoneAndRetried();
    void undoRemovesBothLegsAndReturnsTheTargetToSent();
    void anEmptyGroupIsNoGroup();
    void legWithoutPartnerIsUndoneAlone();
    void recordWithoutGroupIsNoTransfer();

    void cascadeUndoesTransfersAndKeepsOwnPayments();
    void cascadeStopsAtAFailedUndoAndKeepsTheInvoice();
    void cascadeOfAMissingInvoiceDetachesItsPayments();

    void targetsNeedAtLeastTheSurplus();
    void transferLabelNamesTheOtherInvoice_data();
    void transferLabelNamesTheOtherInvoice();

  private:
    // Replaced in `init()` and released in `cleanup()`, so no records carry over from one data row
    // to the next.
    std::unique_ptr<StoreFixture> m_store;
};

// The language is fixed because the label test compares whole English sentences.
void TestSettlement::initTestCase() {
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("en"));
}

// Qt calls this before every test function and every data row, so a row can reuse the same record
// numbers.
void TestSettlement::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
}

// Also runs after a failed test, so an armed write failure or a fixed clock cannot spill into the
// next one. The store is released last, after the providers have been reset.
void TestSettlement::cleanup() {
    failStoreWriteForTesting(0);
    DeviceClock::setSourceForTesting({});
    Providers::resetForTesting();
    m_store.reset();
}

void TestSettlement::resettleFollowsThePayments_data() {
    QTest::addColumn<InvoiceStatus>("stored");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QList<qint64>>("amounts");
    // Tells the settlement that a payment has just been removed. Without it, an empty payment list
    // is taken to mean the status was set by hand.
    QTest::addColumn<bool>("paymentLeft");
    QTest::addColumn<InvoiceStatus>("expected");
    QTest::addColumn<bool>("written");

    using S = InvoiceStatus;
    const QList<qint64> none;
    // No payments and none removed: the status is the user's own and is not recomputed, although
    // nothing was received.
    QTest::newRow("hand-set paid without payments stays")
        << S::paid << 1000LL << none << false << S::paid << false;
    QTest::newRow("hand-set partial without payments stays")
        << S::partial << 1000LL << none << false << S::partial << false;
    // Nothing received covers a total of 0 (0 >= 0), so the invoice is paid without any payment.
    QTest::newRow("sent with total 0 is paid")
        << S::sent << 0LL << none << false << S::paid << true;
    // Paid starts exactly at the total: 600 + 400 = 1000. The next row gets 999 and is only
    // partial.
    QTest::newRow("received = total is paid")
        << S::sent << 1000LL << QList<qint64>{600, 400} << false << S::paid << true;
    QTest::newRow("one toman less is partial")
        << S::sent << 1000LL << QList<qint64>{999} << false << S::partial << true;
    // The computed status equals the stored one, so nothing is written; `written` follows the
    // change of status, not the call.
    QTest::newRow("received 0 stays sent, unwritten")
        << S::sent << 1000LL << QList<qint64>{0} << false << S::sent << false;
    QTest::newRow("negative received is sent")
        << S::partial << 1000LL << QList<qint64>{-50} << false << S::sent << true;
    // A part payment does not turn overdue into partial, as that would hide the lateness. Only
    // full payment ends it.
    QTest::newRow("overdue stays until fully paid")
        << S::overdue << 1000LL << QList<qint64>{999} << false << S::overdue << false;
    QTest::newRow("overdue fully paid is paid")
        << S::overdue << 1000LL << QList<qint64>{1000} << false << S::paid << true;
    QTest::newRow("grown total drops paid to partial")
        << S::paid << 1500LL << QList<qint64>{1000} << false << S::partial << true;
    // Two payments that cancel out are not the same as no payments: the sum 300 - 300 = 0 is
    // really computed, so a stored paid is not kept as hand-set.
    QTest::newRow("paid holding +300 and -300 is sent")
        << S::paid << 1000LL << QList<qint64>{300, -300} << false << S::sent << true;
    QTest::newRow("draft never changes")
        << S::draft << 1000LL << QList<qint64>{1000} << false << S::draft << false;
    // Draft and voided are left alone even when payments cover the total, and here even with the
    // removal flag set.
    QTest::newRow("voided never changes")
        << S::voided << 1000LL << QList<qint64>{1000} << true << S::voided << false;
    // A wrapped sum of two kMax would be -2 and read as nothing received. Held at kMax, it covers
    // the total.
    QTest::newRow("huge payments saturate, never wrap")
        << S::sent << 1000LL << QList<qint64>{kMax, kMax} << false << S::paid << true;
    // A payment has just left: no payments means nothing is received.
    QTest::newRow("last payment left a paid invoice")
        << S::paid << 1000LL << none << true << S::sent << true;
    QTest::newRow("last payment left a partial invoice")
        << S::partial << 1000LL << none << true << S::sent << true;
    // With nothing received this invoice is still late, so it does not go back to sent as the paid
    // and partial ones do.
    QTest::newRow("last payment left an overdue invoice")
        << S::overdue << 1000LL << none << true << S::overdue << false;
    QTest::newRow("payment left, others still cover it")
        << S::paid << 1000LL << QList<qint64>{1000} << true << S::paid << false;
}

void TestSettlement::resettleFollowsThePayments() {
    QFETCH(InvoiceStatus, stored);
    QFETCH(qint64, total);
    QFETCH(QList<qint64>, amounts);
    QFETCH(bool, paymentLeft);
    QFETCH(InvoiceStatus, expected);
    QFETCH(bool, written);

    invoices().save(testInvoice(1, total, stored));
    invoices().save(testInvoice(2, 10, InvoiceStatus::sent));
    for (int i = 0; i < amounts.size(); ++i) payments().save(testPayment(100 + i, 1, amounts[i]));
    // Another invoice's money is not this one's.
    payments().save(testPayment(200, 2, 5000));
    // Created after the setup saves, so it counts only what `resettle` writes. Those saves must
    // not have updated the status already, or the rows that expect a write would fail.
    QSignalSpy writes(&invoices(), &RecordRepoModel::itemsChanged);

    const bool wrote = Settlement::resettle(payments(), invoices(), uuidOf(1), paymentLeft);

    QCOMPARE(statusOf(1), expected);
    QCOMPARE(wrote, written);
    // One write at most, and none when the status stays the same.
    QCOMPARE(writes.count(), written ? 1 : 0);
}

void TestSettlement::missingInvoiceIsLeftAlone() {
    payments().save(testPayment(100, 1, 500));
    QSignalSpy writes(&invoices(), &RecordRepoModel::itemsChanged);
    // The payment points to an invoice that does not exist. The result is a plain false, with no
    // exception and no invoice created.
    QVERIFY(!Settlement::resettle(payments(), invoices(), uuidOf(1), true));
    QCOMPARE(writes.count(), 0);
}

void TestSettlement::transferWritesALinkedPairFieldByField() {
    const QDateTime now(QDate(2026, 2, 1), QTime(14, 30, 15));
    // A fixed clock lets the test compare the date of both legs exactly, down to the second.
    DeviceClock::setSourceForTesting([now] { return now; });
    invoices().save(testInvoice(1, 1000, InvoiceStatus::sent, 10, 20));
    invoices().save(testInvoice(2, 5000, InvoiceStatus::sent, 11, 21));
    PaymentRecord older = testPayment(100, 1, 700, QDateTime(QDate(2026, 1, 6), QTime(9, 0)));
    older.projectUuid = uuidOf(30);
    older.clientUuid = uuidOf(31);
    PaymentRecord latest = testPayment(101, 1, 600, QDateTime(QDate(2026, 1, 9), QTime(9, 0)));
    latest.projectUuid = uuidOf(40);
    latest.clientUuid = uuidOf(41);
    // The newer payment is saved first, so simply taking the last one saved would pick the wrong
    // links. The date has to decide.
    payments().save(latest);
    payments().save(older);

    QVERIFY(Settlement::transfer(payments(), invoices(), 300, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));

    // The two payments from the setup plus the two legs of the transfer.
    QCOMPARE(payments().items().size(), std::size_t(4));
    std::optional<PaymentRecord> out, in;
    for (const auto& p : payments().items()) {
        // Only the legs carry a group; the sign of the amount then tells outgoing from incoming.
        if (!p.transferGroupUuid) continue;
        (p.amount < 0 ? out : in) = p;
    }
    QVERIFY(out && in);
    QCOMPARE(out->amount, -300);
    QCOMPARE(in->amount, 300);
    QCOMPARE(out->date, now);
    QCOMPARE(in->date, now);
    QCOMPARE(out->method, PayMethod::other);
    QCOMPARE(in->method, PayMethod::other);
    QCOMPARE(out->invoiceUuid, uuidOf(1));
    QCOMPARE(in->invoiceUuid, uuidOf(2));
    // The outgoing leg takes its links from the source's latest own payment (40 and 41), not from
    // the source invoice (20 and 10). The money leaves where it was last booked.
    QCOMPARE(out->projectUuid, uuidOf(40));
    QCOMPARE(out->clientUuid, uuidOf(41));
    // The incoming leg takes the links of the target invoice itself.
    QCOMPARE(in->projectUuid, uuidOf(21));
    QCOMPARE(in->clientUuid, uuidOf(11));
    QCOMPARE(out->note, QString());
    QCOMPARE(in->note, QString());
    // Each leg names the other leg's invoice, which is what the transfer label is built from.
    QCOMPARE(out->transferInvoiceUuid, uuidOf(2));
    QCOMPARE(in->transferInvoiceUuid, uuidOf(1));
    QCOMPARE(out->transferGroupUuid, in->transferGroupUuid);
    const QString group = *out->transferGroupUuid;
    // The group has a uuid of its own and does not borrow one from a leg.
    QVERIFY(group != out->uuid && group != in->uuid && out->uuid != in->uuid);
    QVERIFY(LocalStore::isSyncableUuid(group));
}

void TestSettlement::latestOwnPaymentTieGoesToTheFirstInTheList() {
    invoices().save(testInvoice(1, 100, InvoiceStatus::sent, 10, 20));
    const QDateTime same(QDate(2026, 1, 9), QTime(9, 0));
    for (int n : {100, 101, 102}) {
        PaymentRecord p = testPayment(n, 1, 100, same);
        // Gives each of the tied payments a different project, so the choice between them decides
        // which links a transfer would copy.
        p.projectUuid = uuidOf(n + 1000);
        payments().save(p);
    }
    // A later incoming transfer leg is no own payment.
    PaymentRecord leg = testPayment(103, 1, 5, same.addDays(3));
    leg.transferGroupUuid = uuidOf(999);
    payments().save(leg);
    // Reads the list again from the store, so the tie is judged in the stored order. The test then
    // looks up the first payment without a group and does not assume which one that is.
    payments().reload();
    const auto first = std::find_if(payments().items().begin(), payments().items().end(),
                                    [](const PaymentRecord& p) { return !p.transferGroupUuid; });

    const auto latest = Settlement::latestOwnPayment(payments().items(), uuidOf(1));

    QVERIFY(latest);
    QCOMPARE(latest->uuid, first->uuid);
}

void TestSettlement::sourceWithoutOwnPaymentsLendsItsOwnLinks() {
    invoices().save(testInvoice(1, 100, InvoiceStatus::sent, 10, 20));
    invoices().save(testInvoice(2, 5000, InvoiceStatus::sent, 11, 21));
    PaymentRecord leg = testPayment(100, 1, 400);
    leg.transferGroupUuid = uuidOf(999);
    // A link that must not show up in the result: the source's only payment is a transfer leg, and
    // legs are not own payments.
    leg.projectUuid = uuidOf(50);
    payments().save(leg);

    QVERIFY(Settlement::transfer(payments(), invoices(), 300, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));

    const auto out = std::find_if(payments().items().begin(), payments().items().end(),
                                  [](const PaymentRecord& p) { return p.amount == -300; });
    QVERIFY(out != payments().items().end());
    // With no own payment to copy from, the source invoice's project 20 and client 10 are used.
    QCOMPARE(out->projectUuid, uuidOf(20));
    QCOMPARE(out->clientUuid, uuidOf(10));
}

void TestSettlement::latestOwnPaymentLinksAreCopiedEvenWhenEmpty() {
    invoices().save(testInvoice(1, 100, InvoiceStatus::sent, 10, 20));
    invoices().save(testInvoice(2, 5000, InvoiceStatus::sent, 11, 21));
    // An own payment without project or client. Compare the test above, where there is no own
    // payment at all.
    payments().save(testPayment(100, 1, 400));

    QVERIFY(Settlement::transfer(payments(), invoices(), 300, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));

    const auto out = std::find_if(payments().items().begin(), payments().items().end(),
                                  [](const PaymentRecord& p) { return p.amount == -300; });
    QVERIFY(out != payments().items().end());
    // The unset links are copied as they are. They are not filled from the invoice's 20 and 10,
    // because the payment exists and its links are the answer.
    QCOMPARE(out->projectUuid, std::nullopt);
    QCOMPARE(out->clientUuid, std::nullopt);
}

void TestSettlement::wholeSurplusSettlesBothInvoices() {
    invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
    invoices().save(testInvoice(2, 500, InvoiceStatus::sent));
    invoices().save(testInvoice(3, 900, InvoiceStatus::sent));
    payments().save(testPayment(100, 1, 1500));

    // 1500 received against 1000 leaves a surplus of 500. After moving it, invoice 1 holds exactly
    // 1000 and invoice 2 exactly 500, so both are paid.
    QVERIFY(Settlement::transfer(payments(), invoices(), 500, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));
    QCOMPARE(statusOf(1), InvoiceStatus::paid);
    QCOMPARE(statusOf(2), InvoiceStatus::paid);

    // Invoice 1 goes up to 1400 and gives the 400 above its total away again. Invoice 3 gets 400
    // of 900, hence partial.
    payments().save(testPayment(101, 1, 400));
    QVERIFY(Settlement::transfer(payments(), invoices(), 400, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(3))));
    QCOMPARE(statusOf(1), InvoiceStatus::paid);
    QCOMPARE(statusOf(3), InvoiceStatus::partial);
}

void TestSettlement::failedWriteRollsTheTransferBack_data() {
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<bool>("outgoingTombstoned");
    QTest::newRow("first save fails") << 1 << false;
    // By the second save the outgoing leg is already stored. Rolling back deletes it, which leaves
    // a deleted record behind, while a failed first save leaves nothing.
    QTest::newRow("second save fails") << 2 << true;
}

void TestSettlement::failedWriteRollsTheTransferBack() {
    QFETCH(int, failingWrite);
    QFETCH(bool, outgoingTombstoned);
    invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
    invoices().save(testInvoice(2, 5000, InvoiceStatus::sent));
    payments().save(testPayment(100, 1, 1500));
    QSignalSpy invoiceWrites(&invoices(), &RecordRepoModel::itemsChanged);
    // The `true` brings in deleted records too, which the repo's own list does not show.
    const auto before = LocalStore::records(QStringLiteral("payment_records"), true).size();

    // Armed only now, so that write 1 is the first one made by the transfer and not a setup save.
    // Just that one write fails: the deletion that rolls back the outgoing leg still goes through.
    failStoreWriteForTesting(failingWrite);
    QVERIFY(!Settlement::transfer(payments(), invoices(), 500, *invoices().byUuid(uuidOf(1)),
                                  *invoices().byUuid(uuidOf(2))));

    // To the user nothing has happened: only the original payment is visible.
    QCOMPARE(payments().items().size(), std::size_t(1));
    const auto stored = LocalStore::records(QStringLiteral("payment_records"), true);
    QCOMPARE(stored.size(), before + (outgoingTombstoned ? 1 : 0));
    for (const auto& record : stored) {
        if (record.uuid == uuidOf(100)) continue;
        QVERIFY(record.deleted);
        // The negative amount shows that the record left behind is the outgoing leg, so that leg
        // is the one saved first.
        QCOMPARE(record.payload.at("amount").get<qint64>(), -500);
    }
    // Statuses are settled only once both legs are stored, so a transfer that was rolled back
    // touches no invoice.
    QCOMPARE(invoiceWrites.count(), 0);
}

void TestSettlement::aFailedResettleAfterTheStoredPairIsDoneAndRetried_data() {
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<InvoiceStatus>("sourceBefore");
    QTest::addColumn<InvoiceStatus>("targetBefore");
    // Writes: outgoing record, incoming record, source status, target status.
    QTest::newRow("source fails") << 3 << InvoiceStatus::paid << InvoiceStatus::paid;
    // The source was settled before the failure (1500 - 600 = 900 of 1000, partial), and the
    // target keeps its old sent.
    QTest::newRow("target fails") << 4 << InvoiceStatus::partial << InvoiceStatus::sent;
}

void TestSettlement::aFailedResettleAfterTheStoredPairIsDoneAndRetried() {
    QFETCH(int, failingWrite);
    QFETCH(InvoiceStatus, sourceBefore);
    QFETCH(InvoiceStatus, targetBefore);
    invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
    // The transfer moves 600 although the surplus is only 500, so the source's status has to
    // change as well. With 500 it would stay paid, and a failed source write could not be seen.
    invoices().save(testInvoice(2, 600, InvoiceStatus::sent));
    payments().save(testPayment(100, 1, 1500));

    failStoreWriteForTesting(failingWrite);
    // The pair is stored, so the transfer happened.
    QVERIFY(Settlement::transfer(payments(), invoices(), 600, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));
    QCOMPARE(payments().items().size(), std::size_t(3));
    QCOMPARE(statusOf(1), sourceBefore);
    QCOMPARE(statusOf(2), targetBefore);

    // The next change re-settles what was left behind.
    payments().save(testPayment(101, 0, 10));
    // The new payment names neither invoice, yet both statuses are now right: 900 of 1000 and 600
    // of 600. Saving any payment is enough to catch up on what failed.
    QCOMPARE(statusOf(1), InvoiceStatus::partial);
    QCOMPARE(statusOf(2), InvoiceStatus::paid);
}

void TestSettlement::anEmptyGroupIsNoGroup() {
    invoices().save(testInvoice(1, 1000, InvoiceStatus::sent));
    invoices().save(testInvoice(2, 1000, InvoiceStatus::sent));
    // Two synced payments of unrelated invoices, each with an empty group.
    std::vector<StoredRecord> pulled;
    for (const auto& [n, invoice] : {std::pair{100, 1}, std::pair{101, 2}}) {
        Json map = testPayment(n, invoice, 400).toMap();
        // An empty text as it may arrive from sync. Both payments get the same one, so if it
        // counted as a group they would look like the two legs of one transfer.
        map["transfer_group_uuid"] = "";
        pulled.push_back(StoredRecord{uuidOf(n), map, 1, false, false, false});
    }
    // Brings the records in the way pulled ones arrive and not through `save()`, so the empty text
    // has to be handled while reading.
    payments().applyStored(pulled);
    const PaymentRecord first = *payments().byUuid(uuidOf(100));
    QCOMPARE(first.transferGroupUuid, std::nullopt);

    // Taken as a transfer, this would delete both payments, although they have nothing to do with
    // each other.
    QVERIFY(!Settlement::undoTransfer(payments(), invoices(), first));
    QCOMPARE(payments().items().size(), std::size_t(2));
    // Without a group the payment also counts as the invoice's own, so a transfer may copy its
    // links.
    QCOMPARE(Settlement::latestOwnPayment(payments().items(), uuidOf(1))->uuid, uuidOf(100));
    // Deleting its invoice keeps it as a payment without invoice.
    Settlement::deleteInvoiceCascade(payments(), invoices(), uuidOf(1));
    QCOMPARE(payments().items().size(), std::size_t(2));
    QCOMPARE(payments().byUuid(uuidOf(100))->invoiceUuid, std::nullopt);
    QCOMPARE(payments().byUuid(uuidOf(101))->invoiceUuid, uuidOf(2));
}

void TestSettlement::undoRemovesBothLegsAndReturnsTheTargetToSent() {
    invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
    invoices().save(testInvoice(2, 500, InvoiceStatus::sent));
    payments().save(testPayment(100, 1, 1500));
    QVERIFY(Settlement::transfer(payments(), invoices(), 500, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));
    QCOMPARE(statusOf(2), InvoiceStatus::paid);
    const auto leg = *std::find_if(payments().items().begin(), payments().items().end(),
                                   [](const PaymentRecord& p) { return p.amount == 500; });
    // Collected before the undo, since the group can no longer be found in the repo afterwards.
    const auto legs = groupOf(*leg.transferGroupUuid);

    // Either leg is enough to undo the whole transfer. This passes the incoming one, and the
    // outgoing one is found through the group.
    QVERIFY(Settlement::undoTransfer(payments(), invoices(), leg));

    QVERIFY(groupOf(*leg.transferGroupUuid).empty());
    for (const auto& gone : legs)
        QVERIFY(isTombstone(QStringLiteral("payment_records"), gone.uuid));
    // The source has its 1500 back, which still covers its 1000.
    QCOMPARE(statusOf(1), InvoiceStatus::paid);
    // Its only payment left: it is no longer paid with nothing received.
    QCOMPARE(statusOf(2), InvoiceStatus::sent);
}

void TestSettlement::legWithoutPartnerIsUndoneAlone() {
    invoices().save(testInvoice(2, 500, InvoiceStatus::sent));
    PaymentRecord leg = testPayment(100, 2, 500);
    leg.transferGroupUuid = uuidOf(999);
    // Neither the other leg nor invoice 1 exists here, so the undo must cope with both missing.
    leg.transferInvoiceUuid = uuidOf(1);
    payments().save(leg);
    QVERIFY(Settlement::resettle(payments(), invoices(), uuidOf(2)));
    QCOMPARE(statusOf(2), InvoiceStatus::paid);

    QVERIFY(Settlement::undoTransfer(payments(), invoices(), leg));

    QVERIFY(payments().items().empty());
    // The removed leg was the only payment. The undo has to report that a payment left, or the
    // paid status would be kept as set by hand.
    QCOMPARE(statusOf(2), InvoiceStatus::sent);
}

void TestSettlement::recordWithoutGroupIsNoTransfer() {
    invoices().save(testInvoice(1, 1000, InvoiceStatus::partial));
    payments().save(testPayment(100, 1, 500));
    // Refused with false, and the payment stays: undoing deletes records, so it must not run on an
    // ordinary payment.
    QVERIFY(!Settlement::undoTransfer(payments(), invoices(), testPayment(100, 1, 500)));
    QCOMPARE(payments().items().size(), std::size_t(1));
}

void TestSettlement::cascadeUndoesTransfersAndKeepsOwnPayments() {
    invoices().save(testInvoice(1, 1000, InvoiceStatus::paid, 10, 20));
    invoices().save(testInvoice(2, 800, InvoiceStatus::sent, 11, 21));
    payments().save(testPayment(100, 1, 1300));
    // Leaves invoice 1 with exactly 1000 and gives invoice 2 300 of 800.
    QVERIFY(Settlement::transfer(payments(), invoices(), 300, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));
    QCOMPARE(statusOf(2), InvoiceStatus::partial);
    // Invoice 2 holds the incoming leg, a bare payment and one with its own client.
    payments().save(testPayment(101, 2, 100));
    PaymentRecord own = testPayment(102, 2, 50);
    own.clientUuid = uuidOf(60);
    payments().save(own);

    // Deletes the target of the transfer. The transfer is undone as a pair, while real payments
    // are kept and only lose their invoice.
    Settlement::deleteInvoiceCascade(payments(), invoices(), uuidOf(2));

    QVERIFY(!invoices().byUuid(uuidOf(2)));
    // Gone from the repo, but still in the store as a deleted record.
    QVERIFY(isTombstone(QStringLiteral("invoices"), uuidOf(2)));
    std::vector<PaymentRecord> transfers;
    for (const auto& p : payments().items())
        if (p.transferGroupUuid) transfers.push_back(p);
    QVERIFY(transfers.empty());
    // The source got its surplus back: still paid, re-settled.
    QCOMPARE(statusOf(1), InvoiceStatus::paid);
    const auto bare = payments().byUuid(uuidOf(101));
    QVERIFY(bare);
    QCOMPARE(bare->invoiceUuid, std::nullopt);
    // Once the invoice link is cleared, project and client could no longer be found through it, so
    // they are copied onto the payment first.
    QCOMPARE(bare->projectUuid, uuidOf(21));
    QCOMPARE(bare->clientUuid, uuidOf(11));
    QCOMPARE(bare->amount, 100);
    const auto kept = payments().byUuid(uuidOf(102));
    QVERIFY(kept);
    QCOMPARE(kept->invoiceUuid, std::nullopt);
    // Links are filled one by one: the payment's own client 60 stays, and only the missing project
    // comes from the invoice.
    QCOMPARE(kept->clientUuid, uuidOf(60));
    QCOMPARE(kept->projectUuid, uuidOf(21));
}

void TestSettlement::cascadeStopsAtAFailedUndoAndKeepsTheInvoice() {
    invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
    invoices().save(testInvoice(2, 800, InvoiceStatus::sent));
    payments().save(testPayment(100, 1, 1300));
    QVERIFY(Settlement::transfer(payments(), invoices(), 300, *invoices().byUuid(uuidOf(1)),
                                 *invoices().byUuid(uuidOf(2))));
    payments().save(testPayment(101, 2, 100));

    // The first write of the deletion belongs to undoing the transfer, so the failure comes before
    // anything else has been done.
    failStoreWriteForTesting(1);
    // Unlike `transfer`, which answers a failed save with false, the deletion lets the exception
    // out. A caller has to catch it.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             Settlement::deleteInvoiceCascade(payments(), invoices(), uuidOf(2)));

    QVERIFY(invoices().byUuid(uuidOf(2)));
    QVERIFY(!isTombstone(QStringLiteral("invoices"), uuidOf(2)));
    // The ordinary payment still has its invoice. Had the deletion carried on, half a transfer
    // could remain without the invoice it belongs to.
    QCOMPARE(payments().byUuid(uuidOf(101))->invoiceUuid, uuidOf(2));
}

void TestSettlement::cascadeOfAMissingInvoiceDetachesItsPayments() {
    payments().save(testPayment(100, 7, 100));
    // Payments can point to an invoice that is not there. They are still detached, but there is no
    // invoice to take a project or client from.
    Settlement::deleteInvoiceCascade(payments(), invoices(), uuidOf(7));
    const auto kept = payments().byUuid(uuidOf(100));
    QVERIFY(kept);
    QCOMPARE(kept->invoiceUuid, std::nullopt);
    QCOMPARE(kept->projectUuid, std::nullopt);
    QCOMPARE(kept->clientUuid, std::nullopt);
}

void TestSettlement::targetsNeedAtLeastTheSurplus() {
    std::vector<Invoice> list{
        testInvoice(1, 1000, InvoiceStatus::paid),     // the source
        testInvoice(2, 500, InvoiceStatus::sent),      // needs exactly the surplus
        testInvoice(3, 499, InvoiceStatus::sent),      // a toman short
        testInvoice(4, 9000, InvoiceStatus::paid),     // paid
        testInvoice(5, 9000, InvoiceStatus::draft),    // draft
        testInvoice(6, 9000, InvoiceStatus::voided),   // voided
        testInvoice(7, 2000, InvoiceStatus::overdue),  // needs 1200
        testInvoice(8, 700, InvoiceStatus::partial),   // needs 600
    };
    // Invoice 1 received 1500 of 1000, so its surplus is 500. Payment 103 belongs to none of the
    // listed invoices, and its large amount must not change any figure.
    const std::vector<PaymentRecord> paid{testPayment(100, 1, 1500), testPayment(101, 7, 800),
                                          testPayment(102, 8, 100), testPayment(103, 0, 99999)};

    // Works on the lists it is given, not on the repos, so nothing is saved here. A target must be
    // sent, partial or overdue and still need at least the surplus, so the whole sum fits on one
    // invoice.
    const auto targets = Settlement::surplusTargets(list, paid, uuidOf(1), 500);

    QStringList order;
    QList<qint64> remaining;
    for (const auto& target : targets) {
        order.append(target.invoice.uuid);
        remaining.append(target.remaining);
    }
    // Sorted by what is still needed, smallest first: 500, then 700 - 100 = 600, then 2000 - 800 =
    // 1200. Invoice 8 therefore comes before 7 despite its later place in the list.
    QCOMPARE(order, (QStringList{uuidOf(2), uuidOf(8), uuidOf(7)}));
    QCOMPARE(remaining, (QList<qint64>{500, 600, 1200}));
    // With no surplus there is nothing to move, so no invoice is offered, although several would
    // meet the limit of 0.
    QVERIFY(Settlement::surplusTargets(list, paid, uuidOf(1), 0).empty());
}

void TestSettlement::transferLabelNamesTheOtherInvoice_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("otherExists");
    QTest::addColumn<QString>("expected");
    // The sign gives the direction: negative is money going out to the other invoice.
    QTest::newRow("outgoing") << -300LL << true << true << "Transfer to invoice 1404-0002";
    QTest::newRow("incoming") << 300LL << true << true << "Transfer from invoice 1404-0002";
    QTest::newRow("other invoice gone") << -300LL << true << false << "Transfer to invoice unknown";
    // A negative amount reads as outgoing only on a real transfer. Without a group the label falls
    // back to the incoming wording.
    QTest::newRow("no group reads as incoming")
        << -300LL << false << true << "Transfer from invoice 1404-0002";
}

void TestSettlement::transferLabelNamesTheOtherInvoice() {
    QFETCH(qint64, amount);
    QFETCH(bool, grouped);
    QFETCH(bool, otherExists);
    QFETCH(QString, expected);
    std::vector<Invoice> list{testInvoice(1, 10, InvoiceStatus::sent)};
    // Left out of the list when the other invoice is gone; the record still carries its uuid, and
    // the label then says unknown in place of a number.
    if (otherExists) list.push_back(testInvoice(2, 10, InvoiceStatus::sent));
    PaymentRecord record = testPayment(100, 1, amount);
    record.transferInvoiceUuid = uuidOf(2);
    if (grouped) record.transferGroupUuid = uuidOf(999);
    QCOMPARE(Settlement::transferLabel(list, record), expected);
}

KORVALT_TEST_GUILESS_MAIN(TestSettlement)

}  // namespace tst_settlement
#include "tst_settlement.moc"
