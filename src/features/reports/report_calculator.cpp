#include "features/reports/report_calculator.h"

#include "core/finance/invoice_money.h"
#include "core/finance/payment_attribution.h"
#include "core/repos/repos.h"
#include "core/utils/date_ranges.h"

#include <QHash>
#include <QStringView>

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
// Each moment is copied beside its record as the record is taken, while
// the filter reads it anyway: the sort then reads one compact array instead
// of following a pointer into two records for every comparison, which at
// tens of thousands of records is mostly waiting for memory.
template <class T>
using Keyed = std::vector<std::pair<QDateTime, const T *>>;

template <class T>
void newestFirst(ReportRecords<T>& records, Keyed<T>& keyed) {
    const auto newer = [](const auto& a, const auto& b) { return b.first < a.first; };
    auto& pointers = records.pointers();
    pointers.resize(keyed.size());
    // A period's records fall on a few hundred local days: they are laid
    // out by day first (newest day first, input order within one), then
    // only each day's few are sorted by the moment. A day's records sort in
    // the nearest cache, where one sort of them all outgrows it, and with
    // about half the comparisons.
    std::vector<qint64> days(keyed.size());
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        days[i] = keyed[i].first.date().toJulianDay();
        first = std::min(first, days[i]);
        last = std::max(last, days[i]);
    }
    if (!keyed.empty() && last - first <= qint64(2 * keyed.size() + 366)) {
        // From the newest day: its records start at starts[0].
        std::vector<std::size_t> starts(std::size_t(last - first) + 2, 0);
        for (const qint64 day : days) ++starts[std::size_t(last - day) + 1];
        for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
        Keyed<T> laid(keyed.size());
        std::vector<qint64> laidDays(keyed.size());
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            const std::size_t at = next[std::size_t(last - days[i])]++;
            laid[at] = keyed[i];
            laidDays[at] = days[i];
        }
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            if (starts[k + 1] - starts[k] > 1)
                std::stable_sort(laid.begin() + qsizetype(starts[k]),
                                 laid.begin() + qsizetype(starts[k + 1]), newer);
        }
        // Each day's last strictly newer than the next day's first: then the
        // whole is ordered with no tie across two days, which is what one
        // stable sort of them all gives. A moment whose day is out of its
        // order (of another zone, at a clock change) falls back to that sort.
        bool ordered = true;
        for (std::size_t i = 1; ordered && i < laid.size(); ++i) {
            if (laidDays[i] != laidDays[i - 1]) ordered = newer(laid[i - 1], laid[i]);
        }
        if (ordered) {
            for (std::size_t i = 0; i < laid.size(); ++i) pointers[i] = laid[i].second;
            return;
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), newer);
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
    // By reference: a record's uuid copied into an optional would touch its
    // text for the reference count, a cache miss per record.
    const auto ofProjects = [&](const QString& uuid) {
        return !filtered || (!uuid.isEmpty() && projectSet.contains(uuid));
    };
    const auto byProject = [&](const std::optional<QString>& uuid) {
        return !filtered || (uuid && ofProjects(*uuid));
    };
    const auto inRange = [&r](const QDateTime& at) {
        return DateRanges::inRange(at, r.start, r.end);
    };

    // The uuids of the tasks done or worked on, gathered as the lists are
    // read in their own order: reading them again in the report's order
    // would jump about tens of thousands of records.
    std::vector<QStringView> worked;
    // Room for every record: the pages past those taken are never touched,
    // and a growing list would move its moments again and again.
    worked.reserve(in.tasks.size() + in.timeEntries.size());
    Keyed<TaskItem> doneTasks;
    doneTasks.reserve(in.tasks.size());
    for (const TaskItem& task : in.tasks) {
        if (task.status == TaskStatus::done && task.doneAt && inRange(*task.doneAt) &&
            byProject(task.projectUuid)) {
            doneTasks.emplace_back(*task.doneAt, &task);
            worked.emplace_back(task.uuid);
        }
    }
    newestFirst(out.doneTasks, doneTasks);

    Keyed<TimeEntry> entries;
    entries.reserve(in.timeEntries.size());
    for (const TimeEntry& entry : in.timeEntries) {
        if (!ofProjects(entry.projectUuid) || !inRange(entry.startedAt)) continue;
        entries.emplace_back(entry.startedAt, &entry);
        out.trackedSeconds = addSaturating(out.trackedSeconds, entry.durationSeconds);
        if (present(entry.taskUuid)) worked.emplace_back(*entry.taskUuid);
    }
    newestFirst(out.timeEntries, entries);

    QHash<QString, const Invoice *> invoiceOf;
    if (filtered) {
        invoiceOf.reserve(qsizetype(in.invoices.size()));
        // The first of repeated uuids, as findByUuid would.
        for (const Invoice& invoice : in.invoices)
            if (!invoiceOf.contains(invoice.uuid)) invoiceOf.insert(invoice.uuid, &invoice);
    }
    Keyed<PaymentRecord> payments;
    payments.reserve(in.payments.size());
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
        payments.emplace_back(payment.date, &payment);
        out.income = addSaturating(out.income, payment.amount);
    }
    newestFirst(out.payments, payments);

    for (const Expense& expense : in.expenses) {
        // The date first: it lies in the record, its project's text does not.
        if (!inRange(expense.date) || !byProject(expense.projectUuid)) continue;
        out.expenses = addSaturating(out.expenses, expense.amount);
    }
    out.net = InvoiceMoney::subtractSaturating(out.income, out.expenses);
    if (out.trackedSeconds > 0 && out.income > 0)
        out.hourlyValue = hourlyValue(out.income, out.trackedSeconds);

    // Many entries name one task: the set is made for no more uuids than
    // there are tasks.
    QSet<QStringView> workedSet;
    workedSet.reserve(qsizetype(std::min(worked.size(), in.tasks.size())));
    for (const QStringView uuid : worked) workedSet.insert(uuid);
    // By title, each beside its record for the sort as above.
    std::vector<std::pair<QStringView, const TaskItem *>> byTitle;
    for (const TaskItem& task : in.tasks) {
        if (workedSet.contains(QStringView(task.uuid)))
            byTitle.emplace_back(QStringView(task.title), &task);
    }
    std::stable_sort(byTitle.begin(), byTitle.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& attachmentTasks = out.attachmentTasks.pointers();
    attachmentTasks.reserve(byTitle.size());
    for (const auto& [title, task] : byTitle) attachmentTasks.push_back(task);
    return out;
}
