/*
 * Holds the task filter's logic: period names, changed copies, the date span and the test of a
 * single task. A caller takes range() once and passes it to matches() for each task, so the whole
 * list is judged against one span.
 */
#include "features/tasks/task_filter.h"

#include "core/l10n/localization.h"

QString taskPeriodLabel(TaskPeriod period) {
    switch (period) {
        case TaskPeriod::all:
            return Localization::text("finance.filter_all_time");
        case TaskPeriod::today:
            return Localization::text("common.today");
        case TaskPeriod::thisWeek:
            return Localization::text("reports.this_week");
        case TaskPeriod::thisMonth:
            return Localization::text("reports.this_month");
        case TaskPeriod::thisYear:
            return Localization::text("reports.this_year");
        case TaskPeriod::custom:
            return Localization::text("reports.custom");
    }
    return {};
}

// An unset change keeps the old value. The other fields are called to get an optional, so a change
// that yields none clears the field, which differs from leaving the change unset.
TaskFilter TaskFilter::copyWith(const Changes& changes) const {
    TaskFilter f = *this;
    if (changes.period) f.period = *changes.period;
    if (changes.customStart) f.customStart = changes.customStart();
    if (changes.customEnd) f.customEnd = changes.customEnd();
    if (changes.projectUuid) f.projectUuid = changes.projectUuid();
    if (changes.clientUuid) f.clientUuid = changes.clientUuid();
    return f;
}

std::optional<DateRange> TaskFilter::range() const {
    switch (period) {
        case TaskPeriod::all:
            return std::nullopt;
        case TaskPeriod::today:
            return DateRanges::today();
        case TaskPeriod::thisWeek:
            return DateRanges::thisWeek();
        case TaskPeriod::thisMonth:
            return DateRanges::thisMonth();
        case TaskPeriod::thisYear:
            return DateRanges::thisYear();
        case TaskPeriod::custom:
            break;
    }
    // A single date stands for both ends: only a start of 5 May at 14:30 gives 5 May 00:00 to 6
    // May 00:00. The time of day is dropped.
    if (!customStart && !customEnd) return std::nullopt;
    const QDate first = (customStart ? *customStart : *customEnd).date();
    const QDate last = (customEnd ? *customEnd : *customStart).date();
    // An end before the start is left as it is: an empty span.
    const QDateTime start = first.startOfDay();
    return DateRange{start, last.startOfDay().addSecs(86'400)};
}

bool TaskFilter::matches(const TaskItem& task, const std::optional<DateRange>& range,
                         const ClientOfProject& clientOfProject) const {
    if (projectUuid && task.projectUuid != projectUuid) return false;
    if (clientUuid) {
        // With a client filter, a task without a project fails, as does every task when no lookup
        // was supplied.
        if (!task.projectUuid || !clientOfProject) return false;
        if (clientOfProject(*task.projectUuid) != clientUuid) return false;
    }
    if (!range) return true;
    // The due date wins over the finish date, even for a done task; the creation date is the last
    // resort.
    const QDateTime& date = task.dueAt ? *task.dueAt : task.doneAt ? *task.doneAt : task.createdAt;
    return DateRanges::inRange(date, range->start, range->end);
}

// A custom period counts even while both its dates are unset and range() limits nothing.
int TaskFilter::activeCount() const {
    return (period != TaskPeriod::all ? 1 : 0) + (projectUuid ? 1 : 0) + (clientUuid ? 1 : 0);
}
