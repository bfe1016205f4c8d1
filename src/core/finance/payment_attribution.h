#pragma once

#include "core/finance/money_rules.h"
#include "core/models/models.h"

#include <QSet>
#include <QString>

#include <optional>

// Which project and which client a payment counts for. Each screen has its
// own rule, named here once:
// - the project card and detail page: its own project only;
// - the dossier: its own project, or an invoice of the project;
// - the full rule (finance filter and exports, client account): its own
//   project, else its invoice's; its own client, else its invoice's, else
//   the client of that project;
// - the reports: its own project or its invoice's, and for a payment without
//   project its own client or its invoice's;
// - the client card: its own client, and the client of its own project.
// The invoice of a payment is handed in (null when it has none or it is
// gone), so long lists look it up once.
namespace PaymentAttribution {

// The project card's and detail page's project: its own, when it has one.
[[nodiscard]] std::optional<QString> ownProject(const PaymentRecord& payment);
// The same without a copy: the payment's own project uuid, or null.
[[nodiscard]] const QString *ownProjectOf(const PaymentRecord& payment);
// The project card and detail page.
[[nodiscard]] bool countsForOwnProject(const PaymentRecord& payment, const QString& projectUuid);

// The dossier; projectInvoices holds the uuids of the project's invoices.
[[nodiscard]] bool countsForDossier(const PaymentRecord& payment, const QString& projectUuid,
                                    const QSet<QString>& projectInvoices);

// The full rule's project.
[[nodiscard]] std::optional<QString> fullProject(const PaymentRecord& payment,
                                                 const Invoice *invoice);
// The same as a pointer into the records (none: nullptr), copying no uuid.
[[nodiscard]] const QString *fullProjectOf(const PaymentRecord& payment, const Invoice *invoice);

// The full rule's client; clientOfProject(uuid) gives a project's client or none.
template <class ClientOfProject>
[[nodiscard]] std::optional<QString> fullClient(const PaymentRecord& payment,
                                                const Invoice *invoice,
                                                ClientOfProject&& clientOfProject) {
    if (MoneyRules::hasValue(payment.clientUuid)) return payment.clientUuid;
    if (invoice && MoneyRules::hasValue(invoice->clientUuid)) return invoice->clientUuid;
    const std::optional<QString> project = fullProject(payment, invoice);
    if (!MoneyRules::hasValue(project)) return std::nullopt;
    std::optional<QString> client = clientOfProject(*project);
    if (!MoneyRules::hasValue(client)) return std::nullopt;
    return client;
}

// Whether the full rule's client is `client` (never empty), copying no uuid:
// for a pass over many payments. isClientsProject(uuid) tells whether a
// project is that client's.
template <class IsClientsProject>
[[nodiscard]] bool fullClientIs(const PaymentRecord& payment, const Invoice *invoice,
                                const QString& client, IsClientsProject&& isClientsProject) {
    if (MoneyRules::hasValue(payment.clientUuid)) return *payment.clientUuid == client;
    if (invoice && MoneyRules::hasValue(invoice->clientUuid)) return *invoice->clientUuid == client;
    const QString *project = fullProjectOf(payment, invoice);
    return project && isClientsProject(*project);
}

// The reports' links: the project, and the client that counts when the
// project is none.
struct ReportLinks {
    std::optional<QString> project;
    std::optional<QString> client;
};
[[nodiscard]] ReportLinks forReports(const PaymentRecord& payment, const Invoice *invoice);

// The client card's clients: its own, and that of its own project when it
// is another (either may be none).
struct CardClients {
    std::optional<QString> own;
    std::optional<QString> viaProject;
};
template <class ClientOfProject>
[[nodiscard]] CardClients forClientCard(const PaymentRecord& payment,
                                        ClientOfProject&& clientOfProject) {
    CardClients out;
    if (MoneyRules::hasValue(payment.clientUuid)) out.own = payment.clientUuid;
    if (MoneyRules::hasValue(payment.projectUuid)) {
        std::optional<QString> client = clientOfProject(*payment.projectUuid);
        if (MoneyRules::hasValue(client) && client != out.own) out.viaProject = std::move(client);
    }
    return out;
}

}  // namespace PaymentAttribution
