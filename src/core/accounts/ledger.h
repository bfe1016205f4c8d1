#pragma once

#include "core/models/models.h"
#include "core/utils/device_clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

template <class T>
class EntityRepo;

// Turns the active monthly rules into one ledger entry per Jalali month, up to
// and including the current month. Each month's entry has a key derived from
// the rule and the month, so every device makes the same entry and an entry
// the user deleted (its tombstone keeps the key) is never made again.
class LedgerScheduler {
  public:
    // How far back a long absence is filled in: the current month and 12 before it.
    static constexpr int kMonthsBack = 12;

    // Creates the missing entries; gives how many it created. Write failures
    // reach the caller; entries saved before one stay.
    static QCoro::Task<int> materialise(EntityRepo<LedgerEntry>& entries,
                                        EntityRepo<LedgerRule>& rules);
    // The same over the app's repositories.
    static QCoro::Task<int> materialise();

    // A Jalali month as one integer: consecutive months, consecutive indexes.
    [[nodiscard]] static int monthIndex(int jalaliYear, int jalaliMonth) {
        return jalaliYear * 12 + jalaliMonth - 1;
    }
    [[nodiscard]] static int monthIndexOf(const QDateTime& time);
    // The key of a rule's entry for a month: the name-based (SHA-1) uuid of
    // "YYYY-MM" in the rule's uuid as namespace.
    [[nodiscard]] static QString entryUuid(const QString& ruleUuid, int monthIndex);
    // The rule's entry for a month, not yet stored.
    [[nodiscard]] static LedgerEntry entryFor(const LedgerRule& rule, int monthIndex);
};

// For a rule with an end date: which instalment the current month is and what is left.
struct LedgerProgress {
    int current = 0;
    int total = 0;
    int remaining = 0;
    qint64 remainingAmount = 0;

    [[nodiscard]] static std::optional<LedgerProgress> of(
        const LedgerRule& rule, const QDateTime& now = DeviceClock::now());
    bool operator==(const LedgerProgress&) const = default;
};
