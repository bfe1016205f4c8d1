#include "features/projects/project_figures.h"

#include "core/finance/hourly_value.h"
#include "core/finance/invoice_money.h"

#include <QSet>

using InvoiceMoney::addSaturating;
using InvoiceMoney::subtractSaturating;

std::vector<PaymentRecord> paymentsOwnProject(const QString& projectUuid,
                                              const std::vector<PaymentRecord>& payments) {
    std::vector<PaymentRecord> out;
    for (const PaymentRecord& p : payments) {
        if (p.projectUuid == projectUuid) out.push_back(p);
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
        if (p.projectUuid == projectUuid || (p.invoiceUuid && ofProject.contains(*p.invoiceUuid)))
            out.push_back(p);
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

ProjectFigures projectFigures(const Project& project, const ProjectRecords& records,
                              const DateRange& month) {
    ProjectFigures f;
    const std::optional<QString> uuid = project.uuid;
    for (const TaskItem& t : records.tasks) {
        if (t.projectUuid != uuid) continue;
        ++f.taskCount;
        if (t.status == TaskStatus::done) ++f.doneCount;
    }
    for (const PaymentRecord& p : records.payments) {
        if (p.projectUuid != uuid) continue;
        f.received = addSaturating(f.received, p.amount);
        if (DateRanges::inRange(p.date, month.start, month.end))
            f.receivedThisMonth = addSaturating(f.receivedThisMonth, p.amount);
    }
    for (const TimeEntry& e : records.entries) {
        if (e.projectUuid != project.uuid) continue;
        f.tracked = addSaturating(f.tracked, e.durationSeconds);
        if (e.billable) f.billable = addSaturating(f.billable, e.durationSeconds);
    }
    f.billableValue = billableValue(f.billable, project.hourlyRate);
    f.approvedExtras = approvedExtrasOf(project.uuid, records.changes);
    const qint64 base =
        project.budgetType == BudgetType::hourly ? f.billableValue : project.budgetAmount;
    f.contractTotal = addSaturating(base, f.approvedExtras);
    f.remaining = std::max<qint64>(0, subtractSaturating(f.contractTotal, f.received));
    f.remainingThisMonth =
        std::max<qint64>(0, subtractSaturating(project.monthlyFee, f.receivedThisMonth));
    return f;
}
