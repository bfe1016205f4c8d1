#include "features/calendar/calendar_buckets.h"

#include "core/finance/invoice_money.h"

qint64 CalendarBuckets::localDay(const QDateTime& moment) {
    if (moment.timeSpec() == Qt::LocalTime) return moment.date().toJulianDay();
    return moment.toLocalTime().date().toJulianDay();
}

void CalendarBuckets::setTimeEntries(const std::vector<TimeEntry>& entries) {
    m_worked.clear();
    m_worked.reserve(qsizetype(entries.size() / 4 + 1));
    for (const TimeEntry& e : entries) {
        if (!e.startedAt.isValid()) continue;
        qint64& sum = m_worked[localDay(e.startedAt)];
        sum = InvoiceMoney::addSaturating(sum, e.durationSeconds);
    }
}

void CalendarBuckets::setTasks(const std::vector<TaskItem>& tasks) {
    Days& days = events(CalendarEvent::Kind::Task);
    days.clear();
    for (const TaskItem& t : tasks) {
        if (!t.dueAt || !t.dueAt->isValid()) continue;
        days[localDay(*t.dueAt)].append({.kind = CalendarEvent::Kind::Task, .uuid = t.uuid});
    }
}

void CalendarBuckets::setProjects(const std::vector<Project>& projects) {
    Days& days = events(CalendarEvent::Kind::Project);
    days.clear();
    for (const Project& p : projects) {
        if (!p.dueDate || !p.dueDate->isValid()) continue;
        if (p.status == ProjectStatus::done || p.status == ProjectStatus::canceled) continue;
        days[localDay(*p.dueDate)].append({.kind = CalendarEvent::Kind::Project,
                                           .uuid = p.uuid,
                                           .title = p.title,
                                           .projectUuid = p.uuid});
    }
}

void CalendarBuckets::setMilestones(const std::vector<Milestone>& milestones) {
    Days& days = events(CalendarEvent::Kind::Milestone);
    days.clear();
    for (const Milestone& m : milestones) {
        if (!m.dueDate || !m.dueDate->isValid() || m.status == MilestoneStatus::paid) continue;
        days[localDay(*m.dueDate)].append({.kind = CalendarEvent::Kind::Milestone,
                                           .uuid = m.uuid,
                                           .title = m.title,
                                           .projectUuid = m.projectUuid});
    }
}

void CalendarBuckets::setInvoices(const std::vector<Invoice>& invoices) {
    Days& days = events(CalendarEvent::Kind::Invoice);
    days.clear();
    for (const Invoice& i : invoices) {
        if (!i.dueDate || !i.dueDate->isValid()) continue;
        if (i.status == InvoiceStatus::paid || i.status == InvoiceStatus::voided ||
            i.status == InvoiceStatus::draft)
            continue;
        days[localDay(*i.dueDate)].append({.kind = CalendarEvent::Kind::Invoice,
                                           .uuid = i.uuid,
                                           .number = i.number,
                                           .clientName = i.clientName,
                                           .total = i.total()});
    }
}

int CalendarBuckets::eventCount(qint64 day) const {
    int count = 0;
    for (const Days& days : m_events) {
        const auto it = days.constFind(day);
        if (it != days.cend()) count += int(it->size());
    }
    return count;
}

QList<CalendarEvent> CalendarBuckets::eventsOn(qint64 day) const {
    QList<CalendarEvent> out;
    for (const Days& days : m_events) {
        const auto it = days.constFind(day);
        if (it != days.cend()) out.append(*it);
    }
    return out;
}
