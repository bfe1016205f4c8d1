#pragma once

#include "core/accounts/finance_filter.h"
#include "core/models/models.h"

#include <QHash>
#include <QString>

#include <vector>

// What the three list tabs of the finance screen show, computed anew from
// whole lists on every rebuild. Sums saturate: amounts come from synced
// records.

// The shown invoices (issue date, newest first), what each received and the
// tab's totals. The shown records are those of the list they came from, which
// the tab holds, so a rebuild copies no record.
struct InvoicesTabData {
    FinanceScope::List<Invoice> list;
    // Of `list`.
    std::vector<const Invoice *> shown;
    // invoice uuid -> the signed sum of all its payment records, over the whole
    // payment list (not the filtered incomes).
    QHash<QString, qint64> received;
    qint64 total = 0;
    qint64 receivedSum = 0;
    // Only invoices still owed at least 1: an overpaid one lowers nothing.
    qint64 remaining = 0;

    [[nodiscard]] qint64 receivedFor(const Invoice& invoice) const {
        return received.value(invoice.uuid, 0);
    }
    // Total − received, or 0 below 1 (a negative total owes nothing).
    [[nodiscard]] qint64 remainingFor(const Invoice& invoice) const;

    [[nodiscard]] static InvoicesTabData build(const FinanceScope& scope,
                                               const std::vector<PaymentRecord>& payments);
};

// One Jalali month of the incomes tab: rows [first, first + count) of shown.
struct IncomeMonthGroup {
    int year = 0;
    int month = 0;
    int first = 0;
    int count = 0;
    qint64 sum = 0;
};

struct IncomesTabData {
    FinanceScope::List<PaymentRecord> list;
    // Of `list`, newest first.
    std::vector<const PaymentRecord *> shown;
    std::vector<IncomeMonthGroup> groups;
    qint64 total = 0;

    [[nodiscard]] static IncomesTabData build(const FinanceScope& scope,
                                              const FinanceScope::List<PaymentRecord>& payments);
};

struct ExpensesTabData {
    FinanceScope::List<Expense> list;
    // Of `list`, newest first.
    std::vector<const Expense *> shown;
    qint64 total = 0;

    [[nodiscard]] static ExpensesTabData build(const FinanceScope& scope,
                                               const FinanceScope::List<Expense>& expenses);
};

// Copies of the shown records, for what takes them by value (the exports).
template <class T>
[[nodiscard]] std::vector<T> copiesOf(const std::vector<const T *>& shown) {
    std::vector<T> out;
    out.reserve(shown.size());
    for (const T *record : shown) out.push_back(*record);
    return out;
}

// A totals bar value: counts as plain digits, amounts grouped; Persian
// digits under fa; no unit.
[[nodiscard]] QString formatTotalsItem(qint64 value, bool isCount);
// Formats.money, a blank and the translated unit word.
[[nodiscard]] QString moneyWithUnit(qint64 amount);
// A transfer record's amount: "+" or "−" (U+2212) before the absolute amount.
[[nodiscard]] QString signedMoney(qint64 amount);
// "Ordibehesht 1404" (the Persian name and digits under fa).
[[nodiscard]] QString jalaliMonthTitle(int year, int month);
