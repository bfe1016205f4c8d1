/*
 * Starts the scheduling run, alone or after storing a rule, with one replaceable slot for tests.
 */
#include "features/ledger/ledger_scheduling.h"

#include "core/accounts/ledger.h"
#include "core/repos/repos.h"

namespace {
std::function<QCoro::Task<int>()>& testRun() {
    static std::function<QCoro::Task<int>()> run;
    return run;
}
}  // namespace

QCoro::Task<int> LedgerScheduling::run() {
    // A copy, so the callable outlives its run even if the slot is changed while it is suspended.
    if (const auto replaced = testRun()) co_return co_await replaced();
    co_return co_await LedgerScheduler::materialise();
}

void LedgerScheduling::setRunForTesting(std::function<QCoro::Task<int>()> run) {
    testRun() = std::move(run);
}

QCoro::Task<int> LedgerScheduling::saveRuleAndRun(LedgerRule rule) {
    ledgerRulesRepoProvider().save(rule);
    co_return co_await run();
}
