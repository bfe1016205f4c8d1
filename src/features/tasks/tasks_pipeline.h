#pragma once

#include "core/models/models.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The pure steps of the tasks screen: orders, the today view's groups, the
// all view's counters, the board's columns and its auto-scroll.

// A task with its sort keys worked out once (local-time conversions are dear).
struct TaskRef {
    const TaskItem *task = nullptr;
    // Due time in ms; a task without one sorts as 1 January 2100 00:00 local.
    qint64 dueMs = 0;
    // doneAt, else createdAt, in ms.
    qint64 finishMs = 0;
    // urgent 0, high 1, medium 2, low 3
    int rank = 0;
    // The task's status and which of its dates it has, beside the keys, so
    // the groups and columns need not read the task itself.
    TaskStatus status = TaskStatus::todo;
    bool hasDue = false;
    bool hasDone = false;
};

[[nodiscard]] TaskRef taskRef(const TaskItem& task);
[[nodiscard]] qint64 noDueDateMs();

// Open-task order: priority rank, then due time (earlier first).
void sortOpen(std::vector<TaskRef>& refs);
// Finish order: doneAt (or createdAt) newest first.
void sortByFinish(std::vector<TaskRef>& refs);

namespace TaskSort {
// New lists; the export orders its tasks with these too.
[[nodiscard]] std::vector<TaskItem> sorted(const std::vector<TaskItem>& tasks);
[[nodiscard]] std::vector<TaskItem> sortedByFinish(const std::vector<TaskItem>& tasks);
// The same over tasks held elsewhere: each is copied once, into the result.
[[nodiscard]] std::vector<TaskItem> sorted(const std::vector<const TaskItem *>& tasks);
[[nodiscard]] std::vector<TaskItem> sortedByFinish(const std::vector<const TaskItem *>& tasks);
}  // namespace TaskSort

inline constexpr int kUpcomingShown = 10;

// The day's plan. Its day runs from local midnight for 86,400 s (not to the
// next calendar midnight as the filter's today does).
struct TodayGroups {
    std::vector<TaskRef> overdue;
    std::vector<TaskRef> today;
    // The first kUpcomingShown only.
    std::vector<TaskRef> upcoming;
    std::vector<TaskRef> noDate;
    // In list order.
    std::vector<TaskRef> doneToday;

    [[nodiscard]] bool isEmpty() const {
        return overdue.empty() && today.empty() && upcoming.empty() && noDate.empty() &&
               doneToday.empty();
    }
};

[[nodiscard]] TodayGroups todayGroups(const std::vector<TaskRef>& refs, const QDateTime& now);

// The all view: open tasks in open order, then done ones in finish order.
struct AllGroups {
    std::vector<TaskRef> open;
    std::vector<TaskRef> done;
};
[[nodiscard]] AllGroups allGroups(const std::vector<TaskRef>& refs);

// One chip of the all view's counters.
struct TaskCounter {
    QString label;
    int count = 0;
    QColor color;
    bool operator==(const TaskCounter&) const = default;
};

// Statuses, then overdue (in primary), then the priorities of open tasks;
// counters of 0 are left out.
[[nodiscard]] QList<TaskCounter> taskCounters(const std::vector<TaskRef>& refs,
                                              const QColor& primary, const QDateTime& now);

// todo, doing, blocked (open order) and done (finish order).
[[nodiscard]] std::array<std::vector<TaskRef>, 4> boardColumns(const std::vector<TaskRef>& refs);
// The column width for the window; given the board's own width and the gap
// between columns, the four columns are narrowed (down to 85 % of it) to lie
// side by side when the board has nearly room for them, rather than cut the
// last one at the board's edge.
[[nodiscard]] qreal boardColumnWidth(qreal windowWidth, qreal boardWidth = 0, qreal gap = 0);

inline constexpr qreal kAutoScrollEdge = 48;
inline constexpr qreal kAutoScrollStep = 14;

// One auto-scroll tick of the board. x is the pointer in the list's own
// coordinates; contentX is physical (a right-to-left list has a negative
// originX), so near the right edge contentX rises and near the left it falls
// whatever the text direction. The new contentX, or none when it stays.
[[nodiscard]] std::optional<qreal> autoScrollContentX(qreal x, qreal width, qreal contentX,
                                                      qreal originX, qreal contentWidth);
