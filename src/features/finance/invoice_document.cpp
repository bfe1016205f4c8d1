/*
 * Renders one invoice as plain text and as a PDF from the same record and payment rows. The QML
 * singleton turns the form's map into an Invoice, then calls text or starts exportPdf as a
 * coroutine. exportPdf gathers the lists, lets build assemble the blocks and hands the finished
 * document to PdfKit for sharing. The functions in the namespace keep no state between calls; text
 * and build work only on what they are passed, apart from the language-dependent labels and
 * formats.
 */
#include "features/finance/invoice_document.h"

#include "core/accounts/settlement.h"
#include "core/finance/finance_vocab.h"
#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/session/payment_info.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "features/finance/finance_exports.h"
#include "features/finance/finance_lists.h"

#include <QJsonDocument>
#include <QQmlEngine>

#include <algorithm>

namespace {

// Ten horizontal box-drawing characters, the divider between the parts of the text form.
const QString kRule = QString(10, QChar(0x2500));

using l10n::t;

qint64 lineAmount(const InvoiceItem& item) {
    // A product too large for qint64 stays at the limit instead of wrapping to a misleading
    // amount.
    return InvoiceMoney::multiplySaturating(item.qty, item.unitPrice);
}

// Goes through compact JSON because Invoice::fromMap takes the parsed JSON type and not a
// QVariantMap. A parse error or a map that does not fit the record throws, and either one ends as
// an empty result.
std::optional<Invoice> invoiceFrom(const QVariantMap& map) {
    try {
        const QByteArray bytes = QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
        return Invoice::fromMap(Json::parse(bytes.toStdString()));
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "invoice document: not an invoice:" << e.what();
        return std::nullopt;
    }
}

}  // namespace

namespace InvoiceDocument {

// Builds the parts in reading order: heading, items, totals, payment details. The client line, the
// discount and the payment block are left out when there is nothing to show, and the last block
// brings its own divider so that none is left dangling.
QString text(const Invoice& invoice, const std::vector<Client>& clients, const PayRows& payTo) {
    QString out;
    const auto line = [&out](const QString& text) { out += text + u'\n'; };
    line(t("finance.invoice_number") + Formats::colon() + invoice.number);
    line(t("finance.issue_date") + Formats::colon() + Formats::date(invoice.issueDate));
    if (const auto client = findByUuid(clients, invoice.clientUuid))
        line(t("clients.name") + Formats::colon() + client->name);
    line(kRule);
    const QString unit = u' ' + t("common.toman");
    for (const InvoiceItem& item : invoice.items) {
        // The quantity stays in Latin digits in every language.
        line(item.title + QStringLiteral(" \u00D7") + QString::number(item.qty) +
             QStringLiteral(" \u2014 ") + Formats::money(lineAmount(item)) + unit);
    }
    line(kRule);
    if (invoice.discount > 0)
        line(t("finance.discount") + Formats::colon() + Formats::money(invoice.discount));
    line(t("finance.total") + Formats::colon() + moneyWithUnit(invoice.total()));
    if (!payTo.isEmpty()) {
        line(kRule);
        line(t("finance.pay_to") + Formats::endColon());
        for (const auto& [label, value] : payTo) line(label + Formats::colon() + value);
    }
    return out;
}

QList<PdfBlock> build(const PdfKit& kit, const Invoice& invoice, const std::vector<Client>& clients,
                      const std::vector<Project>& projects,
                      const std::vector<PaymentRecord>& payments,
                      const std::vector<Invoice>& invoices, const PayRows& payTo) {
    const auto client = findByUuid(clients, invoice.clientUuid);
    const auto project = findByUuid(projects, invoice.projectUuid);

    // The payments are copied out because the list passed in is const and they must be sorted for
    // the table.
    std::vector<PaymentRecord> own;
    for (const PaymentRecord& p : payments)
        if (p.invoiceUuid == invoice.uuid) own.push_back(p);
    // Compares moments in time, and the stable sort leaves payments of the same millisecond in
    // list order, so repeated exports look alike.
    std::stable_sort(own.begin(), own.end(), [](const PaymentRecord& a, const PaymentRecord& b) {
        return a.date.toMSecsSinceEpoch() < b.date.toMSecsSinceEpoch();
    });
    // Amounts count with their sign: 500 received and 200 transferred away (-200) leave 300.
    qint64 received = 0;
    for (const PaymentRecord& p : own) received = InvoiceMoney::addSaturating(received, p.amount);
    // Works from the sum over all of the invoice's payments, so it must follow the loop above.
    const qint64 remaining = MoneyRules::remainingClamped(invoice, received);

    QString dates = t("finance.issue_date") + Formats::colon() + Formats::date(invoice.issueDate);
    if (invoice.dueDate)
        dates += QStringLiteral("   \u00B7   ") + t("finance.due_date") + Formats::colon() +
                 Formats::date(invoice.dueDate);
    QStringList lines{dates};
    if (client) lines.append(t("reports.client") + Formats::colon() + client->name);
    if (project) lines.append(t("reports.project") + Formats::colon() + project->title);
    lines.append(t("projects.status") + Formats::colon() + invoiceStatusLabel(invoice.status));

    QList<PdfBlock> blocks;
    blocks.append(kit.header(t("finance.invoice_number") + u' ' + invoice.number, lines));
    blocks.append(kit.spacer(14));
    blocks.append(kit.sectionTitle(t("finance.items")));
    QList<QStringList> itemRows;
    for (const InvoiceItem& item : invoice.items)
        itemRows.append({item.title, Formats::number(item.qty), Formats::money(item.unitPrice),
                         Formats::money(lineAmount(item))});
    // The first argument is the text for a table without rows. Only the title column flexes; the
    // number columns have fixed widths, so long titles do not squeeze the amounts.
    blocks.append(kit.table(t("reports.pdf_empty"),
                            {t("finance.item_title"), t("finance.item_qty"),
                             t("finance.item_price"), t("finance.total")},
                            itemRows,
                            {{0, PdfColumnWidth::flex(4)},
                             {1, PdfColumnWidth::fixed(55)},
                             {2, PdfColumnWidth::fixed(90)},
                             {3, PdfColumnWidth::fixed(95)}}));
    blocks.append(kit.spacer(14));
    QList<PdfPair> totals{{t("finance.subtotal"), moneyWithUnit(invoice.subtotal())}};
    if (invoice.discount > 0)
        totals.append({t("finance.discount"), moneyWithUnit(invoice.discount)});
    // The row shows the rate and not an amount of money; the tax itself is already part of the
    // total below.
    if (invoice.taxPercent > 0)
        totals.append({t("finance.tax_percent"), Formats::documentPercent(invoice.taxPercent)});
    totals.append({t("finance.total"), moneyWithUnit(invoice.total())});
    // The second argument repeats the label of the total row, so the two must stay the same text
    // for the box to match it.
    blocks.append(kit.totalsBox(totals, t("finance.total")));

    blocks.append(kit.sectionTitle(t("finance.payments_section")));
    QList<QStringList> paymentRows;
    for (const PaymentRecord& p : own) {
        // A transfer has no payment method or note of interest here: it shows the transfer label
        // built from the other invoices, and its amount keeps a visible sign to tell the two
        // directions apart.
        if (MoneyRules::isTransfer(p))
            paymentRows.append({Formats::date(p.date), t("finance.transfer_method"),
                                Settlement::transferLabel(invoices, p), signedMoney(p.amount)});
        else
            paymentRows.append({Formats::date(p.date), payMethodLabel(p.method), p.note,
                                Formats::money(p.amount)});
    }
    blocks.append(kit.table(
        t("finance.no_payments"),
        {t("reports.col_date"), t("finance.method"), t("reports.col_desc"), t("finance.amount")},
        paymentRows,
        {{0, PdfColumnWidth::fixed(90)},
         {1, PdfColumnWidth::fixed(75)},
         {2, PdfColumnWidth::flex(4)},
         {3, PdfColumnWidth::fixed(95)}}));
    blocks.append(kit.spacer(14));
    blocks.append(kit.totalsBox({{t("projects.received"), moneyWithUnit(received)},
                                 {t("finance.remaining"), moneyWithUnit(remaining)}},
                                t("finance.remaining")));
    if (!payTo.isEmpty()) {
        blocks.append(kit.sectionTitle(t("finance.pay_to")));
        QList<PdfPair> rows;
        for (const auto& [label, value] : payTo) rows.append({label, value});
        blocks.append(kit.totalsBox(rows));
    }
    if (!invoice.notes.isEmpty()) {
        blocks.append(kit.sectionTitle(t("timer.note")));
        blocks.append(kit.paragraph(invoice.notes));
    }
    return blocks;
}

// The fallback word keeps the file from being named just ".pdf".
QString fileName(const Invoice& invoice) {
    return PdfKit::fileNamePart(invoice.number, QStringLiteral("invoice")) + QStringLiteral(".pdf");
}

// Takes the invoice by value: the coroutine goes on after the caller has returned, when a
// reference could already dangle.
QCoro::Task<void> exportPdf(Invoice invoice) {
    // Everything is read before the first wait, so edits made while the panel
    // is open do not reach the file.
    const auto clients = clientsRepoProvider().list();
    const auto projects = projectsRepoProvider().list();
    const auto payments = paymentRecordsRepoProvider().list();
    const auto invoices = invoicesRepoProvider().list();
    const PayRows payTo = paymentInfoProvider().info().rows();
    const QString name = fileName(invoice);
    const bool rtl = Formats::isFa();
    try {
        // Loading the kit is the first suspension point; it sits inside the try so that a failure
        // to load is reported like a failure to build or share.
        const PdfKit kit = co_await PdfKit::load(rtl);
        QList<PdfBlock> blocks =
            build(kit, invoice, *clients, *projects, *payments, *invoices, payTo);
        // The lambda holds its own copy of the blocks, so the document does not depend on the
        // local list.
        PdfDocument document = kit.document([blocks](const PdfPageContext&) { return blocks; });
        co_await PdfKit::share(std::move(document), name);
    } catch (...) {
        reportPdfFailure("invoice", std::current_exception());
    }
}

}  // namespace InvoiceDocument

// One instance serves every call. C++ ownership keeps the QML engine from deleting the static
// object, which would leave the pointer dangling.
InvoiceDocuments *InvoiceDocuments::create(QQmlEngine *, QJSEngine *) {
    static InvoiceDocuments *self = new InvoiceDocuments;
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

QString InvoiceDocuments::text(const QVariantMap& map) const {
    const auto invoice = invoiceFrom(map);
    if (!invoice) return {};
    return InvoiceDocument::text(*invoice, clientsRepoProvider().items(),
                                 paymentInfoProvider().info().rows());
}

void InvoiceDocuments::exportPdf(const QVariantMap& map) {
    auto invoice = invoiceFrom(map);
    if (!invoice) {
        // Wrapped as an exception so that a map that cannot be read takes the same reporting path
        // as a failed export.
        reportPdfFailure("invoice",
                         std::make_exception_ptr(std::invalid_argument("not an invoice")));
        return;
    }
    // The invoice is moved into the coroutine's parameter, so nothing in the running export refers
    // to the caller's map.
    ScreenCall::start(this, InvoiceDocument::exportPdf(std::move(*invoice)), "invoice PDF");
}

#include "moc_invoice_document.cpp"
