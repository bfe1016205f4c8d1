#pragma once

#include "core/models/models.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

template <class T>
class EntityRepo;

// Keeps an invoice's stored status in step with the money recorded against it
// and moves a surplus between invoices as a linked pair of payment records.
// Every operation reads the repositories' current lists when it needs them and
// writes only through them, so each write is stamped, synced and published.
// The payment repository comes first, the invoice repository second.
class Settlement {
  public:
    // Derives the status from the payments and saves it when it changed; true
    // when it wrote. A hand-set paid or partial on an invoice without payments
    // stands, unless `paymentLeft`: a payment has just been deleted, moved or
    // undone, so "no payments" means nothing is received any more. Draft and
    // voided are never touched, overdue is never written. Write failures
    // reach the caller.
    static bool resettle(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                         const QString& invoiceUuid, bool paymentLeft = false);

    // The pure rule of resettle: the status to store, or none to leave it.
    [[nodiscard]] static std::optional<InvoiceStatus> settledStatus(InvoiceStatus stored,
                                                                    bool hasPayments,
                                                                    qint64 received, qint64 total,
                                                                    bool paymentLeft);

    // Moves amount from source to target: an outgoing record on the source and
    // an incoming one on the target, sharing a fresh group uuid. True when both
    // were saved, false after a rollback. The two invoices are re-settled; one
    // whose re-settling fails is re-settled on the next change of either
    // repository, as the records it counts are stored.
    static bool transfer(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                         qint64 amount, const Invoice& source, const Invoice& target);

    // Removes every record of the record's transfer group and re-settles their
    // invoices. False when the record has no group or a step failed; removals
    // already made stay made.
    static bool undoTransfer(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                             const PaymentRecord& record);

    // Deletes an invoice without losing its money: its transfers are undone,
    // its other payments kept without invoice (taking the invoice's project and
    // client where they have none), then the invoice goes. Throws at the first
    // failure, the invoice kept when an undo failed.
    static void deleteInvoiceCascade(EntityRepo<PaymentRecord>& payments,
                                     EntityRepo<Invoice>& invoices, const QString& invoiceUuid);

    // Re-settles each invoice, catching failures; those that failed are tried
    // again on the next change of either repository.
    static void settleOrRetry(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                              const QStringList& invoiceUuids);

    // The description of a transfer record: "to/from invoice N".
    [[nodiscard]] static QString transferLabel(const std::vector<Invoice>& invoices,
                                               const PaymentRecord& record);

    // The own payment (not a transfer record) of the invoice with the greatest
    // date; the first in list order among equal dates.
    [[nodiscard]] static std::optional<PaymentRecord> latestOwnPayment(
        const std::vector<PaymentRecord>& payments, const QString& invoiceUuid);

    // Total minus received, not clamped.
    [[nodiscard]] static qint64 remainingOf(const Invoice& invoice,
                                            const std::vector<PaymentRecord>& payments);

    // An invoice that can take a surplus, with what it still needs.
    struct Target {
        Invoice invoice;
        qint64 remaining = 0;
    };
    // Every open invoice but the source that needs at least the surplus,
    // smallest remainder first. One pass over the payments.
    [[nodiscard]] static std::vector<Target> surplusTargets(
        const std::vector<Invoice>& invoices, const std::vector<PaymentRecord>& payments,
        const QString& sourceUuid, qint64 surplus);
};
