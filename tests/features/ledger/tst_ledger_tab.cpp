/*
 * Drives the ledger tab's presenter against the shared repositories and checks month stepping,
 * signed figures, CSV export reports, paid toggles, scheduling from rules and the Persian form of
 * rule amounts. The presenter tests store their records first or while the tab is open, then read
 * texts, rows and signals back from it. The clock is pinned to one Jalali instant, so the month on
 * show and what counts as overdue are fixed. Clock, language and repositories are reached through
 * global accessors, which is why setup and teardown surround each test.
 */
#include "core/export/export_format.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/jalali.h"
#include "features/ledger/ledger_row_model.h"
#include "features/ledger/ledger_tab_presenter.h"

#include "support/fake_save_panel.h"
#include "support/form_env.h"
#include "support/ledger_records.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/text_layout.h"
#include "support/wait_for.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace tst_ledger_tab {

namespace {

// 14 Mehr 1403 at 10:00. A bill dated the 3rd of this month is therefore past due, and one step
// back lands in month 6, Shahrivar.
const QDateTime kNow = jalali(1403, 7, 14, 10);

}  // namespace

}  // namespace tst_ledger_tab
// The macro specializes a Qt template and has to stand at global scope, so the namespace is closed
// around it. QFETCH needs the type registered to carry the answer through a QVariant.
Q_DECLARE_METATYPE(FakeSavePanel::Answer)
namespace tst_ledger_tab {

class TestLedgerTab : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        // Pinned before the environment is built, so whatever reads the time during its
        // construction already sees kNow.
        DeviceClock::setSourceForTesting([] { return kNow; });
        m_env = std::make_unique<FormEnv>();
    }
    void cleanup() {
        m_env.reset();
        DeviceClock::setSourceForTesting({});
    }

    void anEmptyMonthShowsZerosAndAnchorsNewEntries() {
        LedgerTabPresenter tab;
        QCOMPARE(tab.rows()->count(), 0);
        QVERIFY(!tab.hasEntries());
        QCOMPARE(tab.balanceText(), QStringLiteral("0"));
        QVERIFY(!tab.balanceNegative());
        QVERIFY(!tab.breakEvenShown());
        // In the current month the anchor is the present moment. In another month it is that
        // month's first day, as the step back below shows, so a new entry lands in the month on
        // screen.
        QCOMPARE(tab.monthAnchor(), kNow);
        tab.step(-1);
        QCOMPARE(tab.monthLabel(), QStringLiteral("Shahrivar 1403"));
        QCOMPARE(tab.monthAnchor(), jalali(1403, 6, 1));
        QVERIFY(!tab.isCurrentMonth());
        tab.showThisMonth();
        QVERIFY(tab.isCurrentMonth());
    }

    void breakEvenAndBalanceCarryTheirSigns() {
        storedLedgerEntry(LedgerKind::expense, LedgerCategory::rent, 1'000'000, jalali(1403, 7, 5),
                          true, "r");
        PaymentRecord p;
        p.uuid = newUuid();
        p.amount = 400'000;
        p.date = jalali(1403, 7, 2);
        paymentRecordsRepoProvider().save(p);
        LedgerTabPresenter tab;
        QVERIFY(tab.breakEvenShown());
        QVERIFY(!tab.covered());
        QCOMPARE(tab.gapText(), QStringLiteral("600,000"));
        QVERIFY(tab.balanceNegative());
        // The payment of 400,000 narrows the gap to 600,000 but does not enter the balance, which
        // stays at the whole expense. The sign is U+2212, not the ASCII hyphen.
        QCOMPARE(tab.balanceText(), QStringLiteral("\u22121,000,000"));
        // The tab was built before this save and has to pick it up by itself. The payment now
        // equals the rent, so the gap closes to exactly 0.
        p.amount = 1'000'000;
        paymentRecordsRepoProvider().save(p);
        QVERIFY(tab.covered());
        QCOMPARE(tab.gapText(), QStringLiteral("0"));
    }

    // An empty key means that no report of that kind is expected, so a cancelled panel has to stay
    // silent on both sides.
    void aCsvExportReportsHowItWent_data() {
        QTest::addColumn<FakeSavePanel::Answer>("answer");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("failure");
        QTest::newRow("saved") << FakeSavePanel::Answer::Choose << "reports.csv_saved"
                               << "";
        QTest::newRow("cancelled") << FakeSavePanel::Answer::Cancel << ""
                                   << "";
        QTest::newRow("failed") << FakeSavePanel::Answer::Fail << ""
                                << "reports.csv_failed";
    }
    void aCsvExportReportsHowItWent() {
        QFETCH(FakeSavePanel::Answer, answer);
        QFETCH(QString, success);
        QFETCH(QString, failure);
        storedLedgerEntry(LedgerKind::expense, LedgerCategory::rent, 1'000, jalali(1403, 7, 5));
        FakeSavePanel *panel = FakeSavePanel::install();
        panel->answer = answer;
        LedgerTabPresenter tab;
        ReportSpy reports(&tab);
        tab.exportMonth(int(ExportFormat::Csv));
        // The export may finish after the call returns, so both counts are polled. In the
        // cancelled row the second count is 0 from the start and passes at once, hence the extra
        // wait after it.
        QTRY_COMPARE(panel->suggestedNames.size(), 1);
        QTRY_COMPARE(reports.successes() + reports.failures(),
                     success.isEmpty() && failure.isEmpty() ? 0 : 1);
        // Nothing more arrives later.
        QTest::qWait(20);
        QCOMPARE(reports.success(), success);
        QCOMPARE(reports.failure(), failure);
        SavePanel::setInstance(nullptr);
    }

    void aPaidToggleChangesOneRowAndNeverResets() {
        storedLedgerEntry(LedgerKind::income, LedgerCategory::salary, 5'000, jalali(1403, 7, 1));
        const LedgerEntry bill = storedLedgerEntry(LedgerKind::expense, LedgerCategory::bills, 300,
                                                   jalali(1403, 7, 3), false);
        // This month's bills add up to 500 against the 200 stored below for month 6: (500 - 200) /
        // 200 gives the +150% expected in row 2.
        storedLedgerEntry(LedgerKind::expense, LedgerCategory::bills, 200, jalali(1403, 7, 9),
                          false);
        storedLedgerEntry(LedgerKind::expense, LedgerCategory::bills, 200, jalali(1403, 6, 9));

        LedgerTabPresenter tab;
        QAbstractItemModelTester tester(tab.rows());
        // Three of the four stored entries fall in month 7. The other two rows are not entries,
        // and row 2 with the bills total is one of them.
        QCOMPARE(tab.rows()->count(), 5);
        const int row = tab.rows()->rowOf(bill.uuid);
        QCOMPARE(tab.rows()->value(row, QStringLiteral("chipText")).toString(),
                 Localization::text("ledger.overdue"));
        // Against 200 the month before.
        QCOMPARE(tab.rows()->value(2, QStringLiteral("changeText")).toString(),
                 QStringLiteral("+150%"));

        // The spies are attached once the model is filled, so they count just what the toggle
        // causes.
        QSignalSpy resets(tab.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(tab.rows(), &QAbstractItemModel::dataChanged);
        QSignalSpy figures(&tab, &LedgerTabPresenter::figuresChanged);
        waitForTask(tab.togglePaidTask(bill.uuid));
        QVERIFY(ledgerEntriesRepoProvider().byUuid(bill.uuid)->paid);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), row);
        QVERIFY(tab.rows()->value(row, QStringLiteral("chipText")).toString().isEmpty());
        QCOMPARE(figures.count(), 1);
    }

    void schedulingRunsOnce() {
        LedgerRule r;
        r.uuid = newUuid();
        r.amount = 100;
        r.dayOfMonth = 1;
        r.startDate = jalali(1403, 6, 1);
        ledgerRulesRepoProvider().save(r);
        LedgerTabPresenter tab;
        // The rule falls on day 1 and starts on 1 Shahrivar, so by 14 Mehr it is due twice: once
        // in month 6 and once in month 7.
        tab.generateOnce();
        QTRY_COMPARE(ledgerEntriesRepoProvider().items().size(), std::size_t(2));
        QCOMPARE(tab.rows()->count(), 2);
        LedgerRule later = r;
        later.uuid = newUuid();
        ledgerRulesRepoProvider().save(later);
        // The second rule would add entries of its own if the generation ran again, so the
        // unchanged total of 2 shows that this call did nothing.
        tab.generateOnce();
        QTest::qWait(20);
        QCOMPARE(ledgerEntriesRepoProvider().items().size(), std::size_t(2));
    }

    // A rule's amount beside its unit word keeps its sign before the digits
    // under fa, as the entry rows write theirs.
    void persianRuleAmountKeepsItsSignBeforeTheDigits_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("income") << int(LedgerKind::income);
        QTest::newRow("expense") << int(LedgerKind::expense);
    }
    void persianRuleAmountKeepsItsSignBeforeTheDigits() {
        QFETCH(int, kind);
        localizationProvider().setLanguage(QStringLiteral("fa"));
        LedgerRule r;
        r.uuid = newUuid();
        r.kind = LedgerKind(kind);
        r.amount = 1'500'000;
        r.startDate = jalali(1403, 6, 1);
        const RowListModel::Row row = LedgerRowModel::ruleRow(r, jalali(1403, 7, 1));
        // The values start at RowTypeRole, so a role's index is its distance from that one.
        const QString amount =
            row.values.at(LedgerRowModel::AmountTextRole - LedgerRowModel::RowTypeRole).toString();
        // Switched back before the check, because a failing QVERIFY2 returns at once and would
        // leave Persian on for later tests.
        localizationProvider().setLanguage(QStringLiteral("en"));
        QVERIFY2(signedAmountReadsRightToLeft(amount), qPrintable(amount));
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestLedgerTab)

}  // namespace tst_ledger_tab
#include "tst_ledger_tab.moc"
