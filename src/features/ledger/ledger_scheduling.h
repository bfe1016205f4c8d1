#pragma once

#include "core/models/models.h"

#include <QCoroTask>

#include <functional>

// The ledger's scheduling run as the forms and the rules sheet start it:
// LedgerScheduler::materialise over the app's repositories, unless a test
// put another run in its place.
namespace LedgerScheduling {
QCoro::Task<int> run();
// Stores the rule, then runs; a failure of either reaches the caller, and a
// rule stored before a failed run stays stored.
QCoro::Task<int> saveRuleAndRun(LedgerRule rule);
// An empty function restores the real run.
void setRunForTesting(std::function<QCoro::Task<int>()> run);
}  // namespace LedgerScheduling
