// What the project form and the template sheet compute over a large store:
// the client picker's options, the close check and the sorted templates.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/project_templates.h"
#include "core/repos/repos.h"
#include "core_main.h"
#include "features/projects/project_form_controller.h"
#include "features/projects/project_templates_model.h"
#include "smoke.h"
#include "support/store_fixture.h"
#include "support/test_uuid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills one store on first use and times three read-only computations over it. Each benchmark
// calls world() before its timed loop, so building the data stays out of the figures, and they all
// share that one World for the rest of the process. The counts below set its size, and records are
// linked and varied by arithmetic on their index, so every run measures the same data.
const int kClients = bench::scaled(5'000);
const int kTasks = bench::scaled(10'000);
const int kInvoices = bench::scaled(5'000);
const int kTemplates = bench::scaled(1'000);
const int kProjects = bench::scaled(500);

// Wraps the index, so tasks and invoices can pass their own running number and still name an
// existing project. With 500 projects, tasks 7, 507 and 1007 all belong to project 7, which gets
// 20 of 10,000 tasks.
QString projectUuid(int i) {
    return uuidOf(1'000'000 + i % kProjects);
}

// Written straight to the store and read back once: saving through the
// repositories one by one would cost more than what is measured.
struct World {
    StoreFixture store;
    World() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("fa"));
        store.open();
        for (int i = 0; i < kProjects; ++i) {
            Project p;
            p.uuid = projectUuid(i);
            p.title = QStringLiteral("پروژه %1").arg(i);
            LocalStore::put(QStringLiteral("projects"), p.uuid, p.toMap());
        }
        for (int i = 0; i < kClients; ++i) {
            Client c;
            // Each kind of record starts its uuids a million apart, so the ranges stay disjoint
            // while every count is below a million.
            c.uuid = uuidOf(2'000'000 + i);
            c.name = QStringLiteral("مشتری %1").arg(i);
            // Clients 0, 3, 6 and so on have no company, so the picker meets both forms.
            c.company = i % 3 ? QStringLiteral("استودیو %1").arg(i) : QString();
            LocalStore::put(QStringLiteral("clients"), c.uuid, c.toMap());
        }
        for (int i = 0; i < kTasks; ++i) {
            TaskItem t;
            t.uuid = uuidOf(3'000'000 + i);
            t.title = QStringLiteral("کار %1").arg(i);
            t.projectUuid = projectUuid(i);
            // When the project count is a multiple of 4, a project's tasks all share one status:
            // 7, 507 and 1007 all give 3.
            t.status = static_cast<TaskStatus>(i % 4);
            t.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
            LocalStore::put(QStringLiteral("tasks"), t.uuid, t.toMap());
        }
        for (int i = 0; i < kInvoices; ++i) {
            Invoice v;
            v.uuid = uuidOf(4'000'000 + i);
            v.number = QString::number(i);
            v.projectUuid = projectUuid(i);
            v.issueDate = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
            v.status = static_cast<InvoiceStatus>(i % 6);
            LocalStore::put(QStringLiteral("invoices"), v.uuid, v.toMap());
        }
        for (int i = 0; i < kTemplates; ++i) {
            ProjectTemplate t;
            t.uuid = uuidOf(5'000'000 + i);
            // Scatters the names so that sorting has work to do: with 1,000 templates they run 0,
            // 919, 838, 757. 7919 is prime, so the numbers stay distinct unless the count is a
            // multiple of it.
            t.name = QStringLiteral("الگو %1").arg((i * 7919) % kTemplates);
            t.budgetType = static_cast<BudgetType>(i % 3);
            t.budgetAmount = 1'000'000 + i;
            t.hourlyRate = 250'000 + i;
            t.monthlyFee = 9'000'000 + i;
            t.revisionsIncluded = i % 5;
            t.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
            LocalStore::put(QStringLiteral("project_templates"), t.uuid, t.toMap());
        }
        // Must follow the last put, since the repositories did not see these direct writes.
        reloadAllRepos();
    }
};

World& world() {
    static World w;
    return w;
}

void BM_ClientPickerOptions(benchmark::State& state) {
    world();
    ProjectFormController form;
    for (auto _ : state) benchmark::DoNotOptimize(form.clientOptions());
}

void BM_CloseCheck(benchmark::State& state) {
    world();
    ProjectFormController form;
    // Any index below kProjects names a stored project with its share of tasks and invoices.
    form.setProjectUuid(projectUuid(7));
    form.setStatus(QStringLiteral("done"));
    for (auto _ : state) benchmark::DoNotOptimize(form.closeItems());
}

void BM_SortedTemplatesWithSummaries(benchmark::State& state) {
    world();
    const auto& items = projectTemplatesRepoProvider().items();
    for (auto _ : state) benchmark::DoNotOptimize(ProjectTemplatesModel::entriesFor(items));
}

}  // namespace

BENCHMARK(BM_ClientPickerOptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedTemplatesWithSummaries)->Unit(benchmark::kMillisecond);

KORVALT_CORE_BENCHMARK_MAIN()
