/*
 * Resolves a payment's project and client from its own links first, then from its invoice where
 * the rule allows it. The pointer forms return addresses inside the records passed in, so they
 * hold only while those records stand unchanged.
 */
#include "core/finance/payment_attribution.h"

namespace PaymentAttribution {

using MoneyRules::hasValue;

const QString *ownProjectOf(const PaymentRecord& payment) {
    return hasValue(payment.projectUuid) ? &*payment.projectUuid : nullptr;
}

std::optional<QString> ownProject(const PaymentRecord& payment) {
    if (const QString *project = ownProjectOf(payment)) return *project;
    return std::nullopt;
}

bool countsForOwnProject(const PaymentRecord& payment, const QString& projectUuid) {
    // A payment without a project gives nullopt, which equals no uuid, not even an empty one.
    return ownProject(payment) == projectUuid;
}

bool countsForDossier(const PaymentRecord& payment, const QString& projectUuid,
                      const QSet<QString>& projectInvoices) {
    // The invoice counts even when the payment names another project of its own.
    return countsForOwnProject(payment, projectUuid) ||
           (payment.invoiceUuid && projectInvoices.contains(*payment.invoiceUuid));
}

std::optional<QString> fullProject(const PaymentRecord& payment, const Invoice *invoice) {
    const QString *project = fullProjectOf(payment, invoice);
    return project ? std::optional<QString>(*project) : std::nullopt;
}

const QString *fullProjectOf(const PaymentRecord& payment, const Invoice *invoice) {
    if (hasValue(payment.projectUuid)) return &*payment.projectUuid;
    if (!invoice || !hasValue(invoice->projectUuid)) return nullptr;
    return &*invoice->projectUuid;
}

ReportLinks forReports(const PaymentRecord& payment, const Invoice *invoice) {
    // Without an invoice the payment's own link is passed on even if empty, and the null invoice
    // is not dereferenced.
    const bool ownProject = hasValue(payment.projectUuid) || !invoice;
    const bool ownClient = hasValue(payment.clientUuid) || !invoice;
    return {ownProject ? payment.projectUuid : invoice->projectUuid,
            ownClient ? payment.clientUuid : invoice->clientUuid};
}

}  // namespace PaymentAttribution
