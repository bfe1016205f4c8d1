#pragma once

#include "core/accounts/finance_filter.h"
#include "core/export/csv_kit.h"
#include "core/export/export_format.h"
#include "core/models/models.h"
#include "core/pdf/pdf_failure.h"
#include "core/pdf/pdf_kit.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// One invoice's part of the invoice export: its title and its item and
// payment rows.
struct InvoiceExportDetail {
    QString title;
    QList<QStringList> items;
    QList<QStringList> payments;
};

// A list export with every row fixed: what both the CSV and the PDF form are
// made of, so records changed while the panel is open change nothing.
struct FinanceExportDoc {
    enum class Kind { Invoices, Incomes, Expenses };
    Kind kind = Kind::Invoices;
    // The file name without extension, in the language of the export.
    QString fileBase;
    QString title;
    // The filter in words (PDF header only).
    QString describe;
    QStringList headers;
    QList<QStringList> rows;
    // Invoices and incomes: the totals; expenses: the sums by category and the total.
    QList<PdfPair> totals;
    QString emphasis;
    QList<InvoiceExportDetail> details;
};

// The three finance list exports. Builders are pure over the lists they are
// given and the language in force.
namespace FinanceExports {

[[nodiscard]] FinanceExportDoc invoices(const std::vector<Invoice>& shown,
                                        const std::vector<PaymentRecord>& payments,
                                        const QHash<QString, qint64>& received,
                                        const std::vector<Client>& clients,
                                        const std::vector<Invoice>& allInvoices,
                                        const FinanceScope& scope);
[[nodiscard]] FinanceExportDoc incomes(const std::vector<PaymentRecord>& shown,
                                       const std::vector<Client>& clients,
                                       const std::vector<Invoice>& allInvoices,
                                       const std::vector<Project>& projects,
                                       const FinanceScope& scope, qint64 total);
[[nodiscard]] FinanceExportDoc expenses(const std::vector<Expense>& shown,
                                        const std::vector<Project>& projects,
                                        const FinanceScope& scope, qint64 total);

[[nodiscard]] QList<CsvSection> csvSections(const FinanceExportDoc& doc);
[[nodiscard]] QList<PdfBlock> pdfBlocks(const PdfKit& kit, const FinanceExportDoc& doc);
[[nodiscard]] QString fileName(const FinanceExportDoc& doc, ExportFormat format);

// Hands the document to the CSV kit or writes and shares the PDF, and says
// how a CSV went. A PDF answers Cancelled: its failure shows
// "reports.pdf_failed" on the toolkit snack bar. Never throws.
QCoro::Task<CsvExportOutcome> run(ExportFormat format, FinanceExportDoc doc);

}  // namespace FinanceExports
