#include "features/projects/project_figures.h"

#include "core/finance/hourly_value.h"
#include "core/finance/invoice_money.h"
#include "core/finance/payment_attribution.h"

#include <QSet>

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
    qint64 sum = 0;
    for (const ScopeChange& c : changes) {
        if (c.projectUuid == projectUuid && c.status == ScopeStatus::approved)
            sum = addSaturating(sum, c.extraCost);
    }
    return sum;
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
    return 0;
}

ProjectFigures projectFigures(const Project& project, const ProjectRecords& records,
                              const DateRange& month) {
    ProjectFigures f;
    const std::optional<QString> uuid = project.uuid;
    const auto ours = [&records, &uuid](const std::optional<QString>& projectUuid) {
        return records.gathered || projectUuid == uuid;
    };
    for (const TaskItem& t : records.tasks) {
        if (!ours(t.projectUuid)) continue;
        ++f.taskCount;
        if (t.status == TaskStatus::done) ++f.doneCount;
    }
    for (const PaymentRecord& p : records.payments) {
        if (!records.gathered && !PaymentAttribution::countsForOwnProject(p, project.uuid))
            continue;
        f.received = addSaturating(f.received, p.amount);
        if (DateRanges::inRange(p.date, month.start, month.end))
            f.receivedThisMonth = addSaturating(f.receivedThisMonth, p.amount);
    }
    for (const TimeEntry& e : records.entries) {
        if (!ours(e.projectUuid)) continue;
        f.tracked = addSaturating(f.tracked, e.durationSeconds);
        if (e.billable) f.billable = addSaturating(f.billable, e.durationSeconds);
    }
    f.billableValue = billableValue(f.billable, project.hourlyRate);
    for (const ScopeChange& c : records.changes) {
        if (!ours(c.projectUuid) || c.status != ScopeStatus::approved) continue;
        f.approvedExtras = addSaturating(f.approvedExtras, c.extraCost);
        f.approvedDays = addSaturating(f.approvedDays, c.extraDays);
    }
    f.budgetTarget = budgetTargetOf(project, f.billable);
    const qint64 base =
        project.budgetType == BudgetType::hourly ? f.billableValue : project.budgetAmount;
    f.contractTotal = addSaturating(base, f.approvedExtras);
    f.remaining = std::max<qint64>(0, subtractSaturating(f.contractTotal, f.received));
    f.remainingThisMonth =
        std::max<qint64>(0, subtractSaturating(project.monthlyFee, f.receivedThisMonth));
    return f;
}
