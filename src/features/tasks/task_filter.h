#pragma once

#include "core/models/models.h"
#include "core/utils/date_ranges.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The periods the task list can be narrowed to, in the order the filter
// card offers them.
enum class TaskPeriod { all, today, thisWeek, thisMonth, thisYear, custom };

// The translated name of a period (the filter chips, the export's subtitle).
[[nodiscard]] QString taskPeriodLabel(TaskPeriod period);

// The client of a project, or none when the project is missing or has none.
using ClientOfProject = std::function<std::optional<QString>(const QString& projectUuid)>;

// What the task list is narrowed to. Immutable: every change is a new value.
struct TaskFilter {
    TaskPeriod period = TaskPeriod::all;
    std::optional<QDateTime> customStart;
    std::optional<QDateTime> customEnd;
    std::optional<QString> projectUuid;
    std::optional<QString> clientUuid;

    struct Changes {
        std::optional<TaskPeriod> period;
        Clearable<QDateTime> customStart;
        Clearable<QDateTime> customEnd;
        Clearable<QString> projectUuid;
        Clearable<QString> clientUuid;
    };
    [[nodiscard]] TaskFilter copyWith(const Changes& changes) const;

    // The half-open local span of the period; none when it bounds nothing.
    // The relative periods move with the device clock.
    [[nodiscard]] std::optional<DateRange> range() const;
    // range is this filter's range(), computed once for a whole list.
    [[nodiscard]] bool matches(const TaskItem& task, const std::optional<DateRange>& range,
                               const ClientOfProject& clientOfProject) const;
    // One for a period other than all, one for a project, one for a client.
    [[nodiscard]] int activeCount() const;

    bool operator==(const TaskFilter&) const = default;
};
