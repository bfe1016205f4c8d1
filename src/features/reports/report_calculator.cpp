#include "features/reports/report_calculator.h"

#include "core/finance/invoice_money.h"
#include "core/finance/payment_attribution.h"
#include "core/repos/repos.h"
#include "core/utils/date_ranges.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

bool present(const std::optional<QString>& uuid) {
    return MoneyRules::hasValue(uuid);
}

// Newest first, ties in input order. Local date-times are compared as they
// are: of one zone state that is cheap, while reading each one's instant
// costs a time-zone conversion.
//
// Each moment is copied once beside its record first: the sort then reads
// one compact array instead of following a pointer into two records for
// every comparison, which at tens of thousands of records is mostly waiting
// for memory.
template <class T, class When>
void newestFirst(ReportRecords<T>& records, When&& when) {
    auto& pointers = records.pointers();
    std::vector<std::pair<QDateTime, const T *>> keyed;
    keyed.reserve(pointers.size());
    for (const T *p : pointers) keyed.emplace_back(when(*p), p);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return b.first < a.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) pointers[i] = keyed[i].second;
}

}  // namespace

ReportCalculator::Range ReportCalculator::range(ReportPeriod period,
                                                const std::optional<QDate>& from,
                                                const std::optional<QDate>& to,
                                                const QDate& today) {
    DateRange r;
    switch (period) {
        case ReportPeriod::today:
            r = DateRanges::today(today);
            break;
        case ReportPeriod::thisMonth:
            r = DateRanges::thisMonth(today);
            break;
        case ReportPeriod::thisYear:
            r = DateRanges::thisYear(today);
            break;
        case ReportPeriod::custom: {
            // Not reordered: a start after the end leaves the range empty.
            const QDate first = from.value_or(today);
            const QDate last = to ? *to : first;
            return {DateRanges::startOfDay(first), DateRanges::startOfDay(last).addSecs(86'400),
                    last};
        }
    }
    return {r.start, r.end, r.end.date().addDays(-1)};
}

qint64 ReportCalculator::hourlyValue(qint64 income, qint64 trackedSeconds) {
    const double value = double(income) / (double(trackedSeconds) / 3600.0);
    // The double of the largest qint64 rounds up past it.
    constexpr double kMax = 9223372036854774784.0;
    constexpr double kMin = double(std::numeric_limits<qint64>::min());
    return std::llround(std::clamp(value, kMin, kMax));
}

ReportData ReportCalculator::compute(const ReportInputs& in, ReportPeriod period,
                                     const std::optional<QDate>& from,
                                     const std::optional<QDate>& to,
                                     std::optional<QString> clientUuid,
                                     std::optional<QString> projectUuid, const QDateTime& now) {
    using InvoiceMoney::addSaturating;
    ReportData out;
    const Range r = range(period, from, to, now.toLocalTime().date());
    out.start = r.start;
    out.end = r.end;
    out.lastDay = r.lastDay;

    if (clientUuid && !findByUuid(in.clients, clientUuid)) clientUuid.reset();
    if (projectUuid && !findByUuid(in.projects, projectUuid)) projectUuid.reset();
    out.clientUuid = clientUuid;
    out.projectUuid = projectUuid;

    QSet<QString> projectSet;
    bool owned = false;
    for (const Project& project : in.projects) {
        if (clientUuid && project.clientUuid != clientUuid) continue;
        out.clientProjects.pointers().push_back(&project);
        if (!projectUuid)
            projectSet.insert(project.uuid);
        else if (project.uuid == *projectUuid)
            owned = true;
    }
    if (owned) projectSet.insert(*projectUuid);
    const bool filtered = clientUuid || projectUuid;
    const auto byProject = [&](const std::optional<QString>& uuid) {
        if (!filtered) return true;
        return present(uuid) && projectSet.contains(*uuid);
    };
    const auto inRange = [&r](const QDateTime& at) {
        return DateRanges::inRange(at, r.start, r.end);
    };

    auto& doneTasks = out.doneTasks.pointers();
    for (const TaskItem& task : in.tasks) {
        if (task.status == TaskStatus::done && task.doneAt && inRange(*task.doneAt) &&
            byProject(task.projectUuid))
            doneTasks.push_back(&task);
    }
    newestFirst(out.doneTasks, [](const TaskItem& t) -> const QDateTime& { return *t.doneAt; });

    auto& entries = out.timeEntries.pointers();
    for (const TimeEntry& entry : in.timeEntries) {
        if (!byProject(entry.projectUuid) || !inRange(entry.startedAt)) continue;
        entries.push_back(&entry);
        out.trackedSeconds = addSaturating(out.trackedSeconds, entry.durationSeconds);
    }
    newestFirst(out.timeEntries,
                [](const TimeEntry& e) -> const QDateTime& { return e.startedAt; });

    QHash<QString, const Invoice *> invoiceOf;
    if (filtered) {
        invoiceOf.reserve(qsizetype(in.invoices.size()));
        // The first of repeated uuids, as findByUuid would.
        for (const Invoice& invoice : in.invoices)
            if (!invoiceOf.contains(invoice.uuid)) invoiceOf.insert(invoice.uuid, &invoice);
    }
    auto& payments = out.payments.pointers();
    for (const PaymentRecord& payment : in.payments) {
        if (!inRange(payment.date)) continue;
        if (filtered) {
            const Invoice *invoice = nullptr;
            if (present(payment.invoiceUuid) &&
                (!present(payment.projectUuid) || !present(payment.clientUuid)))
                invoice = invoiceOf.value(*payment.invoiceUuid);
            const auto links = PaymentAttribution::forReports(payment, invoice);
            if (present(links.project)) {
                if (!projectSet.contains(*links.project)) continue;
            } else if (projectUuid || !present(links.client) || links.client != clientUuid) {
                continue;
            }
        }
        payments.push_back(&payment);
        out.income = addSaturating(out.income, payment.amount);
    }
    newestFirst(out.payments, [](const PaymentRecord& p) -> const QDateTime& { return p.date; });

    for (const Expense& expense : in.expenses) {
        if (filtered &&
            !(present(expense.projectUuid) && projectSet.contains(*expense.projectUuid)))
            continue;
        if (!inRange(expense.date)) continue;
        out.expenses = addSaturating(out.expenses, expense.amount);
    }
    out.net = InvoiceMoney::subtractSaturating(out.income, out.expenses);
    if (out.trackedSeconds > 0 && out.income > 0)
        out.hourlyValue = hourlyValue(out.income, out.trackedSeconds);

    QSet<QString> worked;
    worked.reserve(qsizetype(out.doneTasks.size() + out.timeEntries.size()));
    for (const TaskItem& task : out.doneTasks) worked.insert(task.uuid);
    for (const TimeEntry& entry : out.timeEntries) {
        if (present(entry.taskUuid)) worked.insert(*entry.taskUuid);
    }
    auto& attachmentTasks = out.attachmentTasks.pointers();
    for (const TaskItem& task : in.tasks) {
        if (worked.contains(task.uuid)) attachmentTasks.push_back(&task);
    }
    std::stable_sort(attachmentTasks.begin(), attachmentTasks.end(),
                     [](const TaskItem *a, const TaskItem *b) { return a->title < b->title; });
    return out;
}
