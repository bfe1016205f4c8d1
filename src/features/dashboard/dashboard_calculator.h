#pragma once

#include "core/models/models.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What a deadline row stands for; its icon follows from it.
enum class DeadlineKind { Project, Milestone, Invoice };

struct DashboardDeadline {
    // The project, milestone or invoice: unique in one list.
    QString key;
    DeadlineKind kind = DeadlineKind::Project;
    QString title;
    QDateTime due;
    // Project and milestone rows open this project.
    std::optional<QString> projectUuid;
    // Invoice rows open this invoice.
    std::optional<QString> invoiceUuid;
};

struct DashboardRetainer {
    QString projectUuid;
    QString title;
    qint64 monthlyFee = 0;
};

// The lists the dashboard reads, in repository order.
struct DashboardInputs {
    const std::vector<Project>& projects;
    const std::vector<TaskItem>& tasks;
    const std::vector<Invoice>& invoices;
    const std::vector<PaymentRecord>& payments;
    const std::vector<TimeEntry>& timeEntries;
    const std::vector<Milestone>& milestones;
};

struct DashboardData {
    int tasksDueToday = 0;
    int overdueTasks = 0;
    int activeProjects = 0;
    qint64 unpaid = 0;
    qint64 incomeThisMonth = 0;
    qint64 weekSeconds = 0;
    qint64 todaySeconds = 0;
    // Every deadline: the two most recently overdue, then all upcoming ones.
    std::vector<DashboardDeadline> deadlines;
    std::vector<DashboardRetainer> retainers;
    QString greeting;
    // Today's midnight, against which a deadline is overdue.
    QDateTime today;
};

// The day at a glance, from the record lists and one reading of the clock.
// Money and seconds are summed with saturation: synced records may hold any
// 64-bit amount.
class DashboardCalculator {
  public:
    static constexpr int kShownDeadlines = 5;

    [[nodiscard]] static DashboardData compute(const DashboardInputs& inputs,
                                               const std::optional<QString>& firstName,
                                               const QDateTime& now);

    // "dashboard.greeting_morning" ... by the hour of now.
    [[nodiscard]] static const char *greetingKey(int hour);
    // The translated greeting; without a name, a comma left at its end goes.
    [[nodiscard]] static QString greeting(const std::optional<QString>& firstName, int hour);
    // The next 00:00, 12:00, 17:00 or 21:00 after now, when the greeting (and
    // the day) may change.
    [[nodiscard]] static QDateTime nextGreetingChange(const QDateTime& now);

    // Money left on an open invoice given what was received; never below 0.
    [[nodiscard]] static qint64 unpaidOf(const Invoice& invoice, qint64 received);
};
