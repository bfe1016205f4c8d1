/*
 * Drives the ledger's entry form, rule form and rules sheet through their public setters and save
 * tasks, then reads the rule and entry repositories to see what was stored. A one-off entry is
 * saved as typed, while a monthly one becomes a rule from which a scheduling run makes the dated
 * entries. The tests meet in global state: the repositories, the device clock and the replaceable
 * scheduling run. That state is set up before a test and taken down after it, with the clock held
 * at one moment so that month counts stay exact.
 */
#include "core/accounts/ledger.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/jalali.h"
#include "features/ledger/ledger_entry_form_controller.h"
#include "features/ledger/ledger_rule_form_controller.h"
#include "features/ledger/ledger_rules_sheet_presenter.h"
#include "features/ledger/ledger_scheduling.h"

#include "support/form_env.h"
#include "support/ledger_records.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

#include <stdexcept>

namespace tst_ledger_forms {

namespace {

// 14 Mehr 1403, 10:00.
const QDateTime kNow = jalali(1403, 7, 14, 10);

// Sorts its own vector, so the order inside the repository stays as it was. Entries with equal
// dates come out in no fixed order, because std::sort is not stable.
std::vector<LedgerEntry> entriesByDate() {
    std::vector<LedgerEntry> list = ledgerEntriesRepoProvider().items();
    std::sort(list.begin(), list.end(),
              [](const LedgerEntry& a, const LedgerEntry& b) { return a.date < b.date; });
    return list;
}

// Writes straight to the repository, past the forms, so no entry exists until a scheduling run is
// made. The returned rule carries the stored uuid; a test can alter it and save it again to
// replace the record rather than add one.
LedgerRule storedRule(const QDateTime& start, bool active = true, qint64 remind = 2) {
    LedgerRule r;
    r.uuid = newUuid();
    r.kind = LedgerKind::expense;
    r.title = QStringLiteral("Loan");
    r.amount = 500;
    r.category = LedgerCategory::loan;
    r.dayOfMonth = 5;
    r.startDate = start;
    r.active = active;
    r.remindDaysBefore = remind;
    ledgerRulesRepoProvider().save(r);
    return r;
}

// Sets the title and amount only. Kind, date and paid state stay as the form has them, so a caller
// may set those before or after, and the income test below uses it too.
void fillNewExpense(LedgerEntryFormController& form,
                    const QString& amount = QStringLiteral("1500")) {
    form.setTitle(QStringLiteral("Internet"));
    form.setAmountText(amount);
}

}  // namespace

// Qt Test runs init() and cleanup() around every test function and, for a data-driven one, around
// every row. Records therefore don't carry over from row to row, but they do build up between loop
// rounds inside one function.
class TestLedgerForms : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        // The clock is replaced before FormEnv is built and given back after it is destroyed, so
        // the environment spends its whole life at the same fixed moment.
        DeviceClock::setSourceForTesting([] { return kNow; });
        m_env = std::make_unique<FormEnv>();
    }
    void cleanup() {
        // Some tests install a run that refers to their own local counter. Qt Test calls cleanup()
        // even when a failed check has left the test early, so clearing it here keeps that
        // reference from outliving the counter.
        LedgerScheduling::setRunForTesting({});
        m_env.reset();
        DeviceClock::setSourceForTesting({});
    }

    void badInputIsRefusedAndNothingStored_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("toast");
        QTest::newRow("zero") << "0"
                              << ""
                              << "validation.amount_invalid";
        // Both fields are bad here, and the expected message names the amount: the amount is
        // checked before the title.
        QTest::newRow("empty amount before blank title") << ""
                                                         << "  "
                                                         << "validation.amount_invalid";
        QTest::newRow("no digits") << "abc"
                                   << "Rent"
                                   << "validation.amount_invalid";
        // The amount is valid, grouping comma included, so the check gets as far as the title.
        // Three spaces count as no title.
        QTest::newRow("blank title") << "1,000"
                                     << "   "
                                     << "validation.title_required";
        // Never read as 15,005.
        QTest::newRow("a fraction of a toman") << "1,500.5"
                                               << "Rent"
                                               << "common.whole_number_only";
    }
    void badInputIsRefusedAndNothingStored() {
        QFETCH(QString, amount);
        QFETCH(QString, title);
        QFETCH(QString, toast);
        // With repeat off the form would store an entry, with it on a rule. Both ways must refuse
        // the same input with the same message.
        for (const bool repeat : {false, true}) {
            LedgerEntryFormController form;
            form.setAmountText(amount);
            form.setTitle(title);
            form.setRepeatMonthly(repeat);
            ReportSpy reports(&form);
            QVERIFY(!waitForTask(form.saveTask()));
            QCOMPARE(reports.failure(), toast);
            // A refused save leaves the typed text alone, blanks included, and clears busy so that
            // the user can correct it and save again.
            QCOMPARE(form.title(), title);
            QVERIFY(!form.busy());
        }
        LedgerRuleFormController rule;
        rule.setAmountText(amount);
        rule.setTitle(title);
        ReportSpy reports(&rule);
        QVERIFY(!waitForTask(rule.saveTask()));
        QCOMPARE(reports.failure(), toast);
        // Checked once at the end, which covers the three refused saves: entry form without
        // repeat, entry form with repeat, and rule form.
        QVERIFY(ledgerEntriesRepoProvider().items().empty());
        QVERIFY(ledgerRulesRepoProvider().items().empty());
    }

    void newRepeatingExpenseOfTodayMakesOneRuleAndThisMonthsUnpaidEntry() {
        LedgerEntryFormController form;
        fillNewExpense(form);
        // A new form starts as paid, yet the entry checked below is unpaid. With repeat on, the
        // form's paid state doesn't reach the entry made from the rule.
        QVERIFY(form.paid());
        form.setRepeatMonthly(true);
        QSignalSpy saved(&form, &LedgerEntryFormController::saved);
        QVERIFY(waitForTask(form.saveTask()));
        QCOMPARE(saved.count(), 1);

        const auto& rules = ledgerRulesRepoProvider().items();
        QCOMPARE(rules.size(), std::size_t(1));
        const LedgerRule& r = rules.front();
        // No date was set, so the form uses today, and the rule takes its day from that: 14 Mehr
        // gives 14.
        QCOMPARE(r.dayOfMonth, qint64(14));
        QCOMPARE(r.remindDaysBefore, qint64(2));
        QVERIFY(!r.endDate);
        QVERIFY(r.active);
        QCOMPARE(r.amount, qint64(1500));

        const auto entries = entriesByDate();
        QCOMPARE(entries.size(), std::size_t(1));
        const LedgerEntry& e = entries.front();
        QVERIFY(!e.paid);
        QCOMPARE(e.ruleUuid, std::optional<QString>(r.uuid));
        QCOMPARE(e.date, jalali(1403, 7, 14));
        // The id is a version 5 UUID with the rule's uuid as namespace and the Jalali month as
        // name. The same rule and month give the same id each time, so a repeated run can
        // recognise the entry instead of adding a second one.
        QCOMPARE(e.uuid, QUuid::createUuidV5(QUuid::fromString(r.uuid), QStringLiteral("1403-07"))
                             .toString(QUuid::WithoutBraces));
    }

    void repeatFromAPastOrNextMonth_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("entries");
        // Months 2 to 7 make six entries. Mehr counts although its 20th is still ahead of the
        // 14th, so the run goes by month, not by day. A start in month 8 lies past the current
        // month and gives none.
        QTest::newRow("five months back") << jalali(1403, 2, 20) << 6;
        QTest::newRow("next month") << jalali(1403, 8, 2) << 0;
    }
    void repeatFromAPastOrNextMonth() {
        QFETCH(QDateTime, date);
        QFETCH(int, entries);
        LedgerEntryFormController form;
        fillNewExpense(form);
        form.setDate(date);
        form.setRepeatMonthly(true);
        QVERIFY(waitForTask(form.saveTask()));
        QCOMPARE(ledgerRulesRepoProvider().items().size(), std::size_t(1));
        QCOMPARE(int(ledgerEntriesRepoProvider().items().size()), entries);
    }

    void aPlainNewEntryIsStoredAsTyped() {
        LedgerEntryFormController form;
        form.setPresetDate(jalali(1403, 5, 1));
        form.setKindIndex(1);
        // Persian digits with the Arabic thousands separator must be read as 250000.
        fillNewExpense(form, QStringLiteral("۲۵۰٬۰۰۰"));
        form.setPaid(false);
        QVERIFY(waitForTask(form.saveTask()));
        const auto entries = entriesByDate();
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].kind, LedgerKind::income);
        QCOMPARE(entries[0].amount, qint64(250'000));
        QCOMPARE(entries[0].date, jalali(1403, 5, 1));
        QVERIFY(!entries[0].paid);
        QVERIFY(!entries[0].ruleUuid);
        QVERIFY(ledgerRulesRepoProvider().items().empty());
    }

    void editingARuleMadeEntrySavesRemindZeroAndKeepsItsRule() {
        const LedgerRule r = storedRule(jalali(1403, 7, 1), true, 3);
        // The rule starts in the current month, so the run makes exactly one entry, and it copies
        // the rule's three reminder days.
        QCOMPARE(waitForTask(LedgerScheduler::materialise()), 1);
        const LedgerEntry made = ledgerEntriesRepoProvider().items().front();
        QCOMPARE(made.remindDaysBefore, qint64(3));

        LedgerEntryFormController form;
        form.setExisting(made.uuid);
        QCOMPARE(form.ruleUuid(), r.uuid);
        form.setNote(QStringLiteral("  paid at the bank "));
        QVERIFY(waitForTask(form.saveTask()));
        const auto saved = ledgerEntriesRepoProvider().byUuid(made.uuid);
        QVERIFY(saved);
        // Saving through the entry form sets the entry's own reminder to 0 but keeps the link to
        // the rule. The note is trimmed, and the count of one below shows that the record was
        // updated in place.
        QCOMPARE(saved->remindDaysBefore, qint64(0));
        QCOMPARE(saved->ruleUuid, std::optional<QString>(r.uuid));
        QCOMPARE(saved->note, QStringLiteral("paid at the bank"));
        QCOMPARE(ledgerEntriesRepoProvider().items().size(), std::size_t(1));

        // The rule gone, the form no longer offers it; the entry keeps the link.
        ledgerRulesRepoProvider().remove(r.uuid);
        LedgerEntryFormController again;
        again.setExisting(made.uuid);
        QVERIFY(again.ruleUuid().isEmpty());
    }

    void aRemindValueOffTheListIsKeptUntilAnotherIsPicked() {
        const LedgerRule r = storedRule(jalali(1403, 7, 1), true, 4);
        LedgerRuleFormController form;
        form.setExisting(r.uuid);
        // The stored 4 is not among the choices, so the form shows 2 instead. That is for display
        // only: saving without a pick must write 4 back, not the 2 on screen.
        QCOMPARE(form.remindShown(), 2);
        QVERIFY(waitForTask(form.saveTask()));
        QCOMPARE(ledgerRulesRepoProvider().byUuid(r.uuid)->remindDaysBefore, qint64(4));

        LedgerRuleFormController picked;
        picked.setExisting(r.uuid);
        picked.pickRemind(7);
        QVERIFY(waitForTask(picked.saveTask()));
        QCOMPARE(ledgerRulesRepoProvider().byUuid(r.uuid)->remindDaysBefore, qint64(7));
    }

    // The form accepts a rule that ends in Khordad and starts in Mordad. Both months are already
    // past, so entries would be due if the end date were ignored; the empty range yields none.
    void anEndBeforeTheStartSavesAndMakesNothing() {
        LedgerRuleFormController form;
        form.setTitle(QStringLiteral("Loan"));
        form.setAmountText(QStringLiteral("100"));
        form.setStartDate(jalali(1403, 5, 1));
        form.setEndDate(jalali(1403, 3, 1));
        QVERIFY(waitForTask(form.saveTask()));
        QCOMPARE(ledgerRulesRepoProvider().items().size(), std::size_t(1));
        QVERIFY(ledgerEntriesRepoProvider().items().empty());
    }

    void aRetryAfterAFailedRunStoresTheSameRuleAgain() {
        int runs = 0;
        // The first run throws and later ones do the real work. A lambda coroutine reads its
        // captures through the lambda object, not from its own frame, so the installed function
        // has to stay in place until the run has finished.
        LedgerScheduling::setRunForTesting([&runs]() -> QCoro::Task<int> {
            if (++runs == 1) throw std::runtime_error("disk full");
            co_return co_await LedgerScheduler::materialise();
        });
        for (const bool fromEntryForm : {true, false}) {
            // Starts the count again so that the second form also meets a failing first run.
            runs = 0;
            const auto uuids = [] {
                QStringList out;
                for (const auto& r : ledgerRulesRepoProvider().items()) out << r.uuid;
                return out;
            };
            const QStringList before = uuids();
            // The two controllers are held through their common QObject base, and the save
            // function keeps a plain pointer to the form. It may be called only while the owner
            // lives, which here is one loop round.
            std::unique_ptr<QObject> owner;
            std::function<QCoro::Task<bool>()> save;
            if (fromEntryForm) {
                auto *form = new LedgerEntryFormController;
                fillNewExpense(*form);
                form->setRepeatMonthly(true);
                owner.reset(form);
                save = [form] { return form->saveTask(); };
            } else {
                auto *form = new LedgerRuleFormController;
                form->setTitle(QStringLiteral("Gym"));
                form->setAmountText(QStringLiteral("900"));
                owner.reset(form);
                save = [form] { return form->saveTask(); };
            }
            ReportSpy reports(owner.get());
            QVERIFY(!waitForTask(save()));
            // The user gets the general failure message, not the exception's own text.
            QCOMPARE(reports.failure(), QStringLiteral("common.error_failed"));
            QVERIFY(!owner->property("busy").toBool());
            QVERIFY(waitForTask(save()));
            // Two saves of one form must add one rule. A new uuid on the retry, after the first
            // attempt had stored its rule, would make it two. The second round begins with the
            // first round's rule still stored, hence the comparison with the earlier size.
            QCOMPARE(uuids().size(), before.size() + 1);
        }
        // Two rules, one entry each for this month: nothing doubled.
        QCOMPARE(ledgerEntriesRepoProvider().items().size(), std::size_t(2));
    }

    void aTapWhileSavingSavesNothing() {
        int runs = 0;
        LedgerScheduling::setRunForTesting([&runs]() -> QCoro::Task<int> {
            ++runs;
            // The pause holds the first save open long enough for a second one to arrive while it
            // is running.
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            co_return 0;
        });
        LedgerRuleFormController form;
        form.setTitle(QStringLiteral("Gym"));
        form.setAmountText(QStringLiteral("900"));
        QSignalSpy saved(&form, &LedgerRuleFormController::saved);
        form.save();
        // Busy must already be set when save() returns, since it is what a second tap runs into.
        // That second save then ends with false and never reaches the scheduling run, so the run
        // count stays at 1.
        QVERIFY(form.busy());
        QVERIFY(!waitForTask(form.saveTask()));
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(runs, 1);
        // Busy stays set until the sheet has gone.
        QVERIFY(form.busy());
    }

    void rulesSheetGroupsIncomeFirstAndCountsPausedRules() {
        LedgerRule salary = storedRule(jalali(1403, 1, 1));
        salary.kind = LedgerKind::income;
        salary.category = LedgerCategory::salary;
        salary.amount = 10;
        salary.dayOfMonth = 28;
        // Saved again under the same uuid, so this replaces the expense that storedRule() wrote.
        ledgerRulesRepoProvider().save(salary);
        LedgerRule rent = storedRule(jalali(1403, 1, 1), false);
        rent.category = LedgerCategory::rent;
        rent.dayOfMonth = 20;
        ledgerRulesRepoProvider().save(rent);
        LedgerRule rent2 = storedRule(jalali(1403, 1, 1));
        rent2.category = LedgerCategory::rent;
        rent2.dayOfMonth = 2;
        ledgerRulesRepoProvider().save(rent2);

        LedgerRulesSheetPresenter sheet;
        const auto& rows = sheet.rows()->rows();
        QStringList keys;
        for (const auto& row : rows) keys << row.key;
        // Income leads although its total of 10 is far below the 1000 of rent. Within rent, the
        // active rule of day 2 precedes the paused one of day 20, though it was saved later. The
        // extra parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(keys, (QStringList{QStringLiteral("group:0:10"), salary.uuid,
                                    QStringLiteral("group:1:0"), rent2.uuid, rent.uuid}));
        // Row 2 is the header of the rent group. Its total is 500 + 500, so the paused rule counts
        // too, and the sign is U+2212 rather than a hyphen.
        QCOMPARE(sheet.rows()->value(2, QStringLiteral("totalText")).toString(),
                 QStringLiteral("\u22121,000"));
        QVERIFY(sheet.hasRules());
    }

    void switchingAPausedRuleOnMakesItsMissingMonths() {
        const LedgerRule paused = storedRule(jalali(1403, 4, 1), false);
        // A paused rule makes nothing even with due months behind it. This shows that the entries
        // counted at the end come from switching it on.
        QCOMPARE(waitForTask(LedgerScheduler::materialise()), 0);
        LedgerRulesSheetPresenter sheet;
        // The task both stores the active flag and runs the scheduling; the test makes no run of
        // its own afterwards.
        QVERIFY(waitForTask(sheet.setActiveTask(paused.uuid, true)));
        QVERIFY(ledgerRulesRepoProvider().byUuid(paused.uuid)->active);
        // Tir to Mehr.
        QCOMPARE(ledgerEntriesRepoProvider().items().size(), std::size_t(4));
    }

  private:
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestLedgerForms)

}  // namespace tst_ledger_forms
#include "tst_ledger_forms.moc"
