#pragma once

#include "core/models/models.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <vector>

// One thing due on a day, with what its row shows and opens.
struct CalendarEvent {
    enum class Kind { Task, Project, Milestone, Invoice };

    Kind kind = Kind::Task;
    QString uuid{};
    QString title{};
    // The project a milestone's row opens.
    QString projectUuid{};
    QString number{};
    QString clientName{};
    qint64 total = 0;
};

// Worked seconds and due records by local day (a Julian day number), each
// list bucketed once when it changes, so that a month's cells and a day's
// panel only look days up.
class CalendarBuckets {
  public:
    // The Julian day of the local calendar date of a moment: synced "Z"
    // dates are turned into local time first.
    [[nodiscard]] static qint64 localDay(const QDateTime& moment);

    void setTimeEntries(const std::vector<TimeEntry>& entries);
    // Every task with a due date, done ones too.
    void setTasks(const std::vector<TaskItem>& tasks);
    // Lead, active, paused or in review.
    void setProjects(const std::vector<Project>& projects);
    // Not paid.
    void setMilestones(const std::vector<Milestone>& milestones);
    // Neither paid, voided nor a draft.
    void setInvoices(const std::vector<Invoice>& invoices);

    // Saturating: synced durations may be anything.
    [[nodiscard]] qint64 workedOn(qint64 day) const { return m_worked.value(day, 0); }
    [[nodiscard]] int eventCount(qint64 day) const;
    // Tasks, projects, milestones, invoices; each group in its list's order.
    [[nodiscard]] QList<CalendarEvent> eventsOn(qint64 day) const;

  private:
    using Days = QHash<qint64, QList<CalendarEvent>>;
    [[nodiscard]] Days& events(CalendarEvent::Kind kind) { return m_events[std::size_t(kind)]; }

    QHash<qint64, qint64> m_worked;
    std::array<Days, 4> m_events;
};
