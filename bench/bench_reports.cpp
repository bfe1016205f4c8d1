// The reports' and the dashboard's computations over a large account: 10,000
// tasks, 50,000 time entries, 10,000 payments and expenses, 5,000 invoices
// and 2,000 milestones, over a Jalali year and for one client.
#include "core/l10n/localization.h"
#include "features/dashboard/dashboard_calculator.h"
#include "features/reports/report_calculator.h"
#include "features/reports/reports_presenter.h"
#include "features/reports/work_report_exporter.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));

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

QDateTime someDay(QRandomGenerator& random) {
    return kNow.addSecs(-qint64(random.bounded(400u * 86'400u)));
}

const Account& account() {
    static const Account a = [] {
        QRandomGenerator random(7);
        Account a;
        for (int n = 0; n < 50; ++n) {
            Client c;
            c.uuid = uuidOf(1'000'000 + n);
            c.name = QStringLiteral("Client %1").arg(n);
            a.clients.push_back(c);
        }
        for (int n = 0; n < 200; ++n) {
            Project p;
            p.uuid = uuidOf(2'000'000 + n);
            p.title = QStringLiteral("Project %1").arg(n);
            p.clientUuid = a.clients[std::size_t(n % 50)].uuid;
            p.dueDate = someDay(random).addDays(60);
            a.projects.push_back(p);
        }
        const auto projectOf = [&](int n) { return a.projects[std::size_t(n % 200)].uuid; };
        for (int n = 0; n < 10'000; ++n) {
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
        for (int n = 0; n < 50'000; ++n)
            a.entries.push_back({uuidOf(4'000'000 + n), projectOf(n),
                                 a.tasks[std::size_t(n % 10'000)].uuid, someDay(random), 1800,
                                 QString(), true});
        for (int n = 0; n < 5'000; ++n) {
            Invoice i;
            i.uuid = uuidOf(5'000'000 + n);
            i.number = QString::number(n);
            i.projectUuid = projectOf(n);
            i.clientUuid = a.clients[std::size_t(n % 50)].uuid;
            i.issueDate = someDay(random);
            i.dueDate = i.issueDate.addDays(30);
            i.items = {{QStringLiteral("work"), 1, 1'000'000}};
            i.status = InvoiceStatus(n % 6);
            a.invoices.push_back(i);
        }
        for (int n = 0; n < 10'000; ++n) {
            PaymentRecord p;
            p.uuid = uuidOf(6'000'000 + n);
            p.amount = 250'000;
            p.date = someDay(random);
            p.invoiceUuid = a.invoices[std::size_t(n % 5'000)].uuid;
            if (n % 2) p.projectUuid = projectOf(n);
            a.payments.push_back(p);
            a.expenses.push_back({uuidOf(7'000'000 + n), 90'000, someDay(random),
                                  ExpenseCategory::office, projectOf(n), QString()});
        }
        for (int n = 0; n < 2'000; ++n)
            a.milestones.push_back({uuidOf(8'000'000 + n), projectOf(n), QStringLiteral("M"), 0,
                                    someDay(random).addDays(60), MilestoneStatus::pending, 0});
        return a;
    }();
    return a;
}

ReportData yearOfOneClient() {
    const Account& a = account();
    return ReportCalculator::compute(
        {a.projects, a.clients, a.tasks, a.entries, a.payments, a.invoices, a.expenses},
        ReportPeriod::thisYear, std::nullopt, std::nullopt, a.clients[3].uuid, std::nullopt, kNow);
}

void BM_ReportYearOneClient(benchmark::State& state) {
    account();
    for (auto _ : state) benchmark::DoNotOptimize(yearOfOneClient());
}
BENCHMARK(BM_ReportYearOneClient)->Unit(benchmark::kMillisecond);

void BM_ReportYearAll(benchmark::State& state) {
    const Account& a = account();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportCalculator::compute(
            {a.projects, a.clients, a.tasks, a.entries, a.payments, a.invoices, a.expenses},
            ReportPeriod::thisYear, std::nullopt, std::nullopt, std::nullopt, std::nullopt, kNow));
}
BENCHMARK(BM_ReportYearAll)->Unit(benchmark::kMillisecond);

void BM_Dashboard(benchmark::State& state) {
    const Account& a = account();
    for (auto _ : state)
        benchmark::DoNotOptimize(DashboardCalculator::compute(
            {a.projects, a.tasks, a.invoices, a.payments, a.entries, a.milestones},
            QStringLiteral("Sara"), kNow));
}
BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond);

// A saved entry: the rows of the report made again and matched by key.
void BM_ReportRowsKeyedUpdate(benchmark::State& state) {
    const Account& a = account();
    const ReportData data = yearOfOneClient();
    ReportRowsModel model;
    const auto rowsOf = [&] {
        return ReportRowsModel::sections(
            ReportRowsModel::taskRows(data.doneTasks, a.projects),
            ReportRowsModel::entryRows(data.timeEntries, a.projects),
            ReportRowsModel::paymentRows(data.payments, a.projects, a.invoices));
    };
    model.reset(rowsOf());
    for (auto _ : state) model.update(rowsOf());
    state.counters["rows"] = model.count();
}
BENCHMARK(BM_ReportRowsKeyedUpdate)->Unit(benchmark::kMillisecond);

void BM_WorkReportCsv(benchmark::State& state) {
    const Account& a = account();
    WorkReportContent content;
    content.data = ReportCalculator::compute(
        {a.projects, a.clients, a.tasks, a.entries, a.payments, a.invoices, a.expenses},
        ReportPeriod::thisYear, std::nullopt, std::nullopt, std::nullopt, std::nullopt, kNow);
    // About 3,000 tasks, 20,000 entries and 2,000 payments.
    content.data.doneTasks.keepFirst(3'000);
    content.data.timeEntries.keepFirst(20'000);
    content.data.payments.keepFirst(2'000);
    content.projects = a.projects;
    content.tasks = a.tasks;
    content.invoices = a.invoices;
    for (auto _ : state)
        benchmark::DoNotOptimize(CsvKit::encode(WorkReportExporter::csvSections(content, true)));
}
BENCHMARK(BM_WorkReportCsv)->Unit(benchmark::kMillisecond);

// About forty pages under fa: 300 done tasks and 1,100 entries.
void BM_WorkReportPdfFa(benchmark::State& state) {
    const Account& a = account();
    WorkReportContent content;
    content.data = ReportCalculator::compute(
        {a.projects, a.clients, a.tasks, a.entries, a.payments, a.invoices, a.expenses},
        ReportPeriod::thisYear, std::nullopt, std::nullopt, std::nullopt, std::nullopt, kNow);
    content.data.doneTasks.keepFirst(300);
    content.data.timeEntries.keepFirst(1'100);
    content.data.payments.keepFirst(100);
    content.data.attachmentTasks.clear();
    content.projects = a.projects;
    content.tasks = a.tasks;
    content.invoices = a.invoices;
    const PdfKit kit = waitForTask(PdfKit::load(true));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QList<PdfBlock> blocks = WorkReportExporter::pdfBlocks(kit, content, true);
        bytes = kit.document([blocks](const PdfPageContext&) { return blocks; }).toBytes().size();
    }
    state.counters["kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_WorkReportPdfFa)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("TZ", "Asia/Tehran");
    QGuiApplication app(argc, argv);
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("fa"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
