/*
 * Turns a project and its records into the money, time and progress figures shown for it.
 * projectFigures() walks the tasks, payments, time entries and scope changes, feeds those that
 * belong to the project into a ProjectTally, and figuresOf() then derives the budget, contract and
 * remaining amounts from the sums. The tally's add() functions hold the rules for what counts, so
 * approvedExtrasOf() reuses one of them. The two payment filters differ in whether an invoice of
 * the project can bring a payment in.
 */
#include "features/projects/project_figures.h"

#include "core/finance/hourly_value.h"
#include "core/finance/invoice_money.h"
#include "core/finance/payment_attribution.h"

#include <QSet>

#include <algorithm>

using InvoiceMoney::addSaturating;
using InvoiceMoney::subtractSaturating;

std::vector<PaymentRecord> paymentsOwnProject(const QString& projectUuid,
                                              const std::vector<PaymentRecord>& payments) {
    std::vector<PaymentRecord> out;
    for (const PaymentRecord& p : payments) {
        if (PaymentAttribution::countsForOwnProject(p, projectUuid)) out.push_back(p);
    }
    return out;
}

std::vector<PaymentRecord> paymentsForDossier(const QString& projectUuid,
                                              const std::vector<PaymentRecord>& payments,
                                              const std::vector<Invoice>& invoices) {
    // Collected first, so that each payment is matched against a set of uuids and not against the
    // whole invoice list again.
    QSet<QString> ofProject;
    for (const Invoice& i : invoices) {
        if (i.projectUuid == projectUuid) ofProject.insert(i.uuid);
    }
    std::vector<PaymentRecord> out;
    for (const PaymentRecord& p : payments) {
        if (PaymentAttribution::countsForDossier(p, projectUuid, ofProject)) out.push_back(p);
    }
    return out;
}

qint64 ProjectFigures::progressPercent() const {
    return roundedPercent(doneCount, taskCount);
}

qint64 approvedExtrasOf(const QString& projectUuid, const std::vector<ScopeChange>& changes) {
    ProjectTally::Changes approved;
    for (const ScopeChange& c : changes) {
        if (c.projectUuid == projectUuid) approved.add(c);
    }
    return approved.extras;
}

qint64 budgetTargetOf(const Project& project, qint64 billableSeconds) {
    switch (project.budgetType) {
        case BudgetType::fixed:
            return project.budgetAmount;
        case BudgetType::hourly:
            return billableValue(billableSeconds, project.hourlyRate);
        case BudgetType::retainer:
            return project.monthlyFee;
    }
    // Reached when the stored type matches none of the cases; the target is then 0.
    return 0;
}

void ProjectTally::Tasks::add(const TaskItem& task) {
    ++all;
    if (task.status == TaskStatus::done) ++done;
}

void ProjectTally::Payments::add(const PaymentRecord& payment, bool inMonth) {
    total = addSaturating(total, payment.amount);
    if (inMonth) thisMonth = addSaturating(thisMonth, payment.amount);
}

void ProjectTally::Time::add(const TimeEntry& entry) {
    tracked = addSaturating(tracked, entry.durationSeconds);
    if (entry.billable) billable = addSaturating(billable, entry.durationSeconds);
}

// A change in any other status adds neither cost nor days, so callers can pass every change
// unfiltered.
void ProjectTally::Changes::add(const ScopeChange& change) {
    if (change.status != ScopeStatus::approved) return;
    extras = addSaturating(extras, change.extraCost);
    days = addSaturating(days, change.extraDays);
}

ProjectFigures ProjectTally::figuresOf(const Project& project) const {
    ProjectFigures f;
    f.taskCount = tasks.all;
    f.doneCount = tasks.done;
    f.received = payments.total;
    f.receivedThisMonth = payments.thisMonth;
    f.tracked = time.tracked;
    f.billable = time.billable;
    f.billableValue = billableValue(f.billable, project.hourlyRate);
    f.approvedExtras = changes.extras;
    f.approvedDays = changes.days;
    f.budgetTarget = budgetTargetOf(project, f.billable);
    // Fixed 1000 with 200 of approved extras gives a contract of 1200; hourly takes the billable
    // value as its base in place of the amount.
    const qint64 base =
        project.budgetType == BudgetType::hourly ? f.billableValue : project.budgetAmount;
    f.contractTotal = addSaturating(base, f.approvedExtras);
    // With a contract of 1200 and 1500 received, the difference of -300 shows as 0. The month's
    // figure below has a ceiling too: a fee of 500 and a refund of 100 would give 600 and is cut
    // to 500. That ceiling is itself held at 0 or more, because std::clamp needs its lower bound
    // not to exceed the upper one, even for a negative fee.
    f.remaining = std::max<qint64>(0, subtractSaturating(f.contractTotal, f.received));
    // A refund this month leaves the whole fee to come, never more.
    f.remainingThisMonth =
        std::clamp<qint64>(subtractSaturating(project.monthlyFee, f.receivedThisMonth), 0,
                           std::max<qint64>(0, project.monthlyFee));
    return f;
}

ProjectFigures projectFigures(const Project& project, const ProjectRecords& records,
                              const DateRange& month) {
    ProjectTally tally;
    const std::optional<QString> uuid = project.uuid;
    // Gathered lists skip the comparison, since their records were already chosen for this
    // project.
    const auto ours = [&records, &uuid](const std::optional<QString>& projectUuid) {
        return records.gathered || projectUuid == uuid;
    };
    for (const TaskItem& t : records.tasks) {
        if (ours(t.projectUuid)) tally.tasks.add(t);
    }
    const LocalDaySpan inMonth(month);
    // Payments do not go through ours(): their project is decided by PaymentAttribution. Gathered
    // payments must skip that test, or those that came in through an invoice would be dropped
    // again.
    for (const PaymentRecord& p : records.payments) {
        if (records.gathered || PaymentAttribution::countsForOwnProject(p, project.uuid))
            tally.payments.add(p, inMonth.contains(p.date));
    }
    for (const TimeEntry& e : records.entries) {
        if (ours(e.projectUuid)) tally.time.add(e);
    }
    for (const ScopeChange& c : records.changes) {
        if (ours(c.projectUuid)) tally.changes.add(c);
    }
    return tally.figuresOf(project);
}
