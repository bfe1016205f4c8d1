/*
 * Turns the record lists and one clock reading into the dashboard's figures, deadline rows,
 * retainer rows and greeting. The main computation walks the lists in separate passes, each with
 * its own filter, and takes every range from the local day of the given time, so the figures agree
 * on what today is. Nothing is kept between calls: the caller holds the result and asks for the
 * next greeting change to learn when to compute again.
 */
#include "features/dashboard/dashboard_calculator.h"

#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/utils/date_ranges.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// A project in any other status is left out of the retainer rows, whatever its fee.
bool retainerCanBill(ProjectStatus status) {
    return status == ProjectStatus::lead || status == ProjectStatus::active ||
           status == ProjectStatus::paused || status == ProjectStatus::review;
}

// Cuts the end only, where QString::trimmed would also take leading space.
QString trimmedEnd(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    text.truncate(end);
    return text;
}

}  // namespace

// Each bound belongs to the later greeting: 11 is morning, 12 afternoon, 17 evening, 21 night.
// Hours 0 to 11 are all morning. nextGreetingChange repeats these bounds, so the two must change
// together.
const char *DashboardCalculator::greetingKey(int hour) {
    if (hour < 12) return "dashboard.greeting_morning";
    if (hour < 17) return "dashboard.greeting_afternoon";
    if (hour < 21) return "dashboard.greeting_evening";
    return "dashboard.greeting_night";
}

QString DashboardCalculator::greeting(const std::optional<QString>& firstName, int hour) {
    // A name of spaces alone counts as no name.
    const QString name = firstName.value_or(QString()).trimmed();
    const QString text = Localization::text(greetingKey(hour), {{QStringLiteral("name"), name}});
    if (!name.isEmpty()) return text;
    // Matches a Latin or Arabic comma at the very end, with any space after it: "Good morning, "
    // becomes "Good morning".
    static const QRegularExpression trailingComma(QStringLiteral("[,\u060C]\\s*$"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(trailingComma);
    return trimmedEnd(out);
}

QDateTime DashboardCalculator::nextGreetingChange(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const QDate day = local.date();
    for (int hour : {12, 17, 21}) {
        const QDateTime at(day, QTime(hour, 0));
        // Strictly later, so at exactly 12:00 the answer is 17:00 and not the moment already
        // reached.
        if (at > local) return at;
    }
    return DateRanges::startOfDay(day.addDays(1));
}

qint64 DashboardCalculator::unpaidOf(const Invoice& invoice, qint64 received) {
    return MoneyRules::remainingClamped(invoice, received);
}

DashboardData DashboardCalculator::compute(const DashboardInputs& in,
                                           const std::optional<QString>& firstName,
                                           const QDateTime& now) {
    using InvoiceMoney::addSaturating;
    DashboardData out;
    const QDateTime local = now.toLocalTime();
    const QDate day = local.date();
    const QDateTime today = DateRanges::startOfDay(day);
    // A fixed 24 hours, not the next midnight: tasks due "today" on a clock
    // change day reach an hour further or less far.
    const QDateTime dayEnd = today.addSecs(86'400);
    // Seven local days counting today: on the 10th this is the start of the 17th, so a deadline
    // late on the 16th is in and one at 00:00 on the 17th is out.
    const QDateTime horizon = DateRanges::startOfDay(day.addDays(7));
    const DateRange week = DateRanges::thisWeek(day);
    const DateRange month = DateRanges::thisMonth(day);
    const DateRange todayRange = DateRanges::today(day);
    out.today = today;

    for (const TaskItem& task : in.tasks) {
        if (task.status == TaskStatus::done || !task.dueAt) continue;
        if (DateRanges::inRange(task.dueAt, today, dayEnd)) ++out.tasksDueToday;
        // Measured from midnight, not from the clock: at 15:00 a task due at 09:00 today is not
        // overdue.
        if (task.dueAt->isValid() && *task.dueAt < today) ++out.overdueTasks;
    }

    for (const Project& project : in.projects) {
        if (project.status == ProjectStatus::active) ++out.activeProjects;
    }

    // Summed once per invoice, so the loop below needs one look-up each; an invoice without
    // payments reads as 0.
    const QHash<QString, qint64> received = InvoiceMoney::receivedByInvoice(in.payments);
    for (const Invoice& invoice : in.invoices) {
        if (!MoneyRules::isOpen(invoice.status)) continue;
        out.unpaid = addSaturating(out.unpaid, unpaidOf(invoice, received.value(invoice.uuid)));
    }

    for (const PaymentRecord& payment : in.payments) {
        if (DateRanges::inRange(payment.date, month.start, month.end))
            out.incomeThisMonth = addSaturating(out.incomeThisMonth, payment.amount);
    }
    for (const TimeEntry& entry : in.timeEntries) {
        // An entry counts whole where it started: one from 23:00 to 01:00 adds both hours to the
        // first day.
        if (DateRanges::inRange(entry.startedAt, week.start, week.end))
            out.weekSeconds = addSaturating(out.weekSeconds, entry.durationSeconds);
        if (DateRanges::inRange(entry.startedAt, todayRange.start, todayRange.end))
            out.todaySeconds = addSaturating(out.todaySeconds, entry.durationSeconds);
    }

    std::vector<DashboardDeadline> candidates;
    // There is no lower bound, so overdue dates pass too and are thinned out after the sort.
    // Missing and invalid dates stop here, which makes the dereferences below valid.
    const auto beforeHorizon = [&horizon](const std::optional<QDateTime>& due) {
        return due && due->isValid() && *due < horizon;
    };
    for (const Project& project : in.projects) {
        if (project.status != ProjectStatus::active || !beforeHorizon(project.dueDate)) continue;
        // The prefix keeps keys of different kinds apart even if their uuids were equal.
        candidates.push_back({QStringLiteral("p:") + project.uuid, DeadlineKind::Project,
                              project.title, *project.dueDate, project.uuid, std::nullopt});
    }
    for (const Milestone& milestone : in.milestones) {
        if (milestone.status == MilestoneStatus::paid || !beforeHorizon(milestone.dueDate))
            continue;
        candidates.push_back({QStringLiteral("m:") + milestone.uuid, DeadlineKind::Milestone,
                              milestone.title, *milestone.dueDate, milestone.projectUuid,
                              std::nullopt});
    }
    for (const Invoice& invoice : in.invoices) {
        if (!MoneyRules::isOpen(invoice.status) || !beforeHorizon(invoice.dueDate)) continue;
        // One invoice: the singular word, not the tab's plural name.
        candidates.push_back({QStringLiteral("i:") + invoice.uuid, DeadlineKind::Invoice,
                              Localization::text("dashboard.invoice_due",
                                                 {{QStringLiteral("number"), invoice.number}}),
                              *invoice.dueDate, std::nullopt, invoice.uuid});
    }
    // Equal dates keep the order they were collected in.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const DashboardDeadline& a, const DashboardDeadline& b) { return a.due < b.due; });
    // In date order the overdue rows come first, so the first one not before midnight splits the
    // list. A deadline earlier today counts as upcoming.
    const auto firstUpcoming =
        std::find_if(candidates.begin(), candidates.end(),
                     [&today](const DashboardDeadline& d) { return !(d.due < today); });
    const auto overdueCount = std::distance(candidates.begin(), firstUpcoming);
    // Skips all but the last two overdue rows: with 5 overdue the list starts at index 3. With 1
    // overdue, 1 - 2 is raised to 0, since an iterator before begin() would be invalid.
    const auto from = candidates.begin() + std::max<std::ptrdiff_t>(0, overdueCount - 2);
    out.deadlines.assign(std::make_move_iterator(from), std::make_move_iterator(candidates.end()));

    // One invoice issued this month marks its project as billed, whatever its amount; a voided one
    // does not, so the retainer stays listed.
    QSet<QString> billedThisMonth;
    for (const Invoice& invoice : in.invoices) {
        if (invoice.projectUuid && invoice.status != InvoiceStatus::voided &&
            DateRanges::inRange(invoice.issueDate, month.start, month.end))
            billedThisMonth.insert(*invoice.projectUuid);
    }
    for (const Project& project : in.projects) {
        if (!retainerCanBill(project.status) || project.budgetType != BudgetType::retainer ||
            project.monthlyFee < 1 || billedThisMonth.contains(project.uuid))
            continue;
        out.retainers.push_back({project.uuid, project.title, project.monthlyFee});
    }

    out.greeting = greeting(firstName, local.time().hour());
    return out;
}
