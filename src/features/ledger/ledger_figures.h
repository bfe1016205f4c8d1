#pragma once

#include "features/ledger/ledger_month.h"

#include <QHash>

#include <algorithm>
#include <vector>

// The entries (or rules) of one kind and category, in input order.
template <class T>
struct LedgerGroup {
    LedgerKind kind = LedgerKind::expense;
    LedgerCategory category = LedgerCategory::other;
    std::vector<T> items;
    qint64 total = 0;
};

// Groups by (kind, category) in order of first appearance, then puts income
// before expense and, within a kind, the larger total first; equal totals
// keep their order of first appearance.
template <class T>
[[nodiscard]] std::vector<LedgerGroup<T>> groupByCategory(const std::vector<T>& items) {
    std::vector<LedgerGroup<T>> groups;
    // At most 24 keys: a flat lookup beats hashing.
    int slot[2][EnumInfo<LedgerCategory>::count];
    std::fill(&slot[0][0], &slot[0][0] + sizeof(slot) / sizeof(int), -1);
    for (const T& item : items) {
        const auto kind = std::size_t(item.kind);
        const auto category = std::size_t(item.category);
        if (kind >= 2 || category >= std::size(slot[0])) continue;
        int& at = slot[kind][category];
        if (at < 0) {
            at = int(groups.size());
            groups.push_back({item.kind, item.category, {}, 0});
        }
        LedgerGroup<T>& group = groups[std::size_t(at)];
        group.items.push_back(item);
        group.total = ledgerAdd(group.total, item.amount);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        const bool aIncome = a.kind == LedgerKind::income;
        const bool bIncome = b.kind == LedgerKind::income;
        if (aIncome != bIncome) return aIncome;
        return a.total > b.total;
    });
    return groups;
}

// What the ledger tab shows of one month, from the watched lists.
struct LedgerFigures {
    LedgerMonth month;
    // Every entry dated in the month, by date.
    std::vector<LedgerEntry> entries;
    qint64 income = 0;
    qint64 expense = 0;
    // Unpaid expenses only.
    int unpaidCount = 0;
    qint64 unpaidAmount = 0;
    // Rule-made expenses, paid or not, also of a rule deleted since.
    qint64 committed = 0;
    // Every payment of the month; a transfer's two legs cancel out.
    qint64 earned = 0;
    int rulesCount = 0;
    // Active expense rules.
    qint64 rulesAmount = 0;

    [[nodiscard]] qint64 balance() const { return ledgerSubtract(income, expense); }
    // The previous month's total of a pair, none when it had no entries.
    [[nodiscard]] std::optional<qint64> previousTotal(LedgerKind kind,
                                                      LedgerCategory category) const;

    QHash<int, qint64> previous;

    [[nodiscard]] static int pairKey(LedgerKind kind, LedgerCategory category) {
        return int(kind) * 100 + int(category);
    }
    [[nodiscard]] static LedgerFigures compute(const std::vector<LedgerEntry>& entries,
                                               const std::vector<LedgerRule>& rules,
                                               const std::vector<PaymentRecord>& payments,
                                               LedgerMonth month);
};
