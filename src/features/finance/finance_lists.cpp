#include "features/finance/finance_lists.h"

#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/models/list_revision.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"

#include <algorithm>
#include <limits>

using InvoiceMoney::addSaturating;
using InvoiceMoney::subtractSaturating;

namespace {

// Records keep local wall-clock dates; ordering by their fields spares a
// time-zone lookup per record (the C library reads the zone file each time).
qint64 wallClockKey(const QDateTime& at) {
    if (!at.isValid()) return std::numeric_limits<qint64>::min();
    return at.date().toJulianDay() * 86'400'000 + at.time().msecsSinceStartOfDay();
}

// The records at rows of list, newest first; equal dates keep the list's order.
template <class T, class DateOf>
std::vector<const T *> newestFirst(const std::vector<T>& list, const std::vector<std::size_t>& rows,
                                   DateOf dateOf) {
    std::vector<std::pair<qint64, const T *>> keys;
    keys.reserve(rows.size());
    for (const std::size_t row : rows)
        keys.emplace_back(wallClockKey(dateOf(list[row])), &list[row]);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const T *> sorted;
    sorted.reserve(keys.size());
    for (const auto& key : keys) sorted.push_back(key.second);
    return sorted;
}

// Each invoice's sort key and total, by its place in a list a repository
// handed out, kept while the list stands (its address and revision): a
// rebuild then reads them from two flat arrays instead of every invoice's
// date and items. Any other list has them made each time.
struct InvoiceFacts {
    const void *list = nullptr;
    quint64 revision = 0;
    std::vector<qint64> keys;
    std::vector<qint64> totals;
};

const InvoiceFacts& invoiceFacts(const std::vector<Invoice>& invoices) {
    static InvoiceFacts kept;
    const quint64 revision = ListRevision::of(&invoices);
    if (revision != 0 && kept.list == &invoices && kept.revision == revision &&
        kept.keys.size() == invoices.size())
        return kept;
    kept.list = revision != 0 ? &invoices : nullptr;
    kept.revision = revision;
    kept.keys.clear();
    kept.totals.clear();
    kept.keys.reserve(invoices.size());
    kept.totals.reserve(invoices.size());
    for (const Invoice& invoice : invoices) {
        kept.keys.push_back(wallClockKey(invoice.issueDate));
        kept.totals.push_back(invoice.total());
    }
    return kept;
}

}  // namespace

qint64 InvoicesTabData::remainingFor(const Invoice& invoice) const {
    return MoneyRules::remainingClamped(invoice, receivedFor(invoice));
}

InvoicesTabData InvoicesTabData::build(const FinanceScope& scope,
                                       const std::vector<PaymentRecord>& payments) {
    InvoicesTabData data;
    const std::vector<Invoice>& invoices = *scope.invoices();
    const InvoiceFacts& facts = invoiceFacts(invoices);
    // Newest first by issue date; equal dates keep the list's order.
    std::vector<std::size_t> rows = scope.invoiceRowsShown();
    std::stable_sort(rows.begin(), rows.end(), [&facts](std::size_t a, std::size_t b) {
        return facts.keys[a] > facts.keys[b];
    });
    data.received = InvoiceMoney::receivedByInvoice(payments);
    const std::vector<qint64>& receivedByRow = InvoiceMoney::receivedByRow(invoices, payments);
    data.list = scope.invoices();
    data.shown.reserve(rows.size());
    for (const std::size_t row : rows) {
        data.shown.push_back(&invoices[row]);
        const qint64 total = facts.totals[row];
        const qint64 received = receivedByRow[row];
        const qint64 left = subtractSaturating(total, received);
        data.total = addSaturating(data.total, total);
        data.receivedSum = addSaturating(data.receivedSum, received);
        data.remaining = addSaturating(data.remaining, left < 1 ? 0 : left);
    }
    return data;
}

IncomesTabData IncomesTabData::build(const FinanceScope& scope,
                                     const FinanceScope::List<PaymentRecord>& payments) {
    IncomesTabData data;
    if (!payments) return data;
    data.list = payments;
    const std::vector<PaymentRecord>& list = *payments;
    // What the sort and the month groups read of each shown payment, taken
    // in list order: the passes after the sort read one flat array instead
    // of each payment where it lies.
    struct Shown {
        qint64 key;
        qint64 amount;
        JalaliDate day;
        const PaymentRecord *payment;
    };
    const std::vector<std::size_t> rows = scope.incomeRowsShown(payments);
    std::vector<Shown> shown;
    shown.reserve(rows.size());
    for (const std::size_t row : rows) {
        const PaymentRecord& p = list[row];
        shown.push_back({wallClockKey(p.date), p.amount, Jalali::fromGregorian(p.date.date()), &p});
    }
    // Newest first; equal dates keep the list's order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.key > b.key; });
    data.shown.reserve(shown.size());
    // Sorted by date, so one month's records lie together; the groups come in
    // the order of their first record.
    QHash<int, std::size_t> groupOf;
    for (int row = 0; row < int(shown.size()); ++row) {
        const Shown& p = shown[std::size_t(row)];
        data.shown.push_back(p.payment);
        data.total = addSaturating(data.total, p.amount);
        const JalaliDate& day = p.day;
        const int key = day.year * 16 + day.month;
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            it = groupOf.insert(key, data.groups.size());
            data.groups.push_back({day.year, day.month, row, 0, 0});
        }
        IncomeMonthGroup& group = data.groups[*it];
        ++group.count;
        group.sum = addSaturating(group.sum, p.amount);
    }
    return data;
}

ExpensesTabData ExpensesTabData::build(const FinanceScope& scope,
                                       const FinanceScope::List<Expense>& expenses) {
    ExpensesTabData data;
    if (!expenses) return data;
    data.list = expenses;
    data.shown = newestFirst(*expenses, scope.expenseRowsShown(expenses),
                             [](const Expense& e) -> const QDateTime& { return e.date; });
    for (const Expense *e : data.shown) data.total = addSaturating(data.total, e->amount);
    return data;
}

QString formatTotalsItem(qint64 value, bool isCount) {
    return isCount ? Formats::number(value) : Formats::money(value);
}

QString jalaliMonthTitle(int year, int month) {
    return Formats::monthName(month) + u' ' + Formats::faDigitsIfFa(QString::number(year));
}

QString moneyWithUnit(qint64 amount) {
    return Formats::money(amount) + u' ' + Localization::text("common.toman");
}

QString signedMoney(qint64 amount) {
    const qint64 magnitude = amount >= 0 ? amount
                             : amount == std::numeric_limits<qint64>::min()
                                 ? std::numeric_limits<qint64>::max()
                                 : -amount;
    return (amount < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
           Formats::money(magnitude);
}
