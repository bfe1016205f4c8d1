#pragma once

#include "core/models/models.h"
#include "core/utils/date_ranges.h"

#include <QString>

#include <vector>

// The payments the project card, page and money tab count: their own project
// only, whatever the project of their invoice.
[[nodiscard]] std::vector<PaymentRecord> paymentsOwnProject(
    const QString& projectUuid, const std::vector<PaymentRecord>& payments);
// The dossier's wider rule: their own project, or an invoice of the project.
[[nodiscard]] std::vector<PaymentRecord> paymentsForDossier(
    const QString& projectUuid, const std::vector<PaymentRecord>& payments,
    const std::vector<Invoice>& invoices);

// What the card, the overview and the dossier show of a project's money, time
// and progress, all whole tomans and seconds; sums saturate (synced records
// may hold anything).
struct ProjectFigures {
    int taskCount = 0;
    int doneCount = 0;
    qint64 received = 0;
    qint64 receivedThisMonth = 0;
    qint64 tracked = 0;
    qint64 billable = 0;
    qint64 billableValue = 0;
    qint64 approvedExtras = 0;
    qint64 approvedDays = 0;
    // What the budget type asks: the fixed amount, the billable value or the
    // monthly fee.
    qint64 budgetTarget = 0;
    // Fixed and hourly: base + approved extras; the remaining never below 0.
    qint64 contractTotal = 0;
    qint64 remaining = 0;
    // Retainer: the month's fee less this month's payments, within 0 and the fee.
    qint64 remainingThisMonth = 0;

    // Whole percent of done tasks, halves up; 0 without tasks.
    [[nodiscard]] qint64 progressPercent() const;
    [[nodiscard]] double progress() const {
        return taskCount > 0 ? double(doneCount) / taskCount : 0.0;
    }
    bool operator==(const ProjectFigures&) const = default;
};

// The fixed amount, the billable value of the billable seconds or the monthly
// fee, by the project's budget type.
[[nodiscard]] qint64 budgetTargetOf(const Project& project, qint64 billableSeconds);

// What a project's records add up to, record by record: the one place that
// says how a task, a payment, a time entry and a scope change count towards
// a project. projectFigures() feeds it one project's records; the projects
// list keeps one of each part per project, grouped in one pass over each list.
struct ProjectTally {
    struct Tasks {
        int all = 0;
        int done = 0;
        void add(const TaskItem& task);
        bool operator==(const Tasks&) const = default;
    };
    struct Payments {
        qint64 total = 0;
        qint64 thisMonth = 0;
        void add(const PaymentRecord& payment, bool inMonth);
        bool operator==(const Payments&) const = default;
    };
    struct Time {
        qint64 tracked = 0;
        qint64 billable = 0;
        void add(const TimeEntry& entry);
        bool operator==(const Time&) const = default;
    };
    struct Changes {
        qint64 extras = 0;
        qint64 days = 0;
        void add(const ScopeChange& change);
        bool operator==(const Changes&) const = default;
    };
    Tasks tasks;
    Payments payments;
    Time time;
    Changes changes;

    [[nodiscard]] ProjectFigures figuresOf(const Project& project) const;
};

// The records of one build. Unless `gathered`, records of other projects are
// passed over, and payments count by their own project (the card's and the
// page's rule).
struct ProjectRecords {
    const std::vector<TaskItem>& tasks;
    const std::vector<PaymentRecord>& payments;
    const std::vector<TimeEntry>& entries;
    const std::vector<ScopeChange>& changes;
    // The lists hold this project's records alone, as the dossier gathers them
    // (its payments by paymentsForDossier), and all of them count.
    bool gathered = false;
};

// The one builder of a project's figures.
[[nodiscard]] ProjectFigures projectFigures(const Project& project, const ProjectRecords& records,
                                            const DateRange& month);

// The total extra cost of the project's approved scope changes.
[[nodiscard]] qint64 approvedExtrasOf(const QString& projectUuid,
                                      const std::vector<ScopeChange>& changes);
