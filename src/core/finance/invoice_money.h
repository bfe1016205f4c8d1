#pragma once

#include "core/models/models.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The money rules every finance view shares, over plain record lists so that
// the settlement, the filter and the client account read them alike. Amounts
// come from synced records, so sums saturate at the 64-bit limits instead of
// wrapping.
namespace InvoiceMoney {

[[nodiscard]] qint64 addSaturating(qint64 a, qint64 b);
[[nodiscard]] qint64 subtractSaturating(qint64 a, qint64 b);
[[nodiscard]] qint64 multiplySaturating(qint64 a, qint64 b);

// The sum of the payments whose invoice is this one, transfer records included.
[[nodiscard]] qint64 receivedOf(const QString& invoiceUuid,
                                const std::vector<PaymentRecord>& payments);
// invoice uuid -> received, in one pass over the payments.
[[nodiscard]] QHash<QString, qint64> receivedByInvoice(const std::vector<PaymentRecord>& payments);
// What each invoice received, by its place in invoices; valid until the next
// call.
[[nodiscard]] const std::vector<qint64>& receivedByRow(const std::vector<Invoice>& invoices,
                                                       const std::vector<PaymentRecord>& payments);

}  // namespace InvoiceMoney

// Overdue while open and past its due date; the stored status otherwise.
// Lateness is shown, never stored.
[[nodiscard]] InvoiceStatus effectiveStatus(const Invoice& invoice);

// The client of the project with that uuid, or none.
[[nodiscard]] std::optional<QString> clientOfProject(const std::vector<Project>& projects,
                                                     const std::optional<QString>& projectUuid);
// A payment's own project, else its invoice's. A payment whose invoice is not
// in the list counts as one without invoice.
[[nodiscard]] std::optional<QString> incomeProject(const PaymentRecord& payment,
                                                   const std::vector<Invoice>& invoices);
// A payment's own client, else its invoice's, else that of its incomeProject.
[[nodiscard]] std::optional<QString> incomeClient(const PaymentRecord& payment,
                                                  const std::vector<Invoice>& invoices,
                                                  const std::vector<Project>& projects);
