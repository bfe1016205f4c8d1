/*
 * Sorts synced records into hash buckets keyed by local Julian day, so that later questions about
 * a day are plain lookups. Each setter clears and refills its own bucket map and leaves the others
 * alone, so the lists may arrive in any order. Records without a valid date are skipped. The
 * buckets hold copies, so a changed list shows only after its setter runs again.
 */
#include "features/calendar/calendar_buckets.h"

#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"

#include <optional>

namespace {

constexpr qint64 kDayMs = 86'400'000;

// Turning a UTC moment into local time asks the zone rules every time, which
// costs microseconds; over thousands of synced dates a pass asks once per UTC
// day instead. A day whose offset differs at its two ends (a clock change)
// is converted exactly.
class LocalDays {
  public:
    // Shifts the moment by its day's offset and reads the date as if in UTC: 20:30 UTC with an
    // offset of 12600 seconds becomes 00:00, so it counts for the next day.
    qint64 operator()(const QDateTime& moment) {
        if (moment.timeSpec() == Qt::LocalTime) return moment.date().toJulianDay();
        const qint64 ms = moment.toMSecsSinceEpoch();
        // Rounds down for moments before 1970 too: -1 ms gives day -1, where plain division would
        // give 0 and share the offset of the wrong day.
        const qint64 utcDay = ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs;
        auto it = m_offsets.find(utcDay);
        if (it == m_offsets.end()) it = m_offsets.insert(utcDay, offsetOf(utcDay));
        // An empty optional is cached as well, so a day with a clock change is probed once but
        // each of its moments is converted in full.
        if (!*it) return CalendarBuckets::localDay(moment);
        return QDateTime::fromMSecsSinceEpoch(ms + qint64(**it) * 1000, Qt::UTC)
            .date()
            .toJulianDay();
    }

  private:
    // Compares the offsets at the first and last millisecond of the UTC day; one number can serve
    // the whole day only if they agree.
    static std::optional<int> offsetOf(qint64 utcDay) {
        const auto at = [](qint64 ms) {
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc();
        };
        const int start = at(utcDay * kDayMs);
        if (at((utcDay + 1) * kDayMs - 1) != start) return std::nullopt;
        return start;
    }

    QHash<qint64, std::optional<int>> m_offsets;
};

}  // namespace

qint64 CalendarBuckets::localDay(const QDateTime& moment) {
    if (moment.timeSpec() == Qt::LocalTime) return moment.date().toJulianDay();
    return moment.toLocalTime().date().toJulianDay();
}

void CalendarBuckets::setTimeEntries(const std::vector<TimeEntry>& entries) {
    m_worked.clear();
    // A rough guess of four entries a day, 10 entries reserving 3 places; the hash still grows if
    // there are more days.
    m_worked.reserve(qsizetype(entries.size() / 4 + 1));
    // The offsets live for this pass only, so the next call asks the zone rules afresh.
    LocalDays localDayOf;
    for (const TimeEntry& e : entries) {
        if (!e.startedAt.isValid()) continue;
        // A day seen for the first time starts at 0. The reference is used at once, before another
        // insertion could move it.
        qint64& sum = m_worked[localDayOf(e.startedAt)];
        sum = InvoiceMoney::addSaturating(sum, e.durationSeconds);
    }
}

void CalendarBuckets::setTasks(const std::vector<TaskItem>& tasks) {
    Days& days = events(CalendarEvent::Kind::Task);
    days.clear();
    LocalDays localDayOf;
    for (const TaskItem& t : tasks) {
        if (!t.dueAt || !t.dueAt->isValid()) continue;
        // Only kind and uuid are filled in; a task's title stays empty in its event.
        days[localDayOf(*t.dueAt)].append({.kind = CalendarEvent::Kind::Task, .uuid = t.uuid});
    }
}

void CalendarBuckets::setProjects(const std::vector<Project>& projects) {
    Days& days = events(CalendarEvent::Kind::Project);
    days.clear();
    LocalDays localDayOf;
    for (const Project& p : projects) {
        if (!p.dueDate || !p.dueDate->isValid()) continue;
        // Finished and canceled projects drop out, however near their date.
        if (p.status == ProjectStatus::done || p.status == ProjectStatus::canceled) continue;
        days[localDayOf(*p.dueDate)].append({.kind = CalendarEvent::Kind::Project,
                                             .uuid = p.uuid,
                                             .title = p.title,
                                             .projectUuid = p.uuid});
    }
}

void CalendarBuckets::setMilestones(const std::vector<Milestone>& milestones) {
    Days& days = events(CalendarEvent::Kind::Milestone);
    days.clear();
    LocalDays localDayOf;
    for (const Milestone& m : milestones) {
        if (!m.dueDate || !m.dueDate->isValid() || m.status == MilestoneStatus::paid) continue;
        days[localDayOf(*m.dueDate)].append({.kind = CalendarEvent::Kind::Milestone,
                                             .uuid = m.uuid,
                                             .title = m.title,
                                             .projectUuid = m.projectUuid});
    }
}

void CalendarBuckets::setInvoices(const std::vector<Invoice>& invoices) {
    Days& days = events(CalendarEvent::Kind::Invoice);
    days.clear();
    LocalDays localDayOf;
    for (const Invoice& i : invoices) {
        if (!i.dueDate || !i.dueDate->isValid()) continue;
        if (!MoneyRules::isOpen(i.status)) continue;
        // The total is worked out now and stored, not when the day is shown.
        days[localDayOf(*i.dueDate)].append({.kind = CalendarEvent::Kind::Invoice,
                                             .uuid = i.uuid,
                                             .number = i.number,
                                             .clientName = i.clientName,
                                             .total = i.total()});
    }
}

// Adds up list sizes without copying events; constFind() keeps a lookup of an empty day from
// inserting it.
int CalendarBuckets::eventCount(qint64 day) const {
    int count = 0;
    for (const Days& days : m_events) {
        const auto it = days.constFind(day);
        if (it != days.cend()) count += int(it->size());
    }
    return count;
}

// Groups follow the order of CalendarEvent::Kind, which indexes m_events, so reordering that enum
// would reorder a day's rows.
QList<CalendarEvent> CalendarBuckets::eventsOn(qint64 day) const {
    QList<CalendarEvent> out;
    for (const Days& days : m_events) {
        const auto it = days.constFind(day);
        if (it != days.cend()) out.append(*it);
    }
    return out;
}
