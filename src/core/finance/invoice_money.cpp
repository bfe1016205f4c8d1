#include "core/finance/invoice_money.h"

#include "core/finance/payment_attribution.h"
#include "core/models/list_revision.h"
#include "core/models/uuid_index.h"

#include <limits>

namespace {

// A link that is missing or empty points nowhere.
bool isSet(const std::optional<QString>& uuid) {
    return MoneyRules::hasValue(uuid);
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
    // A list a repository handed out never changes while its address and
    // revision stand, so the sums made over it last time still hold: a tab
    // rebuilt for a query or a filter reads them again without hashing every
    // payment. Any other list has them made each time.
    struct Kept {
        const void *list = nullptr;
        quint64 revision = 0;
        QHash<QString, qint64> sums;
    };
    static Kept kept;
    const quint64 revision = ListRevision::of(&payments);
    if (revision != 0 && kept.list == &payments && kept.revision == revision) return kept.sums;
    QHash<QString, qint64> received;
    // Most payments name an invoice: sized once instead of growing by steps.
    received.reserve(qsizetype(payments.size()));
    for (const PaymentRecord& payment : payments) {
        if (!isSet(payment.invoiceUuid)) continue;
        qint64& sum = received[*payment.invoiceUuid];
        sum = addSaturating(sum, payment.amount);
    }
    kept = revision != 0 ? Kept{&payments, revision, received} : Kept{};
    return received;
}

const std::vector<qint64>& receivedByRow(const std::vector<Invoice>& invoices,
                                         const std::vector<PaymentRecord>& payments) {
    // Kept while both lists stand (their addresses and revisions), as the
    // sums by uuid are: a rebuild for a query, a filter or another record
    // reads one flat array instead of looking every invoice up by uuid.
    struct Kept {
        const void *invoices = nullptr;
        quint64 invoicesRevision = 0;
        const void *payments = nullptr;
        quint64 paymentsRevision = 0;
        std::vector<qint64> rows;
    };
    static Kept kept;
    const quint64 invoicesRevision = ListRevision::of(&invoices);
    const quint64 paymentsRevision = ListRevision::of(&payments);
    const bool keepable = invoicesRevision != 0 && paymentsRevision != 0;
    if (keepable && kept.invoices == &invoices && kept.invoicesRevision == invoicesRevision &&
        kept.payments == &payments && kept.paymentsRevision == paymentsRevision &&
        kept.rows.size() == invoices.size())
        return kept.rows;
    const QHash<QString, qint64> received = receivedByInvoice(payments);
    kept = keepable ? Kept{&invoices, invoicesRevision, &payments, paymentsRevision, {}} : Kept{};
    kept.rows.reserve(invoices.size());
    for (const Invoice& invoice : invoices) kept.rows.push_back(received.value(invoice.uuid, 0));
    return kept.rows;
}

}  // namespace InvoiceMoney

InvoiceStatus effectiveStatus(const Invoice& invoice) {
    return MoneyRules::effectiveStatus(invoice, startOfToday());
}

std::optional<QString> clientOfProject(const std::vector<Project>& projects,
                                       const std::optional<QString>& projectUuid) {
    if (!isSet(projectUuid)) return std::nullopt;
    const auto project = findByUuid(projects, projectUuid);
    if (!project || !isSet(project->clientUuid)) return std::nullopt;
    return project->clientUuid;
}

namespace {

// The payment's invoice in the list, if it names one.
std::optional<Invoice> invoiceOf(const PaymentRecord& payment,
                                 const std::vector<Invoice>& invoices) {
    if (!isSet(payment.invoiceUuid)) return std::nullopt;
    return findByUuid(invoices, payment.invoiceUuid);
}

}  // namespace

std::optional<QString> incomeProject(const PaymentRecord& payment,
                                     const std::vector<Invoice>& invoices) {
    if (isSet(payment.projectUuid)) return payment.projectUuid;
    const auto invoice = invoiceOf(payment, invoices);
    return PaymentAttribution::fullProject(payment, invoice ? &*invoice : nullptr);
}

std::optional<QString> incomeClient(const PaymentRecord& payment,
                                    const std::vector<Invoice>& invoices,
                                    const std::vector<Project>& projects) {
    if (isSet(payment.clientUuid)) return payment.clientUuid;
    const auto invoice = invoiceOf(payment, invoices);
    return PaymentAttribution::fullClient(
        payment, invoice ? &*invoice : nullptr,
        [&projects](const QString& project) { return clientOfProject(projects, project); });
}
