/*
 * Turns the finance lists into a format-neutral export document, and that document into a CSV or
 * PDF file. The builders for invoices, incomes and expenses format the cells as text and fill in
 * headers, rows, totals and the emphasised label. csvSections and pdfBlocks then only arrange
 * those strings, so both formats show the same cells. run picks the format and carries out the
 * export.
 */
#include "features/finance/finance_exports.h"

#include "core/accounts/settlement.h"
#include "core/finance/finance_vocab.h"
#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/pdf/pdf_failure.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/finance/finance_lists.h"

using InvoiceMoney::addSaturating;
using InvoiceMoney::subtractSaturating;

namespace {

const QString kDash = QStringLiteral("\u2014");
const QString kDetailJoin = QStringLiteral("   \u00B7   ");

using l10n::t;

// Whenever the lookup yields no client, the cell gets a dash and doesn't stay blank.
QString clientName(const std::vector<Client>& clients, const std::optional<QString>& uuid) {
    const auto client = findByUuid(clients, uuid);
    return client ? client->name : kDash;
}

QString projectTitle(const std::vector<Project>& projects, const std::optional<QString>& uuid) {
    const auto project = findByUuid(projects, uuid);
    return project ? project->title : kDash;
}

// The first string holds Persian letters and is decoded as UTF-8. The second is read as Latin-1,
// so it must stay within that character set.
QString base(const char *fa, const char *other) {
    return Formats::isFa() ? QString::fromUtf8(fa) : QString::fromLatin1(other);
}

// Keys the widths by column position: flex(2), fixed(85) becomes 0 to flex(2) and 1 to fixed(85).
// Each list must therefore follow the order of the headers it is used with.
QMap<int, PdfColumnWidth> widthsOf(std::initializer_list<PdfColumnWidth> widths) {
    QMap<int, PdfColumnWidth> map;
    int i = 0;
    for (const PdfColumnWidth& w : widths) map.insert(i++, w);
    return map;
}

using W = PdfColumnWidth;

}  // namespace

namespace FinanceExports {

FinanceExportDoc invoices(const std::vector<Invoice>& shown,
                          const std::vector<PaymentRecord>& payments,
                          const QHash<QString, qint64>& received,
                          const std::vector<Client>& clients,
                          const std::vector<Invoice>& allInvoices, const FinanceScope& scope) {
    FinanceExportDoc doc;
    doc.kind = FinanceExportDoc::Kind::Invoices;
    doc.fileBase = base("فاکتورها", "invoices");
    doc.title = t("finance.invoices_pdf_title");
    doc.describe = scope.describe();
    doc.headers = {t("finance.invoice_number"), t("reports.client"),    t("finance.issue_date"),
                   t("finance.total"),          t("projects.received"), t("finance.remaining")};

    // The payment rows of each invoice, in the repository's order.
    QHash<QString, QList<const PaymentRecord *>> byInvoice;
    // Payments tied to no invoice are left out. The map stores addresses of elements in payments,
    // so that vector must not change while the map is in use.
    for (const PaymentRecord& p : payments)
        if (p.invoiceUuid) byInvoice[*p.invoiceUuid].append(&p);

    qint64 total = 0, receivedSum = 0, remaining = 0;
    const QStringList itemHeaders;
    for (const Invoice& invoice : shown) {
        // An invoice missing from the hash counts as 0 received. The figure comes from the caller
        // and is not added up from the payment rows listed in the details.
        const qint64 got = received.value(invoice.uuid, 0);
        const qint64 left = MoneyRules::remainingClamped(invoice, got);
        // Sums go through the saturating helper because plain signed overflow on qint64 would be
        // undefined behaviour.
        total = addSaturating(total, invoice.total());
        receivedSum = addSaturating(receivedSum, got);
        // Remaining is summed per invoice, not taken as total minus received. Where an overpaid
        // invoice clamps to 0, two invoices of 100 with 150 and 0 received leave 100 here, while
        // subtracting the sums would give 50.
        remaining = addSaturating(remaining, left);
        doc.rows.append({invoice.number, clientName(clients, invoice.clientUuid),
                         Formats::date(invoice.issueDate), Formats::money(invoice.total()),
                         Formats::money(got), Formats::money(left)});

        InvoiceExportDetail detail;
        QStringList title{invoice.number};
        // Unlike the table row, the detail title leaves out an unknown client and shows no dash.
        if (const auto client = findByUuid(clients, invoice.clientUuid)) title.append(client->name);
        title.append(invoiceStatusLabel(scope.effectiveStatus(invoice)));
        detail.title = title.join(kDetailJoin);
        for (const InvoiceItem& item : invoice.items) {
            const qint64 line = InvoiceMoney::multiplySaturating(item.qty, item.unitPrice);
            detail.items.append({item.title, Formats::number(item.qty),
                                 Formats::money(item.unitPrice), Formats::money(line)});
        }
        // value() gives an empty list for an invoice without payments and adds no entry to the
        // map, as operator[] would.
        for (const PaymentRecord *p : byInvoice.value(invoice.uuid)) {
            // A transfer is labelled from allInvoices and not from shown, so the label doesn't
            // depend on which invoices the list currently displays. Its amount goes through
            // signedMoney, unlike an ordinary payment's.
            if (MoneyRules::isTransfer(*p)) {
                detail.payments.append({Formats::date(p->date), t("finance.transfer_method"),
                                        Settlement::transferLabel(allInvoices, *p),
                                        signedMoney(p->amount)});
            } else {
                detail.payments.append({Formats::date(p->date), payMethodLabel(p->method), p->note,
                                        Formats::money(p->amount)});
            }
        }
        // One detail is added per row in the same order, so details[i] belongs to rows[i].
        doc.details.append(std::move(detail));
    }
    doc.totals = {{t("finance.total"), moneyWithUnit(total)},
                  {t("projects.received"), moneyWithUnit(receivedSum)},
                  {t("finance.remaining"), moneyWithUnit(remaining)}};
    // Repeats the label of the last totals entry; if one of the two keys changes, the other has to
    // follow.
    doc.emphasis = t("finance.remaining");
    return doc;
}

FinanceExportDoc incomes(const std::vector<PaymentRecord>& shown,
                         const std::vector<Client>& clients,
                         const std::vector<Invoice>& allInvoices,
                         const std::vector<Project>& projects, const FinanceScope& scope,
                         qint64 total) {
    FinanceExportDoc doc;
    doc.kind = FinanceExportDoc::Kind::Incomes;
    doc.fileBase = base("دریافتی-ها", "incomes");
    doc.title = t("finance.incomes_pdf_title");
    doc.describe = scope.describe();
    doc.headers = {t("reports.col_date"), t("reports.col_desc"), t("reports.project"),
                   t("reports.client"), t("finance.amount")};
    for (const PaymentRecord& p : shown) {
        const bool transfer = MoneyRules::isTransfer(p);
        // A transfer gets its transfer label even when it carries a note. Any other payment shows
        // its note, or its method when the note is empty.
        const QString desc = transfer           ? Settlement::transferLabel(allInvoices, p)
                             : p.note.isEmpty() ? payMethodLabel(p.method)
                                                : p.note;
        doc.rows.append({Formats::date(p.date), desc,
                         projectTitle(projects, scope.incomeProject(p)),
                         clientName(clients, scope.incomeClient(p)),
                         transfer ? signedMoney(p.amount) : Formats::money(p.amount)});
    }
    // The count is taken from shown, but total is passed in and not recomputed, so the caller must
    // supply the sum of the same list.
    doc.totals = {{t("finance.count"), Formats::number(qint64(shown.size()))},
                  {t("finance.total_income"), moneyWithUnit(total)}};
    doc.emphasis = t("finance.total_income");
    return doc;
}

FinanceExportDoc expenses(const std::vector<Expense>& shown, const std::vector<Project>& projects,
                          const FinanceScope& scope, qint64 total) {
    FinanceExportDoc doc;
    doc.kind = FinanceExportDoc::Kind::Expenses;
    doc.fileBase = base("هزینه-ها", "expenses");
    doc.title = t("finance.expenses_pdf_title");
    doc.describe = scope.describe();
    doc.headers = {t("reports.col_date"), t("finance.category"), t("reports.col_desc"),
                   t("reports.project"), t("finance.amount")};
    // Categories in the order of their first (newest) expense.
    QList<ExpenseCategory> order;
    // Holds the sum per category; the separate order list is needed because a QHash has no
    // dependable iteration order.
    QHash<int, qint64> sums;
    for (const Expense& e : shown) {
        doc.rows.append({Formats::date(e.date), expenseCategoryLabel(e.category),
                         e.note.isEmpty() ? kDash : e.note, projectTitle(projects, e.projectUuid),
                         Formats::money(e.amount)});
        // Tested before the sum is written, because operator[] on the next line inserts the key.
        // Tax 10, office 5, tax 20 gives the order tax, office with sums 30 and 5.
        if (!sums.contains(int(e.category))) order.append(e.category);
        sums[int(e.category)] = addSaturating(sums.value(int(e.category)), e.amount);
    }
    for (ExpenseCategory c : order)
        doc.totals.append({expenseCategoryLabel(c), moneyWithUnit(sums.value(int(c)))});
    // The overall total comes after the category lines and is the caller's figure, not the sum of
    // those lines.
    doc.totals.append({t("finance.total_expenses"), moneyWithUnit(total)});
    doc.emphasis = t("finance.total_expenses");
    return doc;
}

QList<CsvSection> csvSections(const FinanceExportDoc& doc) {
    using Kind = FinanceExportDoc::Kind;
    QList<CsvSection> sections;
    switch (doc.kind) {
        case Kind::Invoices: {
            sections.append({doc.title, doc.headers, doc.rows, t("reports.pdf_empty")});
            const QStringList itemHeaders{t("finance.item_title"), t("finance.item_qty"),
                                          t("finance.item_price"), t("finance.total")};
            const QStringList paymentHeaders{t("reports.col_date"), t("finance.method"),
                                             t("reports.col_desc"), t("finance.amount")};
            const QString dash = QStringLiteral(" \u2014 ");
            // Each invoice adds two sections, even when it has no items or payments, so three
            // invoices give seven sections with the main table.
            for (const InvoiceExportDetail& d : doc.details) {
                sections.append({t("finance.items_section") + dash + d.title, itemHeaders, d.items,
                                 std::nullopt});
                sections.append({t("finance.payments_section") + dash + d.title, paymentHeaders,
                                 d.payments, std::nullopt});
            }
            break;
        }
        case Kind::Incomes:
            sections.append({doc.title, doc.headers, doc.rows, t("reports.pdf_empty")});
            break;
        case Kind::Expenses: {
            sections.append({doc.title, doc.headers, doc.rows, std::nullopt});
            QList<QStringList> summary;
            // Expenses are the one kind whose totals reach the CSV, as a table of category lines
            // followed by the overall total.
            for (const auto& [label, value] : doc.totals) summary.append({label, value});
            sections.append({t("finance.summary_section"),
                             {t("finance.category"), t("finance.amount")},
                             summary,
                             std::nullopt});
            break;
        }
    }
    return sections;
}

QList<PdfBlock> pdfBlocks(const PdfKit& kit, const FinanceExportDoc& doc) {
    using Kind = FinanceExportDoc::Kind;
    QList<PdfBlock> blocks;
    blocks.append(kit.header(doc.title, {doc.describe}));
    blocks.append(kit.spacer(14));
    // Widths match the headers by position, six for invoices and five for the other kinds. The
    // description column gets flex(3) in both five-column layouts, but it is second for incomes
    // and third for expenses, so reordering headers means reordering these too.
    const QMap<int, PdfColumnWidth> widths =
        doc.kind == Kind::Invoices ? widthsOf({W::flex(2), W::flex(2), W::fixed(85), W::fixed(70),
                                               W::fixed(70), W::fixed(70)})
        : doc.kind == Kind::Incomes
            ? widthsOf({W::fixed(90), W::flex(3), W::flex(2), W::flex(2), W::fixed(85)})
            : widthsOf({W::fixed(90), W::flex(2), W::flex(3), W::flex(2), W::fixed(85)});
    blocks.append(kit.table(t("reports.pdf_empty"), doc.headers, doc.rows, widths));
    blocks.append(kit.sectionTitle(t("finance.summary_section")));
    blocks.append(kit.totalsBox(doc.totals, doc.emphasis));
    // The per-invoice part is skipped when no invoices are shown, so its section title never
    // stands above nothing.
    if (doc.kind == Kind::Invoices && !doc.details.isEmpty()) {
        blocks.append(kit.spacer(6));
        blocks.append(kit.sectionTitle(t("finance.invoice_details_section")));
        const QStringList itemHeaders{t("finance.item_title"), t("finance.item_qty"),
                                      t("finance.item_price"), t("finance.total")};
        const QStringList paymentHeaders{t("reports.col_date"), t("finance.method"),
                                         t("reports.col_desc"), t("finance.amount")};
        // Four widths for the four cells that invoices() puts in each item row; the payment widths
        // below follow its payment rows in the same way.
        const auto itemWidths = widthsOf({W::flex(4), W::fixed(45), W::fixed(80), W::fixed(80)});
        const auto paymentWidths = widthsOf({W::fixed(80), W::fixed(75), W::flex(3), W::fixed(85)});
        for (const InvoiceExportDetail& d : doc.details) {
            blocks.append(kit.subsectionTitle(d.title));
            blocks.append(kit.caption(t("finance.items_section")));
            blocks.append(kit.table(t("reports.pdf_empty"), itemHeaders, d.items, itemWidths));
            blocks.append(kit.caption(t("finance.payments_section")));
            // An invoice without payments gets its own message here, not the general empty-table
            // text used for items.
            blocks.append(
                kit.table(t("finance.no_payments"), paymentHeaders, d.payments, paymentWidths));
        }
    }
    return blocks;
}

// Any format other than Csv gets the .pdf ending, matching the branch in run.
QString fileName(const FinanceExportDoc& doc, ExportFormat format) {
    return doc.fileBase +
           (format == ExportFormat::Csv ? QStringLiteral(".csv") : QStringLiteral(".pdf"));
}

// The document is taken by value because a coroutine may outlive the caller's variables: the copy
// lives in the coroutine frame across each co_await, where a reference could dangle.
QCoro::Task<CsvExportOutcome> run(ExportFormat format, FinanceExportDoc doc) {
    const QString name = fileName(doc, format);
    if (format == ExportFormat::Csv) {
        QList<CsvSection> sections = csvSections(doc);
        QCoro::Task<CsvExportOutcome> writing = exportCsvFile(name, std::move(sections));
        co_return co_await std::move(writing);
    }
    const bool rtl = Formats::isFa();
    try {
        const PdfKit kit = co_await PdfKit::load(rtl);
        // The callback captures copies of kit and doc, so it stays valid even if the pages are
        // built after this frame's locals are gone.
        PdfDocument document =
            kit.document([kit, doc](const PdfPageContext&) { return pdfBlocks(kit, doc); });
        co_await PdfKit::share(std::move(document), name);
    } catch (...) {
        // The lists' export leaves no trace of a failure beyond the snack.
        showPdfFailure();
    }
    // Reached after a shared PDF as well as a failed one, so for PDF this value tells the caller
    // nothing about the result; a failure has already been shown above.
    co_return CsvExportOutcome::Cancelled;
}

}  // namespace FinanceExports
