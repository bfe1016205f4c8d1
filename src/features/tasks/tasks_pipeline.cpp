/*
 * Turns tasks into light references with their sort keys worked out, then orders, groups and
 * counts these instead of the tasks. taskRef fills a whole reference, which the grouping functions
 * rely on, while the TaskSort functions fill the keys of one order, sort and copy the tasks out at
 * the end. A reference points at its task without owning it, so the tasks must outlive it and stay
 * where they are in memory. The last two functions are plain geometry for the board.
 */
#include "features/tasks/tasks_pipeline.h"

#include "core/l10n/localization.h"
#include "core/labels/task_labels.h"

#include <algorithm>
#include <cmath>

qint64 noDueDateMs() {
    // Local midnight moves with the zone, so it is not cached across calls.
    return QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
}

namespace {

TaskRef refWith(const TaskItem& task, qint64 noDue) {
    TaskRef ref;
    ref.task = &task;
    ref.dueMs = task.dueAt ? task.dueAt->toMSecsSinceEpoch() : noDue;
    ref.finishMs = (task.doneAt ? *task.doneAt : task.createdAt).toMSecsSinceEpoch();
    ref.rank = 3 - int(task.priority);
    ref.status = task.status;
    ref.hasDue = task.dueAt.has_value();
    ref.hasDone = task.doneAt.has_value();
    return ref;
}

// Each order converts only the times it compares: every conversion of a
// local time asks the C library for the zone.
TaskRef openOrderRef(const TaskItem& task, qint64 noDue) {
    TaskRef ref;
    ref.task = &task;
    ref.dueMs = task.dueAt ? task.dueAt->toMSecsSinceEpoch() : noDue;
    ref.rank = 3 - int(task.priority);
    return ref;
}

TaskRef finishOrderRef(const TaskItem& task) {
    TaskRef ref;
    ref.task = &task;
    ref.finishMs = (task.doneAt ? *task.doneAt : task.createdAt).toMSecsSinceEpoch();
    return ref;
}

// The tasks are copied here, after the sort, so sorting shifts small references about and not
// whole tasks.
std::vector<TaskItem> copies(const std::vector<TaskRef>& refs) {
    std::vector<TaskItem> out;
    out.reserve(refs.size());
    for (const TaskRef& ref : refs) out.push_back(*ref.task);
    return out;
}

}  // namespace

TaskRef taskRef(const TaskItem& task) {
    return refWith(task, noDueDateMs());
}

// Rank outweighs time: a high task due next week stands before a medium one already overdue. The
// sort is stable, so tasks equal in both keys keep their list order.
void sortOpen(std::vector<TaskRef>& refs) {
    std::stable_sort(refs.begin(), refs.end(), [](const TaskRef& a, const TaskRef& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.dueMs < b.dueMs;
    });
}

void sortByFinish(std::vector<TaskRef>& refs) {
    std::stable_sort(refs.begin(), refs.end(),
                     [](const TaskRef& a, const TaskRef& b) { return a.finishMs > b.finishMs; });
}

std::vector<TaskItem> TaskSort::sorted(const std::vector<TaskItem>& tasks) {
    std::vector<const TaskItem *> held;
    held.reserve(tasks.size());
    for (const TaskItem& task : tasks) held.push_back(&task);
    return sorted(held);
}

std::vector<TaskItem> TaskSort::sortedByFinish(const std::vector<TaskItem>& tasks) {
    std::vector<const TaskItem *> held;
    held.reserve(tasks.size());
    for (const TaskItem& task : tasks) held.push_back(&task);
    return sortedByFinish(held);
}

std::vector<TaskItem> TaskSort::sorted(const std::vector<const TaskItem *>& tasks) {
    // Taken once for the whole list, so tasks without a due date get the same dueMs and keep their
    // order within a rank.
    const qint64 noDue = noDueDateMs();
    std::vector<TaskRef> refs;
    refs.reserve(tasks.size());
    for (const TaskItem *task : tasks) refs.push_back(openOrderRef(*task, noDue));
    sortOpen(refs);
    return copies(refs);
}

std::vector<TaskItem> TaskSort::sortedByFinish(const std::vector<const TaskItem *>& tasks) {
    std::vector<TaskRef> refs;
    refs.reserve(tasks.size());
    for (const TaskItem *task : tasks) refs.push_back(finishOrderRef(*task));
    sortByFinish(refs);
    return copies(refs);
}

// The day includes its start and excludes its end: due at 00:00 is today, due 86,400,000 ms later
// is upcoming. On a 25-hour day the last hour therefore falls into upcoming.
TodayGroups todayGroups(const std::vector<TaskRef>& refs, const QDateTime& now) {
    const qint64 start = now.date().startOfDay().toMSecsSinceEpoch();
    const qint64 end = start + 86'400'000;
    TodayGroups groups;
    for (const TaskRef& ref : refs) {
        // A done task leaves the loop here whatever its due date, so an old one cannot turn up as
        // overdue; without a doneAt it joins no group.
        if (ref.status == TaskStatus::done) {
            // finishMs is doneAt's time whenever doneAt is set.
            if (ref.hasDone && ref.finishMs >= start) groups.doneToday.push_back(ref);
            continue;
        }
        if (!ref.hasDue)
            groups.noDate.push_back(ref);
        else if (ref.dueMs < start)
            groups.overdue.push_back(ref);
        else if (ref.dueMs < end)
            groups.today.push_back(ref);
        else
            groups.upcoming.push_back(ref);
    }
    sortOpen(groups.overdue);
    sortOpen(groups.today);
    sortOpen(groups.upcoming);
    sortOpen(groups.noDate);
    // Cut after the sort, so the rows kept are the first by rank and then by due time, not simply
    // the soonest.
    if (groups.upcoming.size() > std::size_t(kUpcomingShown))
        groups.upcoming.resize(std::size_t(kUpcomingShown));
    return groups;
}

AllGroups allGroups(const std::vector<TaskRef>& refs) {
    AllGroups groups;
    for (const TaskRef& ref : refs)
        (ref.status == TaskStatus::done ? groups.done : groups.open).push_back(ref);
    sortOpen(groups.open);
    sortByFinish(groups.done);
    return groups;
}

QList<TaskCounter> taskCounters(const std::vector<TaskRef>& refs, const QColor& primary,
                                const QDateTime& now) {
    const qint64 start = now.date().startOfDay().toMSecsSinceEpoch();
    std::array<int, 4> byStatus{};
    std::array<int, 4> byPriority{};
    int overdue = 0;
    // A done task counts for its status alone. An urgent open task due yesterday counts three
    // times: in its status, in its priority and as overdue.
    for (const TaskRef& ref : refs) {
        ++byStatus[std::size_t(ref.status)];
        if (ref.status == TaskStatus::done) continue;
        // rank is 3 - priority
        ++byPriority[std::size_t(3 - ref.rank)];
        if (ref.hasDue && ref.dueMs < start) ++overdue;
    }
    QList<TaskCounter> out;
    for (TaskStatus status : enumValues<TaskStatus>()) {
        if (const int n = byStatus[std::size_t(status)])
            out.append({taskStatusLabel(status), n, taskStatusColor(status)});
    }
    if (overdue) out.append({Localization::text("tasks.overdue_section"), overdue, primary});
    for (TaskPriority priority : enumValues<TaskPriority>()) {
        if (const int n = byPriority[std::size_t(priority)])
            out.append({taskPriorityLabel(priority), n, taskPriorityColor(priority)});
    }
    return out;
}

// The status value is the column index, so the order of TaskStatus matters here: the first three
// columns get the open order and index 3 the finish order.
std::array<std::vector<TaskRef>, 4> boardColumns(const std::vector<TaskRef>& refs) {
    std::array<std::vector<TaskRef>, 4> columns;
    for (const TaskRef& ref : refs) columns[std::size_t(ref.status)].push_back(ref);
    for (std::size_t i = 0; i < 3; ++i) sortOpen(columns[i]);
    sortByFinish(columns[3]);
    return columns;
}

// With a 1200 wide window the width is min(936, 280) = 280. A 1080 wide board with gaps of 16
// shares out (1080 - 48) / 4 = 258, at least 85 % of 280 (238), so 258 is used; a 900 wide one
// gives 213 and stays at 280. The default board width of 0 also leaves 280.
qreal boardColumnWidth(qreal windowWidth, qreal boardWidth, qreal gap) {
    const qreal width = std::min(0.78 * windowWidth, qreal(280));
    constexpr int kColumns = 4;
    const qreal shared = std::floor((boardWidth - (kColumns - 1) * gap) / kColumns);
    return shared < width && shared >= 0.85 * width ? shared : width;
}

std::optional<qreal> autoScrollContentX(qreal x, qreal width, qreal contentX, qreal originX,
                                        qreal contentWidth) {
    qreal step = 0;
    if (x < kAutoScrollEdge)
        step = -kAutoScrollStep;
    else if (x > width - kAutoScrollEdge)
        step = kAutoScrollStep;
    else
        return std::nullopt;
    const qreal lowest = originX;
    // With width 1000, content 1600 and origin 0 the highest position is 600: from 590 a step of
    // 14 stops at 600, and the next tick returns none. With origin -600 the range is -600 to 0.
    // Content narrower than the list pins both ends to originX.
    const qreal highest = std::max(originX, originX + contentWidth - width);
    const qreal next = std::clamp(contentX + step, lowest, highest);
    if (next == contentX) return std::nullopt;
    return next;
}
