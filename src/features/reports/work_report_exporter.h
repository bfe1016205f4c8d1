#pragma once

#include "core/export/csv_kit.h"
#include "core/pdf/pdf_kit.h"
#include "features/reports/report_calculator.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ReportsPresenter;

struct WorkReportSwitches {
    bool taskTime = true;
    bool totalTime = true;
    bool income = true;
};

// A report as it stood when its export was chosen, with the lists the
// export names things from (read once, not watched).
struct WorkReportContent {
    ReportData data;
    WorkReportSwitches switches;
    QString rangeLine;
    QString filterLine;
    std::vector<Project> projects;
    std::vector<TaskItem> tasks;
    std::vector<Invoice> invoices;
};

struct WorkReportTable {
    QStringList headers;
    QList<QStringList> rows;
    QMap<int, PdfColumnWidth> widths;
};

struct WorkReportTables {
    QList<PdfPair> summary;
    WorkReportTable doneTasks;
    WorkReportTable workLog;
    WorkReportTable attachments;
    WorkReportTable income;
};

struct WorkReportTaskDetail {
    QString title;
    QString note;
    QString checklist;
};

// The period's work report as a PDF to share or a CSV to save. Everything
// but the two exports is pure, for tests.
class WorkReportExporter {
  public:
    [[nodiscard]] static WorkReportContent contentOf(const ReportsPresenter& presenter);
    [[nodiscard]] static WorkReportTables tables(const WorkReportContent& content, bool fa);
    [[nodiscard]] static std::vector<WorkReportTaskDetail> taskDetails(
        const WorkReportContent& content);
    [[nodiscard]] static QList<CsvSection> csvSections(const WorkReportContent& content, bool fa);
    [[nodiscard]] static QList<PdfBlock> pdfBlocks(const PdfKit& kit,
                                                   const WorkReportContent& content, bool fa);
    // "گزارش-کارها" under fa, else "work-report", with the extension.
    [[nodiscard]] static QString fileName(bool fa, const QString& extension);

    // Never throws: a failure is a debug line and the "reports.pdf_failed"
    // snack on the toolkit's bar.
    static QCoro::Task<void> exportPdf(WorkReportContent content, bool fa);
    // Never throws: true when saved, false when it failed (a debug line),
    // none when the panel was cancelled.
    static QCoro::Task<std::optional<bool>> exportCsv(WorkReportContent content, bool fa);
};
