#pragma once

#include "core/models/models.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

enum class ReportPeriod { today, thisMonth, thisYear, custom };

// The lists a report reads, in repository order.
struct ReportInputs {
    const std::vector<Project>& projects;
    const std::vector<Client>& clients;
    const std::vector<TaskItem>& tasks;
    const std::vector<TimeEntry>& timeEntries;
    const std::vector<PaymentRecord>& payments;
    const std::vector<Invoice>& invoices;
    const std::vector<Expense>& expenses;
};

struct ReportData {
    // [start, end) of the period.
    QDateTime start;
    QDateTime end;
    // The period's last day as a user names it (end is not always 24 hours
    // after that day's midnight).
    QDate lastDay;
    // The filters after dropping one whose record is gone.
    std::optional<QString> clientUuid;
    std::optional<QString> projectUuid;
    // The projects the project picker offers, in repository order.
    std::vector<Project> clientProjects;
    // Newest first.
    std::vector<TaskItem> doneTasks;
    std::vector<TimeEntry> timeEntries;
    std::vector<PaymentRecord> payments;
    // The tasks done or worked on, by title: whose attachments are exported.
    std::vector<TaskItem> attachmentTasks;
    qint64 trackedSeconds = 0;
    qint64 income = 0;
    qint64 expenses = 0;
    qint64 net = 0;
    // Income per hour tracked; none without both.
    std::optional<qint64> hourlyValue;
};

// A period's work: what was done, tracked and received, for all, one client
// or one project. Pure: one reading of now, sums saturating.
class ReportCalculator {
  public:
    [[nodiscard]] static ReportData compute(const ReportInputs& inputs, ReportPeriod period,
                                            const std::optional<QDate>& from,
                                            const std::optional<QDate>& to,
                                            std::optional<QString> clientUuid,
                                            std::optional<QString> projectUuid,
                                            const QDateTime& now);

    struct Range {
        QDateTime start;
        QDateTime end;
        QDate lastDay;
    };
    [[nodiscard]] static Range range(ReportPeriod period, const std::optional<QDate>& from,
                                     const std::optional<QDate>& to, const QDate& today);

    // income ÷ hours, rounded half away from zero, kept within 64 bits.
    [[nodiscard]] static qint64 hourlyValue(qint64 income, qint64 trackedSeconds);
};
