/*
 * Exercises the invoice form from opening to saving, along with the rules for numbers, prices and
 * settlement behind it. A test seeds the repositories, opens a controller with an empty uuid for a
 * new invoice or a stored one to edit, types into it, and then reads back the form, the store or
 * the reported message key. Clock, repositories and the armed write failure are shared state, so
 * init() and cleanup() set them up and take them down around each row. Records are linked through
 * small numbers turned into uuids: a payment made with 1 belongs to the invoice made with 1.
 */
#include "core/accounts/settlement.h"
#include "core/db/store_write_failure.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "features/finance/invoice_form_controller.h"
#include "support/finance_records.h"
#include "support/form_env.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QTest>

#include <memory>

namespace tst_invoice_form {

namespace {

// Fetched through the provider on each call, so no test helper keeps a reference past the
// environment that init() builds anew.
auto& invoices() {
    return invoicesRepoProvider();
}
auto& payments() {
    return paymentRecordsRepoProvider();
}

// Stores the project under uuidOf(5), the uuid that saveEntry() writes into its entries. A test
// that wants time billed has to call this first and open the form with the same uuid.
Project hourlyProject(qint64 rate) {
    Project p;
    p.uuid = uuidOf(5);
    p.title = QStringLiteral("Site");
    p.budgetType = BudgetType::hourly;
    p.hourlyRate = rate;
    projectsRepoProvider().save(p);
    return p;
}

// The number becomes the entry's uuid, so it has to differ between entries of one test. Only the
// start and the duration are given; no end time is set.
void saveEntry(int n, const QDateTime& started, qint64 seconds, bool billable = true) {
    TimeEntry e;
    e.uuid = uuidOf(n);
    e.projectUuid = uuidOf(5);
    e.startedAt = started;
    e.durationSeconds = seconds;
    e.billable = billable;
    timeEntriesRepoProvider().save(e);
}

// The amount and status are fillers, as these tests look at the number text. The first argument
// decides the uuid, so invoices with different numbers need different values of n.
Invoice numbered(int n, const QString& number) {
    Invoice i = testInvoice(n, 100, InvoiceStatus::sent);
    i.number = number;
    return i;
}

}  // namespace

class TestInvoiceForm : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        // 20 Dey 1404.
        DeviceClock::setSourceForTesting(
            [] { return QDateTime(QDate(2026, 1, 10), QTime(12, 0)); });
        m_env = std::make_unique<FormEnv>();
    }
    void cleanup() {
        // Disarms a write failure that a test armed but did not use up, so it cannot hit the next
        // test. The environment then goes while the clock is still fixed, and an empty source ends
        // the override last.
        failStoreWriteForTesting(0);
        m_env.reset();
        DeviceClock::setSourceForTesting({});
    }

    void nextNumberContinuesTheYearsSequence_data() {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList() << "1404-0001";
        QTest::newRow("other years only") << QStringList{"1403-0042"} << "1404-0001";
        // Only a rest made wholly of digits counts, so 12 is the highest and 0013 follows. Had
        // 0099x been read as 99, the answer would be 0100.
        QTest::newRow("mixed rests")
            << QStringList{"1404-12", "1404-A7", "1404-", "1404-0099x", "1404- 12", "1404-+5"}
            << "1404-0013";
        // Four digits are a minimum width, not a limit: 9999 + 1 grows to five digits instead of
        // wrapping or being cut.
        QTest::newRow("not cut") << QStringList{"1404-9999"} << "1404-10000";
        // The long rest would still fit a signed 64-bit integer, yet it is passed over, so the
        // sequence goes on from 0007.
        QTest::newRow("19 digits do not read")
            << QStringList{"1404-0007", "1404-1234567890123456789"} << "1404-0008";
    }
    void nextNumberContinuesTheYearsSequence() {
        QFETCH(QStringList, numbers);
        QFETCH(QString, next);
        for (int i = 0; i < numbers.size(); ++i) invoices().save(numbered(i + 1, numbers[i]));
        QCOMPARE(InvoiceRules::nextNumber(invoices().items()), next);
        // A new form has to offer the same number that the rule computes from the stored invoices.
        InvoiceFormController form;
        form.open(QString(), QString());
        QCOMPARE(form.number(), next);
    }

    void aDeletedInvoicesNumberPlaysNoPart() {
        invoices().save(numbered(1, QStringLiteral("1404-0005")));
        invoices().save(numbered(2, QStringLiteral("1404-0099")));
        invoices().remove(uuidOf(2));
        // The removed invoice held 0099. Since items() no longer contains it, the sequence
        // continues from 0005, and 0099 can be given out again later.
        QCOMPARE(InvoiceRules::nextNumber(invoices().items()), QStringLiteral("1404-0006"));
    }

    // Rows carry several faults at once, and the expected message tells which check comes first:
    // required fields, then tax, then discount, then a number already in use. An empty toast means
    // the save succeeds.
    void saveChecksInOrder_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("toast");
        QTest::newRow("blank number") << "  " << true << "500"
                                      << "9999"
                                      << "common.required_field";
        QTest::newRow("no item") << "1404-0100" << false << "500"
                                 << ""
                                 << "common.required_field";
        // Here the tax, the discount and the number are all wrong, and the tax is the one
        // reported.
        QTest::newRow("tax 101") << "1404-0001" << true << "101"
                                 << "9999"
                                 << "validation.percent_range";
        QTest::newRow("20-digit tax") << "1404-0100" << true << "12345678901234567890"
                                      << ""
                                      << "validation.percent_range";
        QTest::newRow("a fractional tax") << "1404-0100" << true << "9.5"
                                          << ""
                                          << "common.whole_number_only";
        QTest::newRow("a fraction of a toman off") << "1404-0100" << true << ""
                                                   << "100.5"
                                                   << "common.whole_number_only";
        // The subtotal is 1,000, so 1,001 is one too many. A tax of 100 gets past its own check,
        // which makes 100 the highest percentage allowed, and the taken number is not reached.
        QTest::newRow("discount above subtotal") << "1404-0001" << true << "100"
                                                 << "1,001"
                                                 << "validation.discount_too_big";
        // A discount equal to the subtotal is allowed, so this row gets as far as the number
        // check.
        QTest::newRow("number taken") << "1404-0001" << true << ""
                                      << "1,000"
                                      << "validation.invoice_number_taken";
        // Numbers are compared as text, not by value: 1404-1 does not clash with the stored
        // 1404-0001.
        QTest::newRow("1404-1 is another text") << "1404-1" << true << ""
                                                << "1,000"
                                                << "";
    }
    void saveChecksInOrder() {
        QFETCH(QString, number);
        QFETCH(bool, withItem);
        QFETCH(QString, tax);
        QFETCH(QString, discount);
        QFETCH(QString, toast);
        invoices().save(numbered(1, QStringLiteral("1404-0001")));
        InvoiceFormController form;
        ReportSpy reports(&form);
        form.open(QString(), QString());
        form.setNumber(number);
        if (withItem) QVERIFY(form.appendItem(QStringLiteral("Design"), 1, 1000));
        form.setTaxText(tax);
        form.setDiscountText(discount);
        QCOMPARE(form.save(), toast.isEmpty());
        QCOMPARE(reports.failure(), toast.isEmpty() ? QString() : toast);
        // One invoice was stored beforehand, so a success leaves two and a refusal must leave that
        // one alone.
        QCOMPARE(invoices().items().size(), std::size_t(toast.isEmpty() ? 2 : 1));
        // A refusal keeps what was typed.
        if (!toast.isEmpty()) {
            QCOMPARE(form.number(), number);
            QCOMPARE(form.taxText(), tax);
            QCOMPARE(form.itemCount(), withItem ? 1 : 0);
        }
    }

    void aDoubleSaveMakesOneInvoice() {
        InvoiceFormController form;
        form.open(QString(), QString());
        QVERIFY(form.appendItem(QStringLiteral("Design"), 2, 500));
        QVERIFY(form.save());
        // After a successful save the same form refuses another one, so a double click cannot
        // store a second invoice.
        QVERIFY(!form.save());
        QCOMPARE(invoices().items().size(), std::size_t(1));
        QCOMPARE(invoices().items().front().total(), 1000);
    }

    void aFailedSaveRetriesUnderTheSameUuid() {
        InvoiceFormController form;
        ReportSpy reports(&form);
        form.open(QString(), QString());
        QVERIFY(form.appendItem(QStringLiteral("Design"), 1, 500));
        // The failure hits the write of the first save() and is spent by it: the second save()
        // passes without disarming anything.
        failStoreWriteForTesting(1);
        QVERIFY(!form.save());
        QCOMPARE(reports.failure(), QStringLiteral("common.error_failed"));
        // A form left busy after a failure would keep the user from trying again. The retry uses
        // the item already typed, and a single invoice in the store shows that the failed attempt
        // left none behind.
        QVERIFY(!form.busy());
        QVERIFY(form.save());
        QCOMPARE(invoices().items().size(), std::size_t(1));
    }

    void aHandPickedStatusStandsAndIsResettledWhenUntouched() {
        InvoiceFormController form;
        form.open(QString(), QString());
        QVERIFY(form.appendItem(QStringLiteral("Design"), 1, 1000));
        // No payment is stored in this test, so the paid status rests on the pick alone. Opening
        // and saving again without touching it must not pull it back to what the payments would
        // say.
        form.setStatus(int(InvoiceStatus::paid));
        QVERIFY(form.save());
        const QString uuid = invoices().items().front().uuid;
        QCOMPARE(invoices().byUuid(uuid)->status, InvoiceStatus::paid);
        InvoiceFormController again;
        again.open(uuid, QString());
        QVERIFY(again.save());
        QCOMPARE(invoices().byUuid(uuid)->status, InvoiceStatus::paid);
    }

    void aHandPickedStatusOnAStoredInvoiceIsSavedAsPicked_data() {
        QTest::addColumn<InvoiceStatus>("stored");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<InvoiceStatus>("picked");
        QTest::addColumn<InvoiceStatus>("expected");
        // Only 400 of 1,000 is paid, so settlement by itself would leave the invoice partial; the
        // pick wins.
        QTest::newRow("partial set to paid")
            << InvoiceStatus::partial << qint64(400) << InvoiceStatus::paid << InvoiceStatus::paid;
        // The other way round: payments cover the full 1,000, but the picked status is kept and
        // not raised to paid.
        QTest::newRow("covered draft set to sent")
            << InvoiceStatus::draft << qint64(1000) << InvoiceStatus::sent << InvoiceStatus::sent;
        // Picking the status that is already stored counts as no pick. Settlement then decides,
        // and 1,000 paid of 1,000 makes it paid.
        QTest::newRow("untouched partial is resettled")
            << InvoiceStatus::partial << qint64(1000) << InvoiceStatus::partial
            << InvoiceStatus::paid;
    }

    void aHandPickedStatusOnAStoredInvoiceIsSavedAsPicked() {
        QFETCH(InvoiceStatus, stored);
        QFETCH(qint64, paid);
        QFETCH(InvoiceStatus, picked);
        QFETCH(InvoiceStatus, expected);
        invoices().save(testInvoice(1, 1000, stored));
        payments().save(testPayment(100, 1, paid));
        InvoiceFormController form;
        form.open(uuidOf(1), QString());
        form.setStatus(int(picked));
        QVERIFY(form.save());
        QCOMPARE(invoices().byUuid(uuidOf(1))->status, expected);
    }

    void anAddedItemDropsAPaidInvoiceToPartial() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
        payments().save(testPayment(100, 1, 1000));
        InvoiceFormController form;
        form.open(uuidOf(1), QString());
        // The total rises to 1,200 while the payments stay at 1,000. The status was not touched,
        // so the save settles it again.
        QVERIFY(form.appendItem(QStringLiteral("Extra"), 1, 200));
        QVERIFY(form.save());
        QCOMPARE(invoices().byUuid(uuidOf(1))->status, InvoiceStatus::partial);
    }

    void unbilledTimeBecomesOneChip() {
        hourlyProject(100'000);
        const QDateTime issued(QDate(2026, 1, 5), QTime(10, 0));
        Invoice last = testInvoice(1, 100, InvoiceStatus::sent, 0, 5);
        last.issueDate = issued;
        invoices().save(last);
        // A voided invoice does not mark time as billed. If it did, the period would start two
        // days later, the first hour would be lost and the chip would come to 50,000 instead of
        // 150,000.
        Invoice voided = testInvoice(2, 100, InvoiceStatus::voided, 0, 5);
        voided.issueDate = issued.addDays(2);
        invoices().save(voided);
        // An entry that starts at the very moment of the last invoice still counts as unbilled,
        // while the one a second earlier (uuid 13) does not. With the unbillable entry left out
        // too, 3,600 + 1,800 seconds remain: 1.5 hours at 100,000.
        saveEntry(10, issued, 3600);
        saveEntry(11, issued.addDays(3), 1800);
        saveEntry(12, issued.addDays(3), 7200, false);
        saveEntry(13, issued.addSecs(-1), 7200);
        InvoiceFormController form;
        form.open(QString(), uuidOf(5));
        QCOMPARE(form.projectValue().toString(), uuidOf(5));
        QCOMPARE(form.chips().size(), 1);
        QVERIFY(form.addChip(0));
        QCOMPARE(form.itemList().front().unitPrice, 150'000);
        // The time is billed as one piece at the full price, not as 1.5 units of the rate, because
        // quantities are whole numbers.
        QCOMPARE(form.itemList().front().qty, 1);
        // A chip is switched off while its item is on the invoice, which stops the same hours from
        // being billed twice. Removing the item switches it on again.
        QVERIFY(!form.chips().front().toMap().value(QStringLiteral("enabled")).toBool());
        form.removeItem(0);
        QVERIFY(form.chips().front().toMap().value(QStringLiteral("enabled")).toBool());
    }

    void hourlyPricesRoundHalvesUp_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("price");
        // The price is seconds × rate / 3,600: 1,800 seconds at 1 is exactly 0.5 and rounds up to
        // 1, while 1,799 seconds falls just short and gives 0.
        QTest::newRow("half an hour at 1") << qint64(1800) << qint64(1) << qint64(1);
        QTest::newRow("just under half") << qint64(1799) << qint64(1) << qint64(0);
        QTest::newRow("hour and a half") << qint64(5400) << qint64(100'000) << qint64(150'000);
        // Even after dividing by 3,600 the price is still about 2.56 × 10^15, past what an invoice
        // may hold. The rule then returns no value, which the test writes as -1.
        QTest::newRow("beyond the limit")
            << qint64(1) << std::numeric_limits<qint64>::max() << qint64(-1);
    }
    void hourlyPricesRoundHalvesUp() {
        QFETCH(qint64, seconds);
        QFETCH(qint64, rate);
        QFETCH(qint64, price);
        const auto got = InvoiceRules::hourlyPrice(seconds, rate);
        QCOMPARE(got.value_or(-1), price);
    }

    void theRetainerChipNamesTheMonthAndMilestonesFollow() {
        Project p;
        p.uuid = uuidOf(5);
        p.title = QStringLiteral("Care");
        p.budgetType = BudgetType::retainer;
        p.monthlyFee = 4000;
        projectsRepoProvider().save(p);
        // The last number is the position. The milestones are saved out of order on purpose, so
        // the expected labels show sorting by position rather than by time of saving. The paid one
        // has the lowest position and still gets no chip.
        Milestone second{
            uuidOf(21), uuidOf(5), QStringLiteral("Launch"), 900, {}, MilestoneStatus::pending, 2};
        Milestone first{uuidOf(22), uuidOf(5), QStringLiteral("Design"),
                        500,        {},        MilestoneStatus::delivered,
                        1};
        Milestone paid{
            uuidOf(23), uuidOf(5), QStringLiteral("Kickoff"), 300, {}, MilestoneStatus::paid, 0};
        milestonesRepoProvider().save(second);
        milestonesRepoProvider().save(first);
        milestonesRepoProvider().save(paid);
        InvoiceFormController form;
        form.open(QString(), uuidOf(5));
        QStringList labels;
        for (const QVariant& chip : form.chips()) labels << chip.toMap().value("label").toString();
        // The month comes from the fixed clock: 10 January 2026 is 20 Dey 1404.
        const QString retainer = Localization::text(
            "finance.quick_retainer_item", {{QStringLiteral("month"), QStringLiteral("Dey")}});
        QCOMPARE(labels,
                 QStringList({retainer, QStringLiteral("Design"), QStringLiteral("Launch")}));
        QVERIFY(form.addChip(0));
        QCOMPARE(form.itemList().front().unitPrice, 4000);
        // A present title is refused a second time.
        QVERIFY(!form.appendItem(retainer, 1, 4000));
        QCOMPARE(form.itemCount(), 1);
    }

    // A stored quantity of 0 in a row means that nothing may be added; the other rows give the
    // quantity that must end up in the item.
    void typedItemsAreChecked_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<qint64>("storedQty");
        QTest::newRow("blank title") << "  "
                                     << "1"
                                     << "10"
                                     << "validation.title_required" << qint64(0);
        QTest::newRow("zero quantity") << "Work"
                                       << "0"
                                       << "10"
                                       << "validation.qty_invalid" << qint64(0);
        QTest::newRow("20-digit quantity") << "Work"
                                           << "12345678901234567890"
                                           << "10"
                                           << "validation.qty_invalid" << qint64(0);
        QTest::newRow("a fraction is no quantity") << "Work"
                                                   << "2.5"
                                                   << "10"
                                                   << "common.whole_number_only" << qint64(0);
        QTest::newRow("nor with the Persian decimal sign")
            << "Work"
            << "۲٫۵"
            << "10"
            << "common.whole_number_only" << qint64(0);
        // Text with no number in it falls back to one, unlike 0 or a number too long to read,
        // which are refused.
        QTest::newRow("unreadable quantity is one") << "Work"
                                                    << "abc"
                                                    << "10"
                                                    << "" << qint64(1);
        // Persian digits are read like Latin ones, and a price of zero is allowed.
        QTest::newRow("persian quantity") << "Work"
                                          << "۳"
                                          << "0"
                                          << "" << qint64(3);
        // Never read as 15,005.
        QTest::newRow("a price with a fraction") << "Work"
                                                 << "1"
                                                 << "1,500.5"
                                                 << "common.whole_number_only" << qint64(0);
        // The product is about 10^21 and does not fit in 64 bits, so the limit has to be checked
        // without relying on a plain multiplication that would overflow.
        QTest::newRow("line too large") << "Work"
                                        << "999999"
                                        << "999,999,999,999,999"
                                        << "validation.amount_too_large" << qint64(0);
    }
    void typedItemsAreChecked() {
        QFETCH(QString, title);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, toast);
        QFETCH(qint64, storedQty);
        InvoiceFormController form;
        ReportSpy reports(&form);
        form.open(QString(), QString());
        QCOMPARE(form.addTypedItem(title, qty, price), toast.isEmpty());
        QCOMPARE(reports.failure(), toast.isEmpty() ? QString() : toast);
        if (storedQty)
            QCOMPARE(form.itemList().front().qty, storedQty);
        else
            QCOMPARE(form.itemCount(), 0);
    }

    void aSubtotalPastTheLimitIsRefused() {
        InvoiceFormController form;
        ReportSpy reports(&form);
        form.open(QString(), QString());
        // The limit itself is still accepted; one toman more is refused, and the subtotal stays as
        // it was.
        QVERIFY(form.appendItem(QStringLiteral("A"), 1, InvoiceRules::kMaxAmount));
        QVERIFY(!form.appendItem(QStringLiteral("B"), 1, 1));
        QCOMPARE(reports.failure(), QStringLiteral("validation.amount_too_large"));
        QCOMPARE(form.subtotal(), InvoiceRules::kMaxAmount);
    }

    void totalsFollowDiscountAndTax() {
        InvoiceFormController form;
        form.open(QString(), QString());
        QVERIFY(form.appendItem(QStringLiteral("A"), 3, 1000));
        form.setDiscountText(QStringLiteral("1,000"));
        form.setTaxText(QStringLiteral("9"));
        QCOMPARE(form.subtotal(), 3000);
        // The discount comes off before the tax: 3,000 - 1,000 = 2,000, plus 9 % (180) gives
        // 2,180.
        QCOMPARE(form.total(), 2180);
        form.setDiscountText(QStringLiteral("3,000"));
        form.setTaxText(QStringLiteral("100"));
        // A discount of the whole subtotal leaves nothing to tax, so even 100 % adds 0, and an
        // invoice with a total of zero can still be saved.
        QCOMPARE(form.total(), 0);
        QVERIFY(form.save());
    }

    void anOverpaidInvoiceShowsItsSurplus() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
        payments().save(testPayment(100, 1, 1200));
        InvoiceFormController form;
        form.open(uuidOf(1), QString());
        QCOMPARE(form.received(), 1200);
        // The remainder stops at zero when 1,200 is paid on 1,000; the extra 200 shows up only as
        // surplus.
        QCOMPARE(form.remaining(), 0);
        QCOMPARE(form.remainingColor().name(), QStringLiteral("#1db954"));
        QCOMPARE(form.surplus(), 200);
        QCOMPARE(form.paymentsModel()->count(), 1);
        // The remainder follows the unsaved total; the surplus the stored one.
        QVERIFY(form.appendItem(QStringLiteral("Extra"), 1, 500));
        // The unsaved total is now 1,500, of which 1,200 is paid.
        QCOMPARE(form.remaining(), 300);
        QCOMPARE(form.remainingColor().name(), QStringLiteral("#f59e0b"));
        QCOMPARE(form.surplus(), 200);
    }

    void paymentsAreListedNewestFirstAndFollowTheStore() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::sent));
        payments().save(testPayment(100, 1, 300, QDateTime(QDate(2026, 1, 6), QTime(9, 0))));
        InvoiceFormController form;
        form.open(uuidOf(1), QString());
        form.setStatus(int(InvoiceStatus::draft));
        // Saved while the form is open: the list has to pick up the new payment by itself and put
        // it above the older one.
        payments().save(testPayment(101, 1, 700, QDateTime(QDate(2026, 1, 8), QTime(9, 0))));
        QCOMPARE(form.paymentsModel()->value(0, QStringLiteral("uuid")).toString(), uuidOf(101));
        // 300 + 700 covers the 1,000, so settlement stores paid. That change reaches the open form
        // and overrides the draft picked a moment ago, which would otherwise be written back on
        // the next save.
        Settlement::resettle(payments(), invoices(), uuidOf(1));
        // The store's new status replaces the one picked here.
        QCOMPARE(form.status(), int(InvoiceStatus::paid));
        QCOMPARE(form.storedStatus(), std::optional(InvoiceStatus::paid));
    }

    void vanishedClientsAndProjectsAreCleared() {
        Client c;
        c.uuid = uuidOf(90);
        c.name = QStringLiteral("Sara");
        clientsRepoProvider().save(c);
        Project p;
        p.uuid = uuidOf(5);
        p.title = QStringLiteral("Site");
        p.clientUuid = uuidOf(90);
        projectsRepoProvider().save(p);
        InvoiceFormController form;
        form.open(QString(), uuidOf(5));
        // Opening the form for a project also fills in that project's client.
        QCOMPARE(form.clientValue().toString(), uuidOf(90));
        QCOMPARE(form.buildInvoice().clientName, QStringLiteral("Sara"));
        clientsRepoProvider().remove(uuidOf(90));
        projectsRepoProvider().remove(uuidOf(5));
        // Removing the records while the form is open empties both choices, so a save cannot point
        // at a client or project that is gone.
        QVERIFY(!form.clientValue().isValid());
        QVERIFY(!form.projectValue().isValid());
        QCOMPARE(form.buildInvoice().clientName, QString());
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestInvoiceForm)

}  // namespace tst_invoice_form
#include "tst_invoice_form.moc"
