#include "features/reports/report_calculator.h"

#include "core/finance/invoice_money.h"
#include "core/repos/repos.h"
#include "core/utils/date_ranges.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool present(const std::optional<QString>& uuid) {
    return uuid && !uuid->isEmpty();
}

// Newest first by a key read once per item: comparing local date-times
// converts them again on every comparison.
template <class T, class Key>
void newestFirst(std::vector<T>& items, Key&& key) {
    std::vector<std::pair<qint64, std::size_t>> order;
    order.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) order.emplace_back(key(items[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& [ms, i] : order) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

qint64 msOf(const QDateTime& at) {
    return at.isValid() ? at.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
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
    for (const Project& project : in.projects) {
        if (clientUuid && project.clientUuid != clientUuid) continue;
        out.clientProjects.push_back(project);
        if (!projectUuid) projectSet.insert(project.uuid);
    }
    if (projectUuid) {
        const bool owned = std::any_of(out.clientProjects.begin(), out.clientProjects.end(),
                                       [&](const Project& p) { return p.uuid == *projectUuid; });
        if (owned) projectSet.insert(*projectUuid);
    }
    const bool filtered = clientUuid || projectUuid;
    const auto byProject = [&](const std::optional<QString>& uuid) {
        if (!filtered) return true;
        return present(uuid) && projectSet.contains(*uuid);
    };
    const auto inRange = [&r](const std::optional<QDateTime>& at) {
        return DateRanges::inRange(at, r.start, r.end);
    };

    for (const TaskItem& task : in.tasks) {
        if (task.status == TaskStatus::done && inRange(task.doneAt) && byProject(task.projectUuid))
            out.doneTasks.push_back(task);
    }
    newestFirst(out.doneTasks,
                [](const TaskItem& t) { return msOf(t.doneAt ? *t.doneAt : t.createdAt); });

    for (const TimeEntry& entry : in.timeEntries) {
        if (!inRange(entry.startedAt) || !byProject(entry.projectUuid)) continue;
        out.timeEntries.push_back(entry);
        out.trackedSeconds = addSaturating(out.trackedSeconds, entry.durationSeconds);
    }
    std::stable_sort(
        out.timeEntries.begin(), out.timeEntries.end(),
        [](const TimeEntry& a, const TimeEntry& b) { return a.startedAt > b.startedAt; });

    QHash<QString, const Invoice *> invoiceOf;
    if (filtered) {
        invoiceOf.reserve(qsizetype(in.invoices.size()));
        // The first of repeated uuids, as findByUuid would.
        for (const Invoice& invoice : in.invoices)
            if (!invoiceOf.contains(invoice.uuid)) invoiceOf.insert(invoice.uuid, &invoice);
    }
    for (const PaymentRecord& payment : in.payments) {
        if (!inRange(payment.date)) continue;
        if (filtered) {
            const Invoice *invoice = nullptr;
            if (present(payment.invoiceUuid) &&
                (!present(payment.projectUuid) || !present(payment.clientUuid)))
                invoice = invoiceOf.value(*payment.invoiceUuid);
            std::optional<QString> project = present(payment.projectUuid)
                                                 ? payment.projectUuid
                                                 : (invoice ? invoice->projectUuid : std::nullopt);
            if (present(project)) {
                if (!projectSet.contains(*project)) continue;
            } else {
                const std::optional<QString> client =
                    present(payment.clientUuid) ? payment.clientUuid
                                                : (invoice ? invoice->clientUuid : std::nullopt);
                if (projectUuid || !present(client) || client != clientUuid) continue;
            }
        }
        out.payments.push_back(payment);
        out.income = addSaturating(out.income, payment.amount);
    }
    std::stable_sort(
        out.payments.begin(), out.payments.end(),
        [](const PaymentRecord& a, const PaymentRecord& b) { return a.date > b.date; });

    for (const Expense& expense : in.expenses) {
        if (!inRange(expense.date)) continue;
        if (filtered &&
            !(present(expense.projectUuid) && projectSet.contains(*expense.projectUuid)))
            continue;
        out.expenses = addSaturating(out.expenses, expense.amount);
    }
    out.net = InvoiceMoney::subtractSaturating(out.income, out.expenses);
    if (out.trackedSeconds > 0 && out.income > 0)
        out.hourlyValue = hourlyValue(out.income, out.trackedSeconds);

    QSet<QString> worked;
    for (const TaskItem& task : out.doneTasks) worked.insert(task.uuid);
    for (const TimeEntry& entry : out.timeEntries) {
        if (present(entry.taskUuid)) worked.insert(*entry.taskUuid);
    }
    for (const TaskItem& task : in.tasks) {
        if (worked.contains(task.uuid)) out.attachmentTasks.push_back(task);
    }
    std::stable_sort(out.attachmentTasks.begin(), out.attachmentTasks.end(),
                     [](const TaskItem& a, const TaskItem& b) { return a.title < b.title; });
    return out;
}
