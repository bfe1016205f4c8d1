/*
 * Picks out the invoices and payments that are one client's, sums them with saturation, turns them
 * into the texts of a statement and lays those out as PDF blocks for sharing. Data runs one way,
 * from the lists through ClientAccount::of and ClientStatement::build to pdfBlocks, with
 * exportClientStatement driving the chain. The account and the statement's rows are complete
 * before the export first suspends, so a later change to the lists does not reach them. The
 * replaceable kit loader is the state kept between calls.
 */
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
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace {

using W = PdfColumnWidth;
using InvoiceMoney::addSaturating;
using InvoiceMoney::subtractSaturating;

using MoneyRules::isTransfer;

using l10n::t;

// Built on first use and empty until setKitLoader fills it; exportClientStatement takes an empty
// loader to mean PdfKit::load.
ClientStatementTesting::KitLoader& kitLoader() {
    static ClientStatementTesting::KitLoader loader;
    return loader;
}

// What of the lists can make a payment the client's, found in one pass over
// each from the end, so that of repeated uuids the first listed is the one
// left: the client's projects, and the invoices that are the client's or
// have no client (their project decides). The tables hold only those, so a
// long list of other clients' records costs one look-up in a small table
// each instead of a table of every record.
class AccountLinks {
  public:
    // Walking backwards lets an earlier listed record overrule a later one of the same uuid. With
    // project P listed first for this client and again for another, the second copy is met first
    // and adds nothing, then the first inserts P.
    AccountLinks(const QString& client, const std::vector<Invoice>& invoices,
                 const std::vector<Project>& projects)
        : m_client(client) {
        for (auto p = projects.rbegin(); p != projects.rend(); ++p) {
            if (isClients(p->clientUuid)) {
                m_projects.insert(p->uuid);
            } else if (!m_projects.isEmpty()) {
                // The opposite case: a later copy put the uuid in, but the one listed first is
                // another client's, so it has to come out again.
                m_projects.remove(p->uuid);
            }
        }
        for (auto i = invoices.rbegin(); i != invoices.rend(); ++i) {
            const bool own = isClients(i->clientUuid);
            if (own || !MoneyRules::hasValue(i->clientUuid)) {
                // Voided and draft invoices enter this table too, so a payment on one can still be
                // traced to the client even though the invoice itself is left out of
                // ownInvoices().
                m_invoices.insert(i->uuid, &*i);
            } else if (!m_invoices.isEmpty()) {
                m_invoices.remove(i->uuid);
            }
            if (own && i->status != InvoiceStatus::voided && i->status != InvoiceStatus::draft)
                m_ownInvoices.push_back(&*i);
        }
        // The backward walk collected these last to first; ClientAccount::of sums them in list
        // order.
        std::reverse(m_ownInvoices.begin(), m_ownInvoices.end());
    }

    // The client's own invoices that count, in list order.
    [[nodiscard]] const std::vector<const Invoice *>& ownInvoices() const { return m_ownInvoices; }

    // The third value is provisional: ClientAccount::of keeps such a payment until it has looked
    // for its invoice in the full list.
    enum class Belongs { no, yes, unlessInvoiceListed };
    // PaymentAttribution's full rule over the tables. An invoice missing
    // from them is another client's or not listed at all; the rule is read
    // as for one not listed, which differs from another client's only when
    // the payment's own project made it the client's: the caller settles
    // those by looking for the invoice.
    [[nodiscard]] Belongs belongs(const PaymentRecord& payment) const {
        const bool hasInvoice = MoneyRules::hasValue(payment.invoiceUuid);
        // A uuid that is not in the table gives a null pointer, the same as a payment without an
        // invoice, so hasInvoice is needed to tell the two apart below.
        const Invoice *invoice = hasInvoice ? m_invoices.value(*payment.invoiceUuid) : nullptr;
        const bool clients = PaymentAttribution::fullClientIs(
            payment, invoice, m_client,
            [this](const QString& project) { return m_projects.contains(project); });
        if (!clients) return Belongs::no;
        // A payment that names its own client is settled, as that comes before invoice and
        // project. One without a client, on an invoice missing from the table, got here through
        // its project alone, and that holds only if the invoice is not listed.
        return invoice || !hasInvoice || MoneyRules::hasValue(payment.clientUuid)
                   ? Belongs::yes
                   : Belongs::unlessInvoiceListed;
    }

  private:
    // An unset uuid is nobody's, so it never matches; ClientAccount::of turns away an empty client
    // uuid before these tables are built.
    [[nodiscard]] bool isClients(const std::optional<QString>& uuid) const {
        return MoneyRules::hasValue(uuid) && *uuid == m_client;
    }

    // A reference, not a copy: the string passed to the constructor must outlive this object.
    const QString& m_client;
    // Views into the lists, which outlive the tables.
    QSet<QStringView> m_projects;
    QHash<QStringView, const Invoice *> m_invoices;
    std::vector<const Invoice *> m_ownInvoices;
};

QString withUnit(qint64 amount) {
    return Formats::money(amount) + u' ' + t("common.toman");
}

// The lowest qint64 has no positive counterpart, so negating it would overflow; it becomes the
// highest value, one short of its true size.
qint64 absoluteSaturating(qint64 amount) {
    if (amount == std::numeric_limits<qint64>::min()) return std::numeric_limits<qint64>::max();
    return amount < 0 ? -amount : amount;
}

// A width's position in the list becomes its column index, so a list passed here must follow the
// order of the table's headers.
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

// Looks at each payment instead of taking the last one, so the result does not depend on the
// vector being sorted. Stays empty when there are no payments or only transfers.
std::optional<QDateTime> ClientAccount::lastPaymentDate() const {
    std::optional<QDateTime> last;
    for (const PaymentRecord& p : payments) {
        if (isTransfer(p)) continue;
        if (!last || p.date > *last) last = p.date;
    }
    return last;
}

// Works on pointers into the given lists: it collects candidates, drops those whose invoice turns
// out to be another client's, sums, sorts, and only then copies. An empty uuid gives an empty
// account with zero sums.
ClientAccount ClientAccount::of(const QString& clientUuid, const std::vector<Invoice>& allInvoices,
                                const std::vector<Project>& allProjects,
                                const std::vector<PaymentRecord>& allPayments) {
    ClientAccount account;
    if (clientUuid.isEmpty()) return account;
    const AccountLinks links(clientUuid, allInvoices, allProjects);

    // Summed in list order, as saturating sums depend on it, then sorted as
    // pointers and copied once, in their final order.
    std::vector<const Invoice *> invoices = links.ownInvoices();
    // Order matters once a sum hits the limit: the maximum, then 5, then -5 ends at the maximum
    // less 5, while 5, -5 and then the maximum ends at the maximum.
    for (const Invoice *i : invoices)
        account.invoicedTotal = addSaturating(account.invoicedTotal, i->total());
    // Stable, so invoices issued at the same moment stay in list order.
    std::stable_sort(invoices.begin(), invoices.end(), [](const Invoice *a, const Invoice *b) {
        return a->issueDate < b->issueDate;
    });
    account.invoices.reserve(invoices.size());
    for (const Invoice *i : invoices) account.invoices.push_back(*i);

    std::vector<const PaymentRecord *> payments;
    // Invoices that, when listed, make the payments that wait on them another
    // client's; seldom any.
    QSet<QStringView> unsure;
    for (const PaymentRecord& p : allPayments) {
        // The continue goes on to the next payment, while each break only leaves the switch and
        // reaches the push_back below it.
        switch (links.belongs(p)) {
            case AccountLinks::Belongs::no:
                continue;
            case AccountLinks::Belongs::unlessInvoiceListed:
                unsure.insert(*p.invoiceUuid);
                break;
            case AccountLinks::Belongs::yes:
                break;
        }
        payments.push_back(&p);
    }
    // Costs a pass over the invoices only when some payment waits on one. An invoice that is
    // listed here yet missing from the tables has another client.
    if (!unsure.isEmpty()) {
        QSet<QStringView> listed;
        for (const Invoice& i : allInvoices)
            if (unsure.contains(i.uuid)) listed.insert(i.uuid);
        // The verdict was not stored with the pointer, so it is asked for again; it also
        // guarantees that invoiceUuid is set before it is read. Payments that were plainly the
        // client's stay, even if they name a listed invoice.
        std::erase_if(payments, [&links, &listed](const PaymentRecord *p) {
            return links.belongs(*p) == AccountLinks::Belongs::unlessInvoiceListed &&
                   listed.contains(*p->invoiceUuid);
        });
    }
    // Summed after the removal, so that payments of other clients do not count, and before the
    // sort, to keep list order. Transfers add with their sign.
    for (const PaymentRecord *p : payments)
        account.paidTotal = addSaturating(account.paidTotal, p->amount);
    std::stable_sort(
        payments.begin(), payments.end(),
        [](const PaymentRecord *a, const PaymentRecord *b) { return a->date < b->date; });
    account.payments.reserve(payments.size());
    for (const PaymentRecord *p : payments) account.payments.push_back(*p);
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

// Takes the lists and the date as arguments and reads only the language in force from outside. The
// full lists are needed beside the account: an invoice may have received money from payments
// outside it, and a payment may name an invoice that the account leaves out.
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
    // An overpaid account shows a balance of zero: 500 invoiced and 700 paid gives -200, printed
    // as 0. The label is the same text as balanceLabel, which pdfBlocks passes to the totals box.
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
        // Keeps the remainder between zero and the total: for 500 with 700 received it is 0, and
        // with -100 received it is 500, not 600. The inner max keeps the upper bound from falling
        // below the lower one, which std::clamp requires, when a total is negative.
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
        // insert would replace an earlier number, so the check keeps the first listed of repeated
        // uuids, as AccountLinks does.
        if (!numbers.contains(i.uuid)) numbers.insert(i.uuid, i.number);
    }
    for (const PaymentRecord& p : account.payments) {
        const bool transfer = isTransfer(p);
        // The end iterator stands both for a payment without an invoice and for one whose invoice
        // is not listed; either prints the no-invoice text.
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

// Uses the stored rows and totals, but looks up section titles and the empty-table texts when it
// runs.
QList<PdfBlock> ClientStatement::pdfBlocks(const PdfKit& kit) const {
    QList<PdfBlock> blocks;
    blocks.append(kit.header(title, headerLines));
    blocks.append(kit.spacer(14));
    blocks.append(kit.summaryCards(totals));
    blocks.append(kit.spacer(8));
    blocks.append(kit.sectionTitle(t("finance.tab_invoices")));
    // Seven widths for the seven invoiceHeaders; the fixed ones add up to 380. A column added in
    // build needs its width here, at the same place.
    blocks.append(kit.table(t("finance.empty_invoices"), invoiceHeaders, invoiceRows,
                            widthsOf({W::flex(2), W::fixed(62), W::fixed(62), W::fixed(66),
                                      W::fixed(66), W::fixed(66), W::fixed(58)})));
    blocks.append(kit.sectionTitle(t("finance.payments_section")));
    blocks.append(kit.table(t("clients.no_payments_yet"), paymentHeaders, paymentRows,
                            widthsOf({W::fixed(80), W::flex(2), W::flex(2), W::fixed(90)})));
    blocks.append(kit.spacer(6));
    blocks.append(kit.totalsBox(totals, balanceLabel));
    // Without payment details the section title goes too, so no heading is left standing over
    // nothing.
    if (!payTo.isEmpty()) {
        blocks.append(kit.sectionTitle(t("finance.pay_to")));
        blocks.append(kit.totalsBox(payTo));
    }
    return blocks;
}

// The client is taken by value because a coroutine keeps its parameters in its frame; a reference
// could dangle once the caller has gone on after the first suspension.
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
        // The builder holds its own copies of the kit and the statement, so it does not depend on
        // this coroutine's locals.
        PdfDocument document = kit.document(
            [kit, statement](const PdfPageContext&) { return statement.pdfBlocks(kit); });
        QCoro::Task<void> sharing = PdfKit::share(std::move(document), statement.fileName);
        co_await std::move(sharing);
    } catch (...) {
        // Catches failures from building the statement as well as from loading and sharing, so
        // whoever awaits the task sees it finish normally.
        reportPdfFailure("client statement", std::current_exception());
    }
}

// Holds for the whole process until it is set again, so a caller that replaces the loader has to
// put it back.
void ClientStatementTesting::setKitLoader(KitLoader loader) {
    kitLoader() = std::move(loader);
}
