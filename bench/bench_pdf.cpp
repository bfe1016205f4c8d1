// A 2,000-row Persian table laid out and written to a finished PDF.
#include "core/pdf/pdf_kit.h"
#include "core/utils/digits.h"
#include "run_benchmarks.h"
#include "support/wait_for.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

// Times a Persian table from its rows to the bytes of a finished PDF. The rows are made once,
// before the loop, with numbers in Persian digits and an amount that grows with the row: row 2
// shows 250000. The kit is also loaded beforehand, so each round covers building the blocks,
// laying them out and writing the document.
QList<QStringList> persianRows(int count) {
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const QString n = Digits::toPersian(QString::number(i));
        rows.append(
            {n,
             QStringLiteral(
                 "طراحی صفحهٔ اصلی وب‌سایت برای مشتری شمارهٔ "
                 "%1")
                 .arg(n),
             QStringLiteral("۱۴۰۳/۰۷/۰۵"), QStringLiteral("۲ ساعت ۳۰ دقیقه"),
             Digits::toPersian(QString::number(i * 125000))});
    }
    return rows;
}

void BM_PersianTable2000(benchmark::State& state) {
    const PdfKit kit = waitForTask(PdfKit::load(true));
    const QList<QStringList> rows = persianRows(2000);
    // Five headings for the five cells of each row, in the same order; the column widths further
    // down count from 0 in that order too.
    const QStringList headers{QStringLiteral("ردیف"), QStringLiteral("شرح"),
                              QStringLiteral("تاریخ"), QStringLiteral("زمان"),
                              QStringLiteral("مبلغ")};
    // Kept outside the loop so that the counter can report the size of the last document.
    qsizetype bytes = 0;
    for (auto _ : state) {
        const PdfDocument doc = kit.document([&](const PdfPageContext&) {
            return QList<PdfBlock>{
                kit.header(QStringLiteral("گزارش کار"), {QStringLiteral("مهر ۱۴۰۳")}),
                kit.sectionTitle(QStringLiteral("کارها")),
                kit.table(QStringLiteral("کاری نیست"), headers, rows,
                          {{0, PdfColumnWidth::fixed(40)}, {1, PdfColumnWidth::flex(3)}}),
            };
        });
        const QByteArray pdf = doc.toBytes();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_kib"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_PersianTable2000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char **argv) {
    // Must be set before the application object is made, since Qt picks its platform plugin there;
    // no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
