// The task export over 10,000 tasks and 50,000 time entries (selection,
// texts and CSV bytes), a Persian PDF of 500 tasks, and the task form's
// time card over the same entries.
#include "core/db/local_store.h"
#include "core/export/csv_kit.h"
#include "core/l10n/localization.h"
#include "core/pdf/pdf_kit.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "features/tasks/task_exporter.h"
#include "features/tasks/task_form_controller.h"
#include "run_benchmarks.h"
#include "smoke.h"
#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kTasks = bench::scaled(10'000);
const int kProjects = bench::scaled(300);
const int kEntries = bench::scaled(50'000);
const int kPdfTasks = bench::scaled(500);

// The kind goes into the first group as eight hex digits and the index into the last as twelve
// decimal ones, so uuid(3, 17) is 00000003-0000-4000-8000-000000000017. References between records
// are made by calling this again with the same kind and index, so the kind numbers must stay the
// same throughout.
QString uuid(int kind, int i) {
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(kind, 8, 16, QLatin1Char('0'))
        .arg(i, 12, 10, QLatin1Char('0'));
}

struct World {
    StoreFixture store;
    std::vector<TaskItem> tasks;

    World() {
        store.open();
        FakeLocalNotifications::install();
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 40; ++i) {
            Client c;
            c.uuid = uuid(2, i);
            c.name = u"مشتری شماره "_qs + QString::number(i);
            LocalStore::put(u"clients"_qs, c.uuid, c.toMap());
        }
        for (int i = 0; i < kProjects; ++i) {
            Project p;
            p.uuid = uuid(1, i);
            p.title = u"پروژه وب‌سایت "_qs + QString::number(i);
            // The 40 here must match the client loop above, or some projects would name a client
            // that was never stored.
            p.clientUuid = uuid(2, i % 40);
            LocalStore::put(u"projects"_qs, p.uuid, p.toMap());
        }
        // Eight repeats of the 26-character phrase give 208 characters, cut to 200.
        const QString note = (u"یادداشت بلند برای این تسک "_qs).repeated(8).left(200);
        for (int i = 0; i < kTasks; ++i) {
            TaskItem t;
            t.uuid = uuid(3, i);
            t.title = u"طراحی صفحه اصلی فروشگاه "_qs + QString::number(i);
            t.note = note;
            t.projectUuid = uuid(1, i % kProjects);
            // Status and priority both follow i % 4, so each status occurs with one priority only.
            t.status = TaskStatus(i % 4);
            t.priority = TaskPriority(i % 4);
            // Every fifth task has no due date. The rest fall 19 days back to 19 days ahead: i = 1
            // gives -19, i = 39 gives +19. Offset 0 would need i % 40 == 20, a multiple of five,
            // so no task is due at this very moment.
            if (i % 5) t.dueAt = now.addDays(i % 40 - 20);
            t.createdAt = now.addDays(-60);
            if (t.status == TaskStatus::done) t.doneAt = now.addDays(-(i % 3));
            t.estimateMinutes = (i % 7) * 30;
            for (int c = 0; c < 5; ++c)
                t.checklist.append({u"مرحله "_qs + QString::number(c), c == 0});
            // Kept in index order as well as stored, since the exporter is given a vector of tasks
            // and does not take them from here by uuid.
            tasks.push_back(t);
            LocalStore::put(u"tasks"_qs, t.uuid, t.toMap());
        }
        for (int i = 0; i < kEntries; ++i) {
            TimeEntry e;
            e.uuid = uuid(4, i);
            e.projectUuid = uuid(1, i % kProjects);
            e.taskUuid = uuid(3, i % kTasks);
            // Start times run back one second per entry, so no two are equal; lengths go from 60
            // to 959 seconds.
            e.startedAt = now.addSecs(-i);
            e.durationSeconds = 60 + i % 900;
            LocalStore::put(u"time_entries"_qs, e.uuid, e.toMap());
        }
        // The puts above went straight to LocalStore, so the repositories are reloaded once, after
        // the last of them.
        reloadAllRepos();
    }
};

World& world() {
    // Built on the first call, which must come after main() has set up the application and
    // language. Each benchmark calls it before its loop, keeping the filling out of the timing.
    static World w;
    return w;
}

void BM_ExportCsvOfTenThousand(benchmark::State& state) {
    const auto& tasks = world().tasks;
    for (auto _ : state) {
        // Made anew in each pass, so that its construction is timed along with the encoding.
        const TaskExporter exporter(tasks, DoneChoice::all, TaskFilter{});
        const QByteArray bytes = CsvKit::fileBytes(CsvKit::encode({exporter.csvSection()}));
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_ExportCsvOfTenThousand)->Unit(benchmark::kMillisecond);

void BM_ExportPdfOfFiveHundred(benchmark::State& state) {
    // Needs kPdfTasks to be no larger than kTasks, or the range would run past the end.
    const std::vector<TaskItem> tasks(world().tasks.begin(), world().tasks.begin() + kPdfTasks);
    const PdfKit kit = waitForTask(PdfKit::load(true));
    for (auto _ : state) {
        const TaskExporter exporter(tasks, DoneChoice::all, TaskFilter{});
        const QByteArray bytes = exporter.pdf(kit).toBytes();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_ExportPdfOfFiveHundred)->Unit(benchmark::kMillisecond);

// What the form's time card and entry list rebuild from.
void BM_FormTimeCardRebuild(benchmark::State& state) {
    world();
    TaskFormController form;
    form.open(uuid(3, 17), {}, {});
    int i = 0;
    for (auto _ : state) {
        // Each pass asks for another task, starting at index 1 and wrapping to 0 after the last.
        const TaskTimeSummary summary = taskTimeSummary(uuid(3, ++i % kTasks));
        benchmark::DoNotOptimize(summary.totalSeconds);
    }
}
BENCHMARK(BM_FormTimeCardRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The platform is read when QGuiApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    localizationProvider().init();
    localizationProvider().setLanguage(u"fa"_qs);
    Formats::setLanguage(u"fa"_qs);
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
