#pragma once

#include "core/export/csv_kit.h"
#include "core/export/export_format.h"
#include "core/models/models.h"
#include "core/pdf/pdf_kit.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <vector>

// What a ledger export is made from: the figures of the tab's build that
// showed the button, and the label and time taken when the export started.
struct LedgerExportInput {
    qint64 committed = 0;
    qint64 earned = 0;
    qint64 income = 0;
    qint64 expense = 0;
    // The month's entries, by date.
    std::vector<LedgerEntry> entries;
    // Every rule, paused ones included.
    std::vector<LedgerRule> rules;
    QString monthLabel;
    QDateTime now;
};

// One table of the export; incomeRows marks the rows whose amount is an income.
struct LedgerExportTable {
    QStringList headers;
    QList<QStringList> rows;
    QList<bool> incomeRows;
};

// The month as CSV sections or a PDF: summary, totals by category, every
// entry and the active rules.
class LedgerExport {
  public:
    [[nodiscard]] static QList<PdfPair> summary(const LedgerExportInput& in);
    [[nodiscard]] static LedgerExportTable byCategory(const LedgerExportInput& in);
    [[nodiscard]] static LedgerExportTable entries(const LedgerExportInput& in);
    // Active rules only, in stored order.
    [[nodiscard]] static LedgerExportTable rules(const LedgerExportInput& in);
    [[nodiscard]] static bool hasActiveRules(const LedgerExportInput& in);

    [[nodiscard]] static QList<CsvSection> csvSections(const LedgerExportInput& in);
    [[nodiscard]] static PdfDocument pdfDocument(const PdfKit& kit, const LedgerExportInput& in);
    // "دخل-و-خرج" under fa, "personal-ledger" otherwise, with the extension.
    [[nodiscard]] static QString fileName(ExportFormat format);

    // Writes and hands over the file and says how a CSV went; a PDF failure
    // is one debug line and the snack "reports.pdf_failed", and a PDF
    // answers Cancelled. Never throws.
    static QCoro::Task<CsvExportOutcome> run(ExportFormat format, LedgerExportInput input);

    using KitLoader = std::function<QCoro::Task<PdfKit>(bool rtl)>;
    // An empty loader restores PdfKit::load.
    static void setKitLoaderForTesting(KitLoader loader);

  private:
    static QCoro::Task<void> runPdf(LedgerExportInput input);
};
