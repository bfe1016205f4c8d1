// The work report's exports over a large account (see large_account.h): the
// CSV of about 3,000 tasks, 20,000 entries and 2,000 payments, and a Persian
// PDF of about forty pages.
#include "core/l10n/localization.h"
#include "features/reports/report_calculator.h"
#include "features/reports/work_report_exporter.h"
#include "large_account.h"
#include "run_benchmarks.h"
#include "support/wait_for.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using bench::account;
using bench::kNow;

// Returns a content of its own to each caller, which may then trim it without touching the shared
// account.
WorkReportContent yearOfAll() {
    const bench::Account& a = account();
    WorkReportContent content;
    // Computed against the fixed kNow instead of the clock, so the year chosen does not depend on
    // the day of the run.
    content.data = ReportCalculator::compute(
        {a.projects, a.clients, a.tasks, a.entries, a.payments, a.invoices, a.expenses},
        ReportPeriod::thisYear, std::nullopt, std::nullopt, std::nullopt, std::nullopt, kNow);
    content.projects = a.projects;
    content.tasks = a.tasks;
    content.invoices = a.invoices;
    return content;
}

void BM_WorkReportCsv(benchmark::State& state) {
    WorkReportContent content = yearOfAll();
    // Upper limits, applied before the timed loop. The counters below read the sizes after
    // trimming, so they show what was really exported.
    content.data.doneTasks.keepFirst(3'000);
    content.data.timeEntries.keepFirst(20'000);
    content.data.payments.keepFirst(2'000);
    // Holds the size from the last pass, for the counter after the loop.
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = CsvKit::fileBytes(CsvKit::encode(WorkReportExporter::csvSections(content, true)))
                    .size();
    state.counters["tasks"] = double(content.data.doneTasks.size());
    state.counters["entries"] = double(content.data.timeEntries.size());
    state.counters["payments"] = double(content.data.payments.size());
    state.counters["kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_WorkReportCsv)->Unit(benchmark::kMillisecond);

// About forty pages under fa: 300 done tasks and 1,100 entries.
void BM_WorkReportPdfFa(benchmark::State& state) {
    WorkReportContent content = yearOfAll();
    content.data.doneTasks.keepFirst(300);
    content.data.timeEntries.keepFirst(1'100);
    content.data.payments.keepFirst(100);
    content.data.attachmentTasks.clear();
    const PdfKit kit = waitForTask(PdfKit::load(true));
    QByteArray pdf;
    for (auto _ : state) {
        // Blocks are built inside the loop, so the timing covers them as well as the document. The
        // lambda keeps its own copy and returns the same list whatever page context it gets.
        const QList<PdfBlock> blocks = WorkReportExporter::pdfBlocks(kit, content, true);
        pdf = kit.document([blocks](const PdfPageContext&) { return blocks; }).toBytes();
    }
    state.counters["kB"] = double(pdf.size()) / 1024.0;
    // Counts page objects in the raw bytes. The character after "/Page" is part of each pattern so
    // that the page tree's "/Type /Pages" is not counted; a page dictionary written with other
    // spacing, or inside a compressed stream, would be missed.
    state.counters["pages"] =
        double(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/"));
}
BENCHMARK(BM_WorkReportPdfFa)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Set before anything in the process asks for local time, so that day boundaries do not follow
    // the machine's own zone.
    qputenv("TZ", "Asia/Tehran");
    QGuiApplication app(argc, argv);
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("fa"));
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
