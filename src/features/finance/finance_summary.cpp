/*
 * Works out the finance summary from payments, invoices, expenses and clients, and turns it into
 * texts, colors and bar heights for the view. compute() produces the raw figures: sumsBySpan()
 * adds the records up by month and year, receivables() groups unpaid invoices by client. The
 * presenter runs it at construction and again when one of the four repositories or the language
 * changes, and keeps the result in m_figures. The selected month is only an index into those
 * figures, so its label and stats are read from them on each call.
 */
#include "features/finance/finance_summary.h"

#include "core/finance/finance_vocab.h"
#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/platform/messaging.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/date_ranges.h"
#include "core/utils/formats.h"
#include "features/finance/finance_lists.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

using InvoiceMoney::addSaturating;
using InvoiceMoney::subtractSaturating;

namespace {

const QString kIncome = QStringLiteral("#1DB954");
const QString kOwed = QStringLiteral("#F59E0B");
const QString kNegative = QStringLiteral("#C2410C");
const QString kPositive = QStringLiteral("#15803D");

// A span of whole local days, as the summary's months and year are.
struct DaySpan {
    // The end is exclusive: a span ending at midnight on the 21st has endDay 21, and the 20th is
    // the last day in it.
    explicit DaySpan(const QDateTime& start, const QDateTime& end)
        : start(start)
        , end(end)
        , firstDay(start.toLocalTime().date())
        , endDay(end.toLocalTime().date()) {}
    QDateTime start;
    QDateTime end;
    QDate firstDay;
    QDate endDay;
};

// What the records of each span add up to.
struct SpanSums {
    // For payments this takes in transfers as well, which receipts leaves out, so a month can have
    // a sum and yet no receipts.
    qint64 sum = 0;
    // Payment records that are not part of a transfer between invoices.
    qint64 receipts = 0;
};

// Every span's sums in one pass: each record's date is read once and its day
// compared with the spans' days, instead of a pass and two date comparisons
// per span. A moment kept in local time lies in a span of whole local days
// exactly when its day does (DateRanges::inRange agrees); one kept in another
// zone is compared as an instant.
template <class T>
std::vector<SpanSums> sumsBySpan(const std::vector<T>& items, const std::vector<DaySpan>& spans) {
    // One entry for each span, in the spans' order, since callers read the sums by position; a
    // span without records stays at 0.
    std::vector<SpanSums> sums(spans.size());
    const auto add = [&sums](std::size_t span, const T& item) {
        SpanSums& s = sums[span];
        s.sum = addSaturating(s.sum, item.amount);
        // Decided at compile time, so isTransfer() is never instantiated for an Expense, whose
        // receipts stay 0.
        if constexpr (std::is_same_v<T, PaymentRecord>) {
            if (!MoneyRules::isTransfer(item)) ++s.receipts;
        }
    };
    for (const T& item : items) {
        const QDateTime& at = item.date;
        // A record without a valid date counts in no span, though compute() still adds such a
        // payment to totalIncome.
        if (!at.isValid()) continue;
        if (at.timeSpec() == Qt::LocalTime) {
            const QDate day = at.date();
            // No stop at the first match, because spans overlap: a payment made today belongs to
            // this month, this year and the last month of the chart.
            for (std::size_t i = 0; i < spans.size(); ++i) {
                if (day >= spans[i].firstDay && day < spans[i].endDay) add(i, item);
            }
        } else {
            for (std::size_t i = 0; i < spans.size(); ++i) {
                if (DateRanges::inRange(at, spans[i].start, spans[i].end)) add(i, item);
            }
        }
    }
    return sums;
}

// The six months of the chart, the oldest first.
std::vector<MonthRange> chartMonths() {
    std::vector<MonthRange> months;
    // Counts down so that index 5 is the current month; the selection and chartIndexAt() use the
    // same 0 to 5.
    for (int n = 5; n >= 0; --n) months.push_back(DateRanges::monthsAgo(n));
    return months;
}

// The sums for months[i] lie at first + i, so both vectors need at least first + months.size()
// entries. compute() passes 3 to skip its three leading spans, monthStats() passes 0.
std::vector<MonthStat> monthStatsOf(const std::vector<MonthRange>& months,
                                    const std::vector<SpanSums>& income,
                                    const std::vector<SpanSums>& spent, std::size_t first) {
    std::vector<MonthStat> stats;
    for (std::size_t i = 0; i < months.size(); ++i) {
        stats.push_back({Formats::monthName(months[i].month), income[first + i].sum,
                         spent[first + i].sum, income[first + i].receipts});
    }
    return stats;
}

// The label is translated here and stored as text, which is why a change of language needs a full
// rebuild.
QVariantMap card(const char *label, qint64 amount, const QString& color) {
    return {{QStringLiteral("label"), Localization::text(label)},
            {QStringLiteral("value"), moneyWithUnit(amount)},
            {QStringLiteral("color"), color}};
}

QString netColor(qint64 net) {
    // A net of exactly 0 takes the positive color.
    return net < 0 ? kNegative : kPositive;
}

}  // namespace

namespace FinanceSummary {

// One entry per client who still owes something, with the open invoices' remainders added up. Each
// invoice's received amount is found by its row, so received must stay in step with invoices.
std::vector<Receivable> receivables(const std::vector<Invoice>& invoices,
                                    const std::vector<PaymentRecord>& payments,
                                    const std::vector<Client>& clients, const QDate& today) {
    const std::vector<qint64>& received = InvoiceMoney::receivedByRow(invoices, payments);
    std::vector<Receivable> out;
    QHash<QString, std::size_t> byKey;
    for (std::size_t row = 0; row < invoices.size(); ++row) {
        const Invoice& invoice = invoices[row];
        if (!MoneyRules::isOpen(invoice.status)) continue;
        const qint64 remaining = MoneyRules::remaining(invoice, received[row]);
        // Paid and overpaid invoices drop out before the sum, so paying too much on one does not
        // lower what the client owes on another.
        if (remaining < 1) continue;
        const auto client = findByUuid(clients, invoice.clientUuid);
        // The client record's name wins over the one stored on the invoice; with neither, a dash
        // stands in.
        const QString name = client                          ? client->name
                             : !invoice.clientName.isEmpty() ? invoice.clientName
                                                             : QStringLiteral("\u2014");
        // Invoices with a client uuid group by it even if that client is not in the list. Those
        // without one group by name, and the prefix keeps such a key apart from a uuid.
        const QString key =
            invoice.clientUuid ? *invoice.clientUuid : QStringLiteral("name:") + name;
        const qint64 days = MoneyRules::daysLate(invoice, today);
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            // Stores a position rather than a pointer, because push_back may move the entries of
            // out.
            it = byKey.insert(key, out.size());
            out.push_back({key, name, client ? client->phone : QString(), 0, 0, {}});
        }
        Receivable& r = out[*it];
        r.amount = addSaturating(r.amount, remaining);
        r.invoiceNumbers.append(invoice.number);
        // The worst invoice counts: with one 3 and one 12 days late the client shows 12. The entry
        // starts at 0, so the value never falls below that.
        r.daysLate = std::max(r.daysLate, days);
    }
    // Lateness goes before size: 100 owed for 12 days comes ahead of 9,000 owed for 3. The amount
    // only decides between equal days.
    std::stable_sort(out.begin(), out.end(), [](const Receivable& a, const Receivable& b) {
        if (a.daysLate != b.daysLate) return a.daysLate > b.daysLate;
        return a.amount > b.amount;
    });
    return out;
}

std::vector<MonthStat> monthStats(const std::vector<PaymentRecord>& payments,
                                  const std::vector<Expense>& expenses) {
    const std::vector<MonthRange> months = chartMonths();
    std::vector<DaySpan> spans;
    for (const MonthRange& m : months) spans.emplace_back(m.start, m.end);
    return monthStatsOf(months, sumsBySpan(payments, spans), sumsBySpan(expenses, spans), 0);
}

SummaryFigures compute(const std::vector<PaymentRecord>& payments,
                       const std::vector<Invoice>& invoices, const std::vector<Expense>& expenses,
                       const std::vector<Client>& clients) {
    SummaryFigures f;
    const MonthRange thisMonth = DateRanges::monthsAgo(0);
    const MonthRange lastMonth = DateRanges::monthsAgo(1);
    const DateRange thisYear = DateRanges::thisYear();
    const std::vector<MonthRange> months = chartMonths();
    // This month, last month, this year, then the chart's months.
    std::vector<DaySpan> spans{DaySpan(thisMonth.start, thisMonth.end),
                               DaySpan(lastMonth.start, lastMonth.end),
                               DaySpan(thisYear.start, thisYear.end)};
    // The positions matter from here on: 0, 1 and 2 are read by number below, and the chart's
    // months begin at 3.
    for (const MonthRange& m : months) spans.emplace_back(m.start, m.end);
    const std::vector<SpanSums> income = sumsBySpan(payments, spans);
    const std::vector<SpanSums> spent = sumsBySpan(expenses, spans);
    f.incomeThisMonth = income[0].sum;
    f.incomeLastMonth = income[1].sum;
    f.incomeThisYear = income[2].sum;
    // Runs over the whole list instead of the spans, so payments older than this year count too.
    for (const PaymentRecord& p : payments) f.totalIncome = addSaturating(f.totalIncome, p.amount);
    f.expensesThisMonth = spent[0].sum;
    f.expensesThisYear = spent[2].sum;
    f.netThisMonth = subtractSaturating(f.incomeThisMonth, f.expensesThisMonth);
    f.netThisYear = subtractSaturating(f.incomeThisYear, f.expensesThisYear);
    f.receivables = receivables(invoices, payments, clients, startOfToday().date());
    for (const Receivable& r : f.receivables)
        f.outstanding = addSaturating(f.outstanding, r.amount);
    f.months = monthStatsOf(months, income, spent, 3);
    return f;
}

// Shortens an amount for the label of a bar. 1,540,000 becomes 1.5M, 2,000 becomes 2K and 12,600
// becomes 13K in the default units.
QString compact(qint64 amount, const QString& language) {
    const bool fa = language == u"fa";
    // Each language's own short units: "1.2K" and "1.5M"; Turkish "1,2 B"
    // (bin) and "1,5 Mn" (milyon); French "1,2 k" and "1,5 M", the unit after
    // a no-break space.
    struct Units {
        const char *thousand, *million;
        QChar decimal;
    };
    const Units units = fa                  ? Units{"ه", "م", QChar(0x066B)}
                        : language == u"tr" ? Units{"\u00A0B", "\u00A0Mn", u','}
                        : language == u"fr" ? Units{"\u00A0k", "\u00A0M", u','}
                                            : Units{"K", "M", u'.'};
    const auto digits = [fa](const QString& text) { return fa ? Formats::faDigits(text) : text; };
    const auto scaled = [&](double value, const char *suffix) {
        QString text;
        // From 10 units up, or when the value is whole, the decimal is left out; 1.5 keeps its one
        // decimal.
        if (value >= 10 || value == std::round(value))
            text = QString::number(qint64(std::round(value)));
        else
            text = QString::number(value, 'f', 1).replace(u'.', units.decimal);
        return digits(text) + QString::fromUtf8(suffix);
    };
    if (amount >= 1'000'000) return scaled(double(amount) / 1'000'000, units.million);
    // Negative amounts end here as well and are written out in full, as -25000.
    if (amount < 1000) return digits(QString::number(amount));
    return scaled(double(amount) / 1000, units.thousand);
}

// Maps a horizontal position to one of six equal columns between margins of 18. With a width of
// 336 each column is 50 wide: x = 100 gives 82 / 50, so column 1, and mirrored 218 / 50, so column
// 4.
int chartIndexAt(qreal x, qreal width, bool rtl) {
    const qreal usable = width - 36;
    // Without room between the margins the clamp would get a reversed range or the division a zero
    // column width.
    if (usable <= 0) return 0;
    qreal at = std::clamp(x - 18, qreal(0), usable);
    if (rtl) at = usable - at;
    // The right edge itself gives 6, which the clamp brings back to 5.
    return std::clamp(int(std::floor(at / (usable / 6))), 0, 5);
}

// The bar's share of the full height. A month without income keeps a stub of 0.02, and other
// months get at least 0.04 so they stand out from it: 500 of 1,000 gives 0.5, 10 of 1,000 gives
// 0.04 instead of 0.01.
qreal barFactor(qint64 income, qint64 max) {
    if (income == 0) return 0.02;
    return std::clamp(qreal(income) / qreal(std::max<qint64>(max, 1)), 0.04, 1.0);
}

}  // namespace FinanceSummary

// rebuild() lists each row's values in this same order, so a role added or moved here has to
// change there too.
ReceivableListModel::ReceivableListModel(QObject *parent)
    : RowListModel({{NameRole, "name"},
                    {PhoneRole, "phone"},
                    {AmountTextRole, "amountText"},
                    {LateRole, "late"},
                    {SubtitleRole, "subtitle"},
                    {CanMessageRole, "canMessage"}},
                   parent) {}

FinanceSummaryPresenter::FinanceSummaryPresenter(QObject *parent) : QObject(parent) {
    const auto changed = [this] { rebuild(); };
    connect(&paymentRecordsRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&invoicesRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&expensesRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this, changed);
    connect(&localizationProvider(), &Localization::languageChanged, this, changed);
    rebuild();
}

void FinanceSummaryPresenter::rebuild() {
    // The old state is taken before m_figures is replaced, because selectedLabel() and
    // selectedStats() read from it and would otherwise compare new with new.
    const QVariantList shownMetrics = m_metrics, shownMonths = m_months;
    const QString shownLabel = selectedLabel();
    const QVariantList shownStats = selectedStats();
    m_figures = FinanceSummary::compute(
        paymentRecordsRepoProvider().items(), invoicesRepoProvider().items(),
        expensesRepoProvider().items(), clientsRepoProvider().items());
    const SummaryFigures& f = m_figures;
    m_metrics = {card("finance.this_month", f.incomeThisMonth, kIncome),
                 card("finance.last_month", f.incomeLastMonth, {}),
                 card("finance.total_income", f.totalIncome, {}),
                 card("finance.outstanding", f.outstanding, kOwed),
                 card("finance.expenses_this_month", f.expensesThisMonth, kNegative),
                 card("finance.net_this_month", f.netThisMonth, netColor(f.netThisMonth)),
                 card("finance.net_this_year", f.netThisYear, netColor(f.netThisYear))};

    QList<RowListModel::Row> rows;
    for (const Receivable& r : f.receivables) {
        const bool late = r.daysLate >= 1;
        const QString subtitle = late ? Localization::counted("finance.days_late", r.daysLate)
                                      : Localization::text("finance.not_due_yet");
        // Rows follow the order of f.receivables, which lets reminderText() use a row number as an
        // index into it.
        rows.append({r.key,
                     {r.name, r.phone, moneyWithUnit(r.amount), late, subtitle,
                      Messaging::canMessage(r.phone)}});
    }
    m_receivableRows.update(std::move(rows));

    // Bars are scaled to the best of the six months; starting at 1 keeps the scale above 0 when
    // none has income.
    qint64 max = 1;
    for (const MonthStat& m : f.months) max = std::max(max, m.income);
    m_months.clear();
    for (const MonthStat& m : f.months) {
        m_months.append(QVariantMap{
            {QStringLiteral("label"), m.label},
            {QStringLiteral("compact"),
             m.income != 0 ? FinanceSummary::compact(m.income, Formats::language()) : QString()},
            {QStringLiteral("factor"), FinanceSummary::barFactor(m.income, max)}});
    }
    // Stays silent when the cards and bars come out the same. The receivable rows are not compared
    // here, as they go through their own model's update().
    if (m_metrics != shownMetrics || m_months != shownMonths) emit rebuilt();
    if (selectedLabel() != shownLabel || selectedStats() != shownStats) emit selectedChanged();
}

// Gives an empty text for a row outside the receivables, which may have shrunk since the view
// asked. Without a signed-in user the sender's name is empty.
QString FinanceSummaryPresenter::reminderText(int row) const {
    if (row < 0 || row >= int(m_figures.receivables.size())) return {};
    const Receivable& r = m_figures.receivables[std::size_t(row)];
    const auto& user = sessionProvider().state().user;
    return paymentReminderText(r.amount, r.name, r.invoiceNumbers,
                               user ? user->fullName() : QString());
}

void FinanceSummaryPresenter::select(int index) {
    // Any index outside the six months clears the selection, for which -1 stands.
    if (index < -1 || index > 5) index = -1;
    if (index == m_selected) return;
    m_selected = index;
    emit selectedChanged();
}

// Tapping the selected month again clears it.
void FinanceSummaryPresenter::tap(int index) {
    select(index == m_selected ? -1 : index);
}

QString FinanceSummaryPresenter::selectedLabel() const {
    if (m_selected < 0 || m_selected >= int(m_figures.months.size())) return {};
    return m_figures.months[std::size_t(m_selected)].label;
}

QVariantList FinanceSummaryPresenter::selectedStats() const {
    if (m_selected < 0 || m_selected >= int(m_figures.months.size())) return {};
    const MonthStat& m = m_figures.months[std::size_t(m_selected)];
    const auto stat = [](const char *label, const QString& value, const QString& color) {
        return QVariantMap{{QStringLiteral("label"), Localization::text(label)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("color"), color}};
    };
    QVariantList stats{stat("finance.total_income", moneyWithUnit(m.income), kPositive)};
    // Without expenses the net would only repeat the income, so both entries are left out; 500
    // earned and 200 spent shows a net of 300.
    if (m.expenses > 0) {
        stats.append(stat("finance.tab_expenses", moneyWithUnit(m.expenses), kNegative));
        stats.append(
            stat("reports.net", moneyWithUnit(subtractSaturating(m.income, m.expenses)), {}));
    }
    stats.append(stat("finance.receipts_count", Formats::number(m.receipts), {}));
    return stats;
}

#include "moc_finance_summary.cpp"
