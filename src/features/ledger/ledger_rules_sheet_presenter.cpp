/*
 * Builds the list of rules as header and rule rows, and switches a rule on or off. The list is
 * made anew from the repository at construction and on each itemsChanged. The switch does not
 * touch the rows itself: it saves a changed copy of the rule and starts a scheduling run.
 */
#include "features/ledger/ledger_rules_sheet_presenter.h"

#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/device_clock.h"
#include "core/utils/property_update.h"
#include "features/ledger/ledger_scheduling.h"

namespace {
LedgerRule withActive(LedgerRule rule, bool active) {
    rule.active = active;
    return rule;
}
}  // namespace

LedgerRulesSheetPresenter::LedgerRulesSheetPresenter(QObject *parent)
    : ScreenReporter(parent), m_rows(this) {
    connect(&ledgerRulesRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &LedgerRulesSheetPresenter::rebuild);
    rebuild();
}

void LedgerRulesSheetPresenter::rebuild() {
    std::vector<LedgerRule> rules = ledgerRulesRepoProvider().items();
    // Sorted before grouping, and stable, so rules on the same day keep the repository's order.
    std::stable_sort(rules.begin(), rules.end(), [](const LedgerRule& a, const LedgerRule& b) {
        return a.dayOfMonth < b.dayOfMonth;
    });
    // One time for the whole list, so its rows are worked out against the same moment.
    const QDateTime now = DeviceClock::now();
    QList<RowListModel::Row> rows;
    bool first = true;
    for (const auto& group : groupByCategory(rules)) {
        rows.append(LedgerRowModel::headerRow(group.kind, group.category, int(group.items.size()),
                                              group.total, first, std::nullopt));
        first = false;
        for (const LedgerRule& r : group.items) rows.append(LedgerRowModel::ruleRow(r, now));
    }
    m_rows.update(std::move(rows));
    updateProperty(m_hasRules, !rules.empty(), this, &LedgerRulesSheetPresenter::hasRulesChanged);
}

void LedgerRulesSheetPresenter::setActive(const QString& uuid, bool active) {
    ScreenCall::start(this, setActiveTask(uuid, active), "ledger rule switch");
}

// The uuid is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<bool> LedgerRulesSheetPresenter::setActiveTask(QString uuid, bool active) {
    const auto rule = ledgerRulesRepoProvider().byUuid(uuid);
    // A switch already in the wanted state ends here, without a save or a run.
    if (!rule || rule->active == active) co_return false;
    QCoro::Task<int> work = LedgerScheduling::saveRuleAndRun(withActive(*rule, active));
    const auto done = co_await ScreenCall::run(
        this, std::move(work), {.what = "ledger rule switch", .toastKey = "common.error_failed"});
    // False does not mean the flag is unchanged: the rule may be stored and only the run have
    // failed.
    co_return done.ok();
}

#include "moc_ledger_rules_sheet_presenter.cpp"
