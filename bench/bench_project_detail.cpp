// The project page's rebuilds over a large store (10,000 tasks, 50,000 time
// entries, 10,000 payments, 2,000 scope changes, 5,000 milestones, spread
// over 50 projects), and the dossier of a big project: its texts and PDF.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "features/projects/milestones_model.h"
#include "features/projects/project_detail_presenter.h"
#include "features/projects/project_dossier.h"
#include "features/projects/project_tabs.h"
#include "features/projects/scope_changes_model.h"
#include "run_benchmarks.h"
#include "smoke.h"
#include "support/store_fixture.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Times the rebuild of each project page model against a large store, then the texts and the PDF
// of one big project's dossier. World writes the records once, on first use, and links them
// through uuids computed from their index, so a child finds its project without a lookup. The
// rebuild benchmarks share that world and look at one project in it. The dossier benchmarks build
// their data in memory and call world() first as well, which also sets the language.
const int kProjects = bench::scaled(50);
// A fixed start, not the current time, so the records get the same dates in every run.
const QDateTime kStart(QDate(2026, 1, 1), QTime(9, 0));

// Wraps around the number of projects: with 50 of them, indexes 7 and 57 both give the uuid made
// from 1,000,007. Projects and their children must both go through here, or the links would not
// match.
QString projectUuid(int i) {
    return uuidOf(1'000'000 + i % kProjects);
}

// Written straight to the store and read back once.
struct World {
    StoreFixture store;
    World() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("fa"));
        store.open();
        // Writes past the repositories, which therefore know nothing of these records until the
        // reload at the end of the constructor.
        const auto put = [](const char *collection, const QString& uuid, const Json& map) {
            LocalStore::put(QString::fromLatin1(collection), uuid, map);
        };
        for (int i = 0; i < kProjects; ++i) {
            Project p;
            p.uuid = projectUuid(i);
            p.title = QStringLiteral("پروژه %1").arg(i);
            // The cast runs through the values 0 to 2. The amount, the hourly rate and the monthly
            // fee are all filled in whichever type comes out.
            p.budgetType = BudgetType(i % 3);
            p.budgetAmount = 90'000'000;
            p.hourlyRate = 300'000;
            p.monthlyFee = 5'000'000;
            p.scope = QStringLiteral("طراحی و پیاده‌سازی");
            p.revisionsIncluded = 2;
            put("projects", p.uuid, p.toMap());
        }
        for (int i = 0; i < 10'000; ++i) {
            TaskItem t;
            // Each kind of record numbers its uuids from its own base, a million apart here, so
            // tasks end at 2,009,999 and cannot meet the time entries from 3,000,000 on.
            t.uuid = uuidOf(2'000'000 + i);
            t.title = QStringLiteral("کار %1").arg(i);
            t.projectUuid = projectUuid(i);
            t.status = TaskStatus(i % 4);
            t.createdAt = kStart.addSecs(i);
            if (i % 5 == 0)
                t.attachments = {
                    TaskAttachment{uuidOf(9'000'000 + i), "a.pdf", "application/pdf", 1000 + i},
                    TaskAttachment{uuidOf(9'500'000 + i), "b.png", "image/png", 50'000}};
            put("tasks", t.uuid, t.toMap());
        }
        for (int i = 0; i < 50'000; ++i) {
            TimeEntry e;
            e.uuid = uuidOf(3'000'000 + i);
            e.projectUuid = projectUuid(i);
            // Entry 12,345 belongs to task 2,345, and with 50 projects both fall to project 45.
            // That agreement holds because 10,000 is a multiple of the project count.
            e.taskUuid = uuidOf(2'000'000 + (i % 10'000));
            e.startedAt = kStart.addSecs(60 * i);
            // Between 600 and 4,199 seconds, so from ten minutes to just under seventy.
            e.durationSeconds = 600 + i % 3600;
            e.billable = i % 7 != 0;
            put("time_entries", e.uuid, e.toMap());
        }
        for (int i = 0; i < 10'000; ++i) {
            PaymentRecord r;
            r.uuid = uuidOf(4'000'000 + i);
            r.amount = 100'000 + i;
            r.date = kStart.addDays(i % 400);
            r.projectUuid = projectUuid(i);
            put("payment_records", r.uuid, r.toMap());
        }
        for (int i = 0; i < 2'000; ++i) {
            ScopeChange c;
            c.uuid = uuidOf(5'000'000 + i);
            c.projectUuid = projectUuid(i);
            c.title = QStringLiteral("تغییر %1").arg(i);
            c.extraCost = 1'000'000;
            c.extraDays = i % 4;
            c.status = ScopeStatus(i % 3);
            c.createdAt = kStart.addSecs(i);
            put("scope_changes", c.uuid, c.toMap());
        }
        for (int i = 0; i < 5'000; ++i) {
            Milestone m;
            m.uuid = uuidOf(6'000'000 + i);
            m.projectUuid = projectUuid(i);
            m.title = QStringLiteral("مرحله %1").arg(i);
            m.amount = 1'000'000;
            // Numbers the milestones within their project: with 50 projects, milestone 57 is
            // project 7's second and gets 1, and each project ends up with 0 to 99.
            m.sort = i / kProjects;
            m.status = MilestoneStatus(i % 5);
            put("milestones", m.uuid, m.toMap());
        }
        // Has to come after the last put, as the models are to see the complete store.
        reloadAllRepos();
    }
};

// The first caller pays for the filling, so benchmarks call this before their timed loop.
World& world() {
    static World w;
    return w;
}

// Works for a model with setProjectUuid and rebuild. The project is set once, outside the loop, so
// only the direct rebuild calls are timed. At full scale the chosen project has 200 tasks, 1,000
// time entries, 200 payments, 40 scope changes and 100 milestones.
template <class Model>
void rebuildLoop(benchmark::State& state) {
    world();
    Model model;
    model.setProjectUuid(projectUuid(7));
    for (auto _ : state) model.rebuild();
}

void BM_OverviewFigures(benchmark::State& state) {
    rebuildLoop<ProjectDetailPresenter>(state);
}
void BM_MilestonesTab(benchmark::State& state) {
    rebuildLoop<MilestonesModel>(state);
}
void BM_ScopeSection(benchmark::State& state) {
    rebuildLoop<ScopeChangesModel>(state);
}
void BM_TasksTab(benchmark::State& state) {
    rebuildLoop<ProjectTasksModel>(state);
}
void BM_FilesSection(benchmark::State& state) {
    rebuildLoop<ProjectFilesModel>(state);
}
void BM_MoneyTab(benchmark::State& state) {
    rebuildLoop<ProjectPaymentsModel>(state);
}
void BM_TimeTab(benchmark::State& state) {
    rebuildLoop<ProjectTimeModel>(state);
}

// 500 tasks, 1,000 files, 2,000 entries and 300 payments of one project (times the scale).
DossierData bigDossier() {
    DossierData d;
    d.project.uuid = uuidOf(1);
    d.project.title = QStringLiteral("پروژهٔ بزرگ");
    d.project.budgetType = BudgetType::hourly;
    d.project.hourlyRate = 300'000;
    d.now = kStart;
    // Thirty days from the start. At scale 1 the time entries, ten minutes apart, all begin within
    // the first 14 days of it, while the payments, one a day, run on well past its end.
    d.month = {kStart, kStart.addDays(30)};
    for (int i = 0; i < 500 * bench::scale(); ++i) {
        TaskItem t;
        t.uuid = uuidOf(10'000 + i);
        t.title = QStringLiteral("کار شمارهٔ %1").arg(i);
        t.status = TaskStatus(i % 4);
        t.createdAt = kStart.addSecs(i);
        // Two files for each task, which is where the 1,000 files come from.
        t.attachments = {TaskAttachment{uuidOf(20'000 + i), "طرح.pdf", "application/pdf", 123'456},
                         TaskAttachment{uuidOf(30'000 + i), "logo.png", "image/png", 2'000'000}};
        d.tasks.push_back(t);
    }
    for (int i = 0; i < 2'000 * bench::scale(); ++i) {
        TimeEntry e;
        e.uuid = uuidOf(40'000 + i);
        // Wraps over the tasks made above, so each gets four entries: at scale 1, entry 700 goes
        // to task 200. The bound must stay equal to that of the task loop, or entries would name
        // tasks that are not in the dossier.
        e.taskUuid = uuidOf(10'000 + i % (500 * bench::scale()));
        e.startedAt = kStart.addSecs(600 * i);
        e.durationSeconds = 1800;
        // Every third entry, from the first on, has no note, so both cases are in the data.
        e.note = i % 3 ? QStringLiteral("جلسه با کارفرما") : QString();
        e.billable = i % 4 != 0;
        d.entries.push_back(e);
    }
    for (int i = 0; i < 300 * bench::scale(); ++i) {
        PaymentRecord r;
        r.uuid = uuidOf(50'000 + i);
        r.amount = 1'000'000;
        r.date = kStart.addDays(i);
        r.note = QStringLiteral("پیش‌پرداخت");
        d.payments.push_back(r);
    }
    return d;
}

void BM_DossierTexts(benchmark::State& state) {
    // Called for the language it sets, which must be in place before the texts are made.
    world();
    const DossierData d = bigDossier();
    for (auto _ : state) benchmark::DoNotOptimize(DossierBuilder::build(d, true));
}

void BM_DossierPdf(benchmark::State& state) {
    world();
    // The texts are built once, ahead of the loop, so this figure leaves out what BM_DossierTexts
    // measures and covers the blocks, the layout and the writing.
    const DossierTexts texts = DossierBuilder::build(bigDossier(), true);
    const PdfKit kit = waitForTask(PdfKit::load(true));
    for (auto _ : state) {
        // The callback holds the kit and the texts by reference; both are locals that outlive each
        // document.
        const PdfDocument document = kit.document(
            [&kit, &texts](const PdfPageContext&) { return DossierBuilder::blocks(kit, texts); });
        benchmark::DoNotOptimize(document.toBytes());
    }
}

}  // namespace

BENCHMARK(BM_OverviewFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MilestonesTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopeSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TasksTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoneyTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DossierTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DossierPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    // Local time as the app reads it: the system zone named once at start.
    LocalZone::pin();
    QGuiApplication app(argc, argv);
    // Takes the library's own flags out of the arguments, so it has to run before the benchmarks
    // start.
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
