#include "core/finance/invoice_money.h"

#include "core/repos/repos.h"

#include <limits>

namespace {

// A link that is missing or empty points nowhere.
bool isSet(const std::optional<QString>& uuid) {
    return uuid && !uuid->isEmpty();
}

}  // namespace

namespace InvoiceMoney {

qint64 addSaturating(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 subtractSaturating(qint64 a, qint64 b) {
    qint64 difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 multiplySaturating(qint64 a, qint64 b) {
    qint64 product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max()
                              : std::numeric_limits<qint64>::min();
}

qint64 receivedOf(const QString& invoiceUuid, const std::vector<PaymentRecord>& payments) {
    qint64 received = 0;
    for (const PaymentRecord& payment : payments) {
        if (payment.invoiceUuid == invoiceUuid) received = addSaturating(received, payment.amount);
    }
    return received;
}

QHash<QString, qint64> receivedByInvoice(const std::vector<PaymentRecord>& payments) {
    QHash<QString, qint64> received;
    for (const PaymentRecord& payment : payments) {
        if (!isSet(payment.invoiceUuid)) continue;
        qint64& sum = received[*payment.invoiceUuid];
        sum = addSaturating(sum, payment.amount);
    }
    return received;
}

}  // namespace InvoiceMoney

InvoiceStatus effectiveStatus(const Invoice& invoice) {
    return invoice.isOverdue() ? InvoiceStatus::overdue : invoice.status;
}

std::optional<QString> clientOfProject(const std::vector<Project>& projects,
                                       const std::optional<QString>& projectUuid) {
    if (!isSet(projectUuid)) return std::nullopt;
    const auto project = findByUuid(projects, projectUuid);
    if (!project || !isSet(project->clientUuid)) return std::nullopt;
    return project->clientUuid;
}

std::optional<QString> incomeProject(const PaymentRecord& payment,
                                     const std::vector<Invoice>& invoices) {
    if (isSet(payment.projectUuid)) return payment.projectUuid;
    if (!isSet(payment.invoiceUuid)) return std::nullopt;
    const auto invoice = findByUuid(invoices, payment.invoiceUuid);
    if (!invoice || !isSet(invoice->projectUuid)) return std::nullopt;
    return invoice->projectUuid;
}

std::optional<QString> incomeClient(const PaymentRecord& payment,
                                    const std::vector<Invoice>& invoices,
                                    const std::vector<Project>& projects) {
    if (isSet(payment.clientUuid)) return payment.clientUuid;
    if (isSet(payment.invoiceUuid)) {
        const auto invoice = findByUuid(invoices, payment.invoiceUuid);
        if (invoice && isSet(invoice->clientUuid)) return invoice->clientUuid;
    }
    return clientOfProject(projects, incomeProject(payment, invoices));
}
