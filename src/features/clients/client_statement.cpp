#include "features/clients/client_statement.h"

#include "core/finance/finance_vocab.h"
#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/finance/payment_attribution.h"
#include "core/l10n/localization.h"
#include "core/pdf/pdf_failure.h"
#include "core/repos/repos.h"
#include "core/session/payment_info.h"
#include "core/session/session.h"
#include "core/utils/formats.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

using W = PdfColumnWidth;
using InvoiceMoney::addSaturating;
using InvoiceMoney::subtractSaturating;

using MoneyRules::isTransfer;

using l10n::t;

ClientStatementTesting::KitLoader& kitLoader() {
    static ClientStatementTesting::KitLoader loader;
    return loader;
}

// The payment-client rule (own client, else the invoice's, else the client of
// the own or the invoice's project) over lookups made once, so a long list
// costs one pass instead of a scan per payment.
class PaymentClients {
  public:
    PaymentClients(const std::vector<Invoice>& invoices, const std::vector<Project>& projects) {
        // From the end, so that of repeated uuids the first is kept, with one
        // hash lookup per record.
        m_invoices.reserve(qsizetype(invoices.size()));
        for (auto i = invoices.rbegin(); i != invoices.rend(); ++i) m_invoices.insert(i->uuid, &*i);
        m_projectClients.reserve(qsizetype(projects.size()));
        for (auto p = projects.rbegin(); p != projects.rend(); ++p)
            m_projectClients.insert(p->uuid, p->clientUuid.value_or(QString()));
    }

    [[nodiscard]] bool belongsTo(const PaymentRecord& payment, const QString& client) const {
        if (MoneyRules::hasValue(payment.clientUuid)) return *payment.clientUuid == client;
        const Invoice *invoice = MoneyRules::hasValue(payment.invoiceUuid)
                                     ? m_invoices.value(*payment.invoiceUuid, nullptr)
                                     : nullptr;
        const auto owner = PaymentAttribution::fullClient(
            payment, invoice, [this](const QString& project) -> std::optional<QString> {
                return m_projectClients.value(project);
            });
        return owner && *owner == client;
    }

  private:
    QHash<QString, const Invoice *> m_invoices;
    QHash<QString, QString> m_projectClients;
};

QString withUnit(qint64 amount) {
    return Formats::money(amount) + u' ' + t("common.toman");
}

qint64 absoluteSaturating(qint64 amount) {
    if (amount == std::numeric_limits<qint64>::min()) return std::numeric_limits<qint64>::max();
    return amount < 0 ? -amount : amount;
}

QMap<int, PdfColumnWidth> widthsOf(const QList<PdfColumnWidth>& widths) {
    QMap<int, PdfColumnWidth> map;
    for (int i = 0; i < widths.size(); ++i) map.insert(i, widths[i]);
    return map;
}

}  // namespace

qint64 ClientAccount::balance() const {
    return subtractSaturating(invoicedTotal, paidTotal);
}

int ClientAccount::openInvoices() const {
    return int(std::count_if(invoices.begin(), invoices.end(),
                             [](const Invoice& i) { return MoneyRules::isOpen(i.status); }));
}

std::optional<QDateTime> ClientAccount::lastPaymentDate() const {
    std::optional<QDateTime> last;
    for (const PaymentRecord& p : payments) {
        if (isTransfer(p)) continue;
        if (!last || p.date > *last) last = p.date;
    }
    return last;
}

ClientAccount ClientAccount::of(const QString& clientUuid, const std::vector<Invoice>& allInvoices,
                                const std::vector<Project>& allProjects,
                                const std::vector<PaymentRecord>& allPayments) {
    ClientAccount account;
    if (clientUuid.isEmpty()) return account;
    for (const Invoice& i : allInvoices) {
        if (!MoneyRules::hasValue(i.clientUuid) || *i.clientUuid != clientUuid) continue;
        if (i.status == InvoiceStatus::voided || i.status == InvoiceStatus::draft) continue;
        account.invoices.push_back(i);
        account.invoicedTotal = addSaturating(account.invoicedTotal, i.total());
    }
    const PaymentClients clients(allInvoices, allProjects);
    for (const PaymentRecord& p : allPayments) {
        if (!clients.belongsTo(p, clientUuid)) continue;
        account.payments.push_back(p);
        account.paidTotal = addSaturating(account.paidTotal, p.amount);
    }
    std::stable_sort(account.invoices.begin(), account.invoices.end(),
                     [](const Invoice& a, const Invoice& b) { return a.issueDate < b.issueDate; });
    std::stable_sort(
        account.payments.begin(), account.payments.end(),
        [](const PaymentRecord& a, const PaymentRecord& b) { return a.date < b.date; });
    return account;
}

ClientAccount ClientAccount::of(const QString& clientUuid) {
    return of(clientUuid, invoicesRepoProvider().items(), projectsRepoProvider().items(),
              paymentRecordsRepoProvider().items());
}

QString ClientStatement::fileNameFor(const QString& clientName) {
    return QStringLiteral("statement-") +
           PdfKit::fileNamePart(clientName, QStringLiteral("client")) + QStringLiteral(".pdf");
}

ClientStatement ClientStatement::build(const Client& client, const ClientAccount& account,
                                       const std::vector<Invoice>& allInvoices,
                                       const std::vector<PaymentRecord>& allPayments,
                                       const std::optional<QString>& senderName,
                                       const QList<PdfPair>& payTo, const QDateTime& now) {
    ClientStatement s;
    s.title =
        Localization::text("clients.statement_title", {{QStringLiteral("client"), client.name}});
    if (!client.company.isEmpty()) s.headerLines.append(client.company);
    if (!client.phone.isEmpty()) s.headerLines.append(client.phone);
    s.headerLines.append(t("clients.statement_date") + Formats::colon() + Formats::date(now));
    if (senderName)
        s.headerLines.append(t("clients.statement_from") + Formats::colon() + *senderName);

    const qint64 balance = account.balance();
    s.balanceLabel = t("clients.balance");
    s.totals = {{t("clients.statement_invoiced"), withUnit(account.invoicedTotal)},
                {t("finance.total_income"), withUnit(account.paidTotal)},
                {s.balanceLabel, withUnit(balance >= 1 ? balance : 0)}};

    s.invoiceHeaders = {t("finance.invoice_number"), t("finance.issue_date"),
                        t("finance.due_date"),       t("finance.total"),
                        t("finance.received"),       t("finance.remaining"),
                        t("finance.status")};
    const QHash<QString, qint64> received = InvoiceMoney::receivedByInvoice(allPayments);
    for (const Invoice& i : account.invoices) {
        const qint64 total = i.total();
        const qint64 got = received.value(i.uuid, 0);
        const qint64 remaining =
            std::clamp(subtractSaturating(total, got), qint64(0), std::max(total, qint64(0)));
        s.invoiceRows.append({i.number, Formats::date(i.issueDate), Formats::date(i.dueDate),
                              Formats::money(total), Formats::money(got), Formats::money(remaining),
                              invoiceStatusLabel(effectiveStatus(i))});
    }

    s.paymentHeaders = {t("finance.date"), t("finance.method"), t("finance.invoice_number"),
                        t("finance.amount")};
    QHash<QString, QString> numbers;
    numbers.reserve(qsizetype(allInvoices.size()));
    for (const Invoice& i : allInvoices) {
        if (!numbers.contains(i.uuid)) numbers.insert(i.uuid, i.number);
    }
    for (const PaymentRecord& p : account.payments) {
        const bool transfer = isTransfer(p);
        const auto number = MoneyRules::hasValue(p.invoiceUuid) ? numbers.constFind(*p.invoiceUuid)
                                                                : numbers.constEnd();
        // A hyphen-minus, as the statement has always printed transfer legs.
        const QString amount = transfer
                                   ? (p.amount < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                                         Formats::money(absoluteSaturating(p.amount))
                                   : Formats::money(p.amount);
        s.paymentRows.append({Formats::date(p.date),
                              transfer ? t("finance.transfer_method") : payMethodLabel(p.method),
                              number != numbers.constEnd() ? *number : t("finance.no_invoice"),
                              amount});
    }
    s.payTo = payTo;
    s.fileName = fileNameFor(client.name);
    return s;
}

QList<PdfBlock> ClientStatement::pdfBlocks(const PdfKit& kit) const {
    QList<PdfBlock> blocks;
    blocks.append(kit.header(title, headerLines));
    blocks.append(kit.spacer(14));
    blocks.append(kit.summaryCards(totals));
    blocks.append(kit.spacer(8));
    blocks.append(kit.sectionTitle(t("finance.tab_invoices")));
    blocks.append(kit.table(t("finance.empty_invoices"), invoiceHeaders, invoiceRows,
                            widthsOf({W::flex(2), W::fixed(62), W::fixed(62), W::fixed(66),
                                      W::fixed(66), W::fixed(66), W::fixed(58)})));
    blocks.append(kit.sectionTitle(t("finance.payments_section")));
    blocks.append(kit.table(t("clients.no_payments_yet"), paymentHeaders, paymentRows,
                            widthsOf({W::fixed(80), W::flex(2), W::flex(2), W::fixed(90)})));
    blocks.append(kit.spacer(6));
    blocks.append(kit.totalsBox(totals, balanceLabel));
    if (!payTo.isEmpty()) {
        blocks.append(kit.sectionTitle(t("finance.pay_to")));
        blocks.append(kit.totalsBox(payTo));
    }
    return blocks;
}

QCoro::Task<void> exportClientStatement(Client client) {
    try {
        std::optional<QString> sender;
        if (const auto& user = sessionProvider().state().user) sender = user->fullName();
        const QList<PdfPair> payTo = paymentInfoProvider().info().rows();
        const ClientAccount account = ClientAccount::of(client.uuid);
        const ClientStatement statement = ClientStatement::build(
            client, account, invoicesRepoProvider().items(), paymentRecordsRepoProvider().items(),
            sender, payTo, QDateTime::currentDateTime());
        const bool rtl = Formats::isFa();
        // Each task is made before it is awaited: this compiler destroys
        // temporaries inside a co_await expression twice.
        const auto& loader = kitLoader();
        QCoro::Task<PdfKit> loading = loader ? loader(rtl) : PdfKit::load(rtl);
        const PdfKit kit = co_await std::move(loading);
        PdfDocument document = kit.document(
            [kit, statement](const PdfPageContext&) { return statement.pdfBlocks(kit); });
        QCoro::Task<void> sharing = PdfKit::share(std::move(document), statement.fileName);
        co_await std::move(sharing);
    } catch (...) {
        reportPdfFailure("client statement", std::current_exception());
    }
}

void ClientStatementTesting::setKitLoader(KitLoader loader) {
    kitLoader() = std::move(loader);
}
