/*
 * Turns the watched entries, rules and payments into one month's figures in a single pass over
 * each list and one over the kept entries. Entries are split by date first: the month's own are
 * kept and sorted, while those of the month before only feed totals per kind and category, which
 * previousTotal() looks up later. The rule figures ignore the month.
 */
#include "features/ledger/ledger_figures.h"

std::optional<qint64> LedgerFigures::previousTotal(LedgerKind kind, LedgerCategory category) const {
    const auto it = previous.constFind(pairKey(kind, category));
    if (it == previous.cend()) return std::nullopt;
    return *it;
}

LedgerFigures LedgerFigures::compute(const std::vector<LedgerEntry>& entries,
                                     const std::vector<LedgerRule>& rules,
                                     const std::vector<PaymentRecord>& payments,
                                     LedgerMonth month) {
    LedgerFigures f;
    f.month = month;
    // Day bounds once, so each record costs a date comparison, not a
    // calendar conversion.
    const QDate first = month.firstDay();
    const QDate last = month.lastDay();
    const LedgerMonth before = month.stepped(-1);
    const QDate prevFirst = before.firstDay();
    const QDate prevLast = before.lastDay();

    for (const LedgerEntry& e : entries) {
        const QDate day = e.date.date();
        if (day >= first && day <= last) {
            f.entries.push_back(e);
        } else if (day >= prevFirst && day <= prevLast) {
            // A missing pair starts at zero here, so a pair is in the hash only if it had an
            // entry; previousTotal() relies on that to tell none from a total of zero.
            qint64& sum = f.previous[pairKey(e.kind, e.category)];
            sum = ledgerAdd(sum, e.amount);
        }
    }
    std::stable_sort(f.entries.begin(), f.entries.end(),
                     [](const LedgerEntry& a, const LedgerEntry& b) { return a.date < b.date; });
    for (const LedgerEntry& e : f.entries) {
        if (e.kind == LedgerKind::income) {
            f.income = ledgerAdd(f.income, e.amount);
            continue;
        }
        f.expense = ledgerAdd(f.expense, e.amount);
        if (!e.paid) {
            ++f.unpaidCount;
            f.unpaidAmount = ledgerAdd(f.unpaidAmount, e.amount);
        }
        // Income has left the loop by now, so income made by a rule never counts as committed.
        if (e.ruleUuid) f.committed = ledgerAdd(f.committed, e.amount);
    }
    for (const PaymentRecord& p : payments) {
        const QDate day = p.date.date();
        if (day >= first && day <= last) f.earned = ledgerAdd(f.earned, p.amount);
    }
    for (const LedgerRule& r : rules) {
        if (!r.active) continue;
        ++f.rulesCount;
        // Active income rules are counted above but add nothing to the amount.
        if (r.kind == LedgerKind::expense) f.rulesAmount = ledgerAdd(f.rulesAmount, r.amount);
    }
    return f;
}
