/*
 * Builds one linked, made-up account in memory on first use and hands out the same constant object
 * from then on. The lists are filled in order of dependence: clients, projects, tasks, time
 * entries and invoices, then payments, because later records take their links from lists already
 * filled, by index modulo the list's size. Dates come from one generator with a fixed seed, so an
 * added, dropped or moved draw changes the dates drawn after it.
 */
#pragma once

// A large account for the reports', dashboard's and work report's
// benchmarks: 10,000 tasks, 50,000 time entries, 10,000 payments and
// expenses, 5,000 invoices and 2,000 milestones over 400 days before 2024-10-05.
#include "core/models/models.h"
#include "smoke.h"
#include "support/test_uuid.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTime>

#include <vector>

namespace bench {

// A fixed moment instead of the clock, so that the same dates come out on each run.
inline const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));

struct Account {
    std::vector<Project> projects;
    std::vector<Client> clients;
    std::vector<TaskItem> tasks;
    std::vector<TimeEntry> entries;
    std::vector<PaymentRecord> payments;
    std::vector<Invoice> invoices;
    std::vector<Expense> expenses;
    std::vector<Milestone> milestones;
};

// The range is 34,560,000 seconds, its end excluded, so the oldest date is one second short of 400
// days back. The cast comes before the minus, as negating the unsigned number would wrap to a
// large positive one.
inline QDateTime someDay(QRandomGenerator& random) {
    return kNow.addSecs(-qint64(random.bounded(400u * 86'400u)));
}

inline const Account& account() {
    static const Account a = [] {
        QRandomGenerator random(7);
        Account a;
        // This list must not come out empty, as its size is a divisor below; the same goes for
        // projects, tasks and invoices.
        for (int n = 0; n < scaled(50); ++n) {
            Client c;
            c.uuid = uuidOf(1'000'000 + n);
            c.name = QStringLiteral("Client %1").arg(n);
            a.clients.push_back(c);
        }
        for (int n = 0; n < scaled(200); ++n) {
            Project p;
            p.uuid = uuidOf(2'000'000 + n);
            p.title = QStringLiteral("Project %1").arg(n);
            p.clientUuid = a.clients[std::size_t(n) % a.clients.size()].uuid;
            p.dueDate = someDay(random).addDays(60);
            a.projects.push_back(p);
        }
        const auto projectOf = [&](int n) {
            return a.projects[std::size_t(n) % a.projects.size()].uuid;
        };
        for (int n = 0; n < scaled(10'000); ++n) {
            TaskItem t;
            t.uuid = uuidOf(3'000'000 + n);
            t.title = QStringLiteral("Task %1").arg(n);
            t.projectUuid = projectOf(n);
            t.status = n % 3 == 0 ? TaskStatus::done : TaskStatus::todo;
            t.createdAt = someDay(random);
            if (t.status == TaskStatus::done) t.doneAt = someDay(random);
            t.dueAt = someDay(random).addDays(30);
            a.tasks.push_back(t);
        }
        // At full size entry 10,203 gets task 203 and project 3, which is that task's own project,
        // because 200 divides 10,000.
        for (int n = 0; n < scaled(50'000); ++n)
            a.entries.push_back({uuidOf(4'000'000 + n), projectOf(n),
                                 a.tasks[std::size_t(n) % a.tasks.size()].uuid, someDay(random),
                                 1800, QString(), true});
        for (int n = 0; n < scaled(5'000); ++n) {
            Invoice i;
            i.uuid = uuidOf(5'000'000 + n);
            i.number = QString::number(n);
            i.projectUuid = projectOf(n);
            i.clientUuid = a.clients[std::size_t(n) % a.clients.size()].uuid;
            i.issueDate = someDay(random);
            i.dueDate = i.issueDate.addDays(30);
            i.items = {{QStringLiteral("work"), 1, 1'000'000}};
            i.status = InvoiceStatus(n % 6);
            a.invoices.push_back(i);
        }
        for (int n = 0; n < scaled(10'000); ++n) {
            PaymentRecord p;
            p.uuid = uuidOf(6'000'000 + n);
            p.amount = 250'000;
            p.date = someDay(random);
            p.invoiceUuid = a.invoices[std::size_t(n) % a.invoices.size()].uuid;
            // At full size invoice 7 has payments 7 and 5,007, which both name a project; those of
            // invoice 8 are linked by the invoice alone.
            if (n % 2) p.projectUuid = projectOf(n);
            a.payments.push_back(p);
            a.expenses.push_back({uuidOf(7'000'000 + n), 90'000, someDay(random),
                                  ExpenseCategory::office, projectOf(n), QString()});
        }
        for (int n = 0; n < scaled(2'000); ++n)
            a.milestones.push_back({uuidOf(8'000'000 + n), projectOf(n), QStringLiteral("M"), 0,
                                    someDay(random).addDays(60), MilestoneStatus::pending, 0});
        return a;
    }();
    return a;
}

}  // namespace bench
