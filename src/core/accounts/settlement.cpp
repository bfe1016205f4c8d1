/*
 * Derives an invoice's status from the payment records that name it, and writes a transfer between
 * two invoices as two records with amounts of opposite sign. The status rule itself touches no
 * repository: resettle feeds it a sum over the payment list and stores its answer. Transferring
 * and undoing change the payment records first and re-settle afterwards, because resettle counts
 * whatever the repository holds at that moment. Deleting an invoice goes through the undo for its
 * linked records, so the invoice at the other end is re-settled as well.
 */
#include "core/accounts/settlement.h"

#include "core/finance/invoice_money.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"

#include <QDebug>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

using MoneyRules::hasValue;
using MoneyRules::isTransfer;

// The order of the tests decides the result. With a total of 1000, a sent invoice that has
// received 400 becomes partial and one that has received 1000 becomes paid, while an overdue one
// with 400 stays overdue.
std::optional<InvoiceStatus> Settlement::settledStatus(InvoiceStatus stored, bool hasPayments,
                                                       qint64 received, qint64 total,
                                                       bool paymentLeft) {
    if (stored == InvoiceStatus::voided || stored == InvoiceStatus::draft) return std::nullopt;
    // A status set by hand on an invoice nobody has paid through the app stands;
    // once a payment has left, an empty list means nothing is received.
    if (!hasPayments && !paymentLeft &&
        (stored == InvoiceStatus::paid || stored == InvoiceStatus::partial)) {
        return std::nullopt;
    }
    InvoiceStatus next;
    // Tested before overdue, so full payment ends that status too. A sent invoice with a total of
    // 0 passes here with nothing received and becomes paid.
    if (received >= total) {
        next = InvoiceStatus::paid;
    } else if (stored == InvoiceStatus::overdue) {
        next = InvoiceStatus::overdue;
    } else {
        // The sum can be negative when outgoing transfer records outweigh the rest; that counts as
        // nothing received.
        next = received <= 0 ? InvoiceStatus::sent : InvoiceStatus::partial;
    }
    // None for an unchanged status is what lets resettle skip the save.
    if (next == stored) return std::nullopt;
    return next;
}

// Whether payments exist is tracked apart from their sum, since records can cancel out: 500 in and
// 500 out leave 0 received but still count as payments, so a stored paid on a total of 500 goes
// back to sent.
bool Settlement::resettle(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                          const QString& invoiceUuid, bool paymentLeft) {
    const auto invoice = invoices.byUuid(invoiceUuid);
    if (!invoice) return false;
    bool hasPayments = false;
    qint64 received = 0;
    for (const PaymentRecord& payment : payments.items()) {
        // An empty optional equals no string, so payments without an invoice are skipped here.
        if (payment.invoiceUuid != invoiceUuid) continue;
        hasPayments = true;
        received = InvoiceMoney::addSaturating(received, payment.amount);
    }
    const auto next =
        settledStatus(invoice->status, hasPayments, received, invoice->total(), paymentLeft);
    if (!next) return false;
    invoices.save(invoice->copyWith(*next));
    return true;
}

std::optional<PaymentRecord> Settlement::latestOwnPayment(
    const std::vector<PaymentRecord>& payments, const QString& invoiceUuid) {
    // Points into the caller's vector, so no record is copied until the winner is returned.
    const PaymentRecord *latest = nullptr;
    for (const PaymentRecord& payment : payments) {
        if (payment.invoiceUuid != invoiceUuid || isTransfer(payment)) continue;
        // Strictly later only: among equal dates the first in the list wins.
        if (!latest || payment.date > latest->date) latest = &payment;
    }
    if (!latest) return std::nullopt;
    return *latest;
}

bool Settlement::transfer(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                          qint64 amount, const Invoice& source, const Invoice& target) {
    // The shared group is how undoTransfer later finds both records from either one.
    const QString group = newUuid();
    const QDateTime now = DeviceClock::now();

    // Negating the smallest qint64 would overflow, so that one amount becomes the largest value
    // instead.
    PaymentRecord outgoing{.uuid = newUuid(),
                           .amount = amount == std::numeric_limits<qint64>::min()
                                         ? std::numeric_limits<qint64>::max()
                                         : -amount,
                           .date = now,
                           .method = PayMethod::other,
                           .invoiceUuid = source.uuid,
                           .projectUuid = source.projectUuid,
                           .clientUuid = source.clientUuid,
                           .note = QString(),
                           .transferInvoiceUuid = target.uuid,
                           .transferGroupUuid = group};
    // The latest own payment's links are copied as they are, even empty ones.
    const auto list = payments.list();
    // The outgoing record starts with the source invoice's project and client; a payment made
    // directly on that invoice overrides both, so the money leaves under the links it came in
    // with.
    if (const auto latest = latestOwnPayment(*list, source.uuid)) {
        outgoing.projectUuid = latest->projectUuid;
        outgoing.clientUuid = latest->clientUuid;
    }
    const PaymentRecord incoming{.uuid = newUuid(),
                                 .amount = amount,
                                 .date = now,
                                 .method = PayMethod::other,
                                 .invoiceUuid = target.uuid,
                                 .projectUuid = target.projectUuid,
                                 .clientUuid = target.clientUuid,
                                 .note = QString(),
                                 .transferInvoiceUuid = source.uuid,
                                 .transferGroupUuid = group};

    // Tells the handler which save threw: if it was the first, the flag is still false and there
    // is no outgoing record to take back.
    bool outgoingSaved = false;
    try {
        payments.save(outgoing);
        outgoingSaved = true;
        payments.save(incoming);
    } catch (const std::exception& e) {
        qDebug().noquote() << "transfer failed:" << e.what();
        if (outgoingSaved) {
            try {
                payments.remove(outgoing.uuid);
            } catch (const std::exception& rollback) {
                qDebug().noquote() << "transfer rollback failed:" << rollback.what();
            }
        }
        return false;
    }
    // Both records are stored: the transfer has happened, whatever the re-settling does.
    settleOrRetry(payments, invoices, {source.uuid, target.uuid});
    return true;
}

void Settlement::settleOrRetry(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                               const QStringList& invoiceUuids) {
    QStringList failed;
    for (const QString& uuid : invoiceUuids) {
        // Each invoice has its own try, so a failure on the source does not keep the target from
        // being re-settled.
        try {
            resettle(payments, invoices, uuid);
        } catch (const std::exception& e) {
            qDebug().noquote() << "re-settling after a transfer failed:" << e.what();
            failed.append(uuid);
        }
    }
    if (failed.isEmpty()) return;
    // Tried again on the next change of either repository, once; a failure then arms it anew.
    auto *guard = new QObject(&invoices);
    // Shared because each connection below holds its own copy of the lambda, and both copies must
    // see the same flag.
    auto fired = std::make_shared<bool>(false);
    const auto retry = [guard, fired, &payments, &invoices, failed] {
        if (*fired) return;
        *fired = true;
        // Deletion waits for the event loop, so the connections are still live while the retry
        // saves; the flag set above makes signals from those saves return at once.
        guard->deleteLater();
        // Passes on just the invoices that failed, so a further failure arms a new guard for a
        // list that can shrink but not grow.
        settleOrRetry(payments, invoices, failed);
    };
    QObject::connect(&payments, &RecordRepoModel::itemsChanged, guard, retry);
    QObject::connect(&invoices, &RecordRepoModel::itemsChanged, guard, retry);
    // The guard is a child of the invoice repository and goes with it. The payment repository
    // needs this connection, or a later signal from the invoices would run the lambda with a
    // dangling reference.
    QObject::connect(&payments, &QObject::destroyed, guard, [guard] { delete guard; });
}

bool Settlement::undoTransfer(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                              const PaymentRecord& record) {
    if (!isTransfer(record)) return false;
    const QString group = *record.transferGroupUuid;
    try {
        const auto list = payments.list();
        QStringList invoiceUuids;
        // Uuids are gathered before the first removal, so the loop over the list is finished when
        // the repository starts to change.
        std::vector<QString> legs;
        for (const PaymentRecord& payment : *list) {
            if (payment.transferGroupUuid != group) continue;
            legs.push_back(payment.uuid);
            if (hasValue(payment.invoiceUuid) && !invoiceUuids.contains(*payment.invoiceUuid))
                invoiceUuids.append(*payment.invoiceUuid);
        }
        // Every leg goes before any invoice is re-settled; otherwise a sum could still include a
        // leg about to be removed. An invoice paid by a transfer alone then has no payments, and
        // the true passed below moves it from paid to sent.
        for (const QString& uuid : legs) payments.remove(uuid);
        // A leg has left each of these invoices.
        for (const QString& uuid : invoiceUuids) resettle(payments, invoices, uuid, true);
        return true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "undoing a transfer failed:" << e.what();
        return false;
    }
}

void Settlement::deleteInvoiceCascade(EntityRepo<PaymentRecord>& payments,
                                      EntityRepo<Invoice>& invoices, const QString& invoiceUuid) {
    // Read up front for the project and client handed to its payments below. If no such invoice is
    // found, payments lacking those links are saved with them empty.
    const auto invoice = invoices.byUuid(invoiceUuid);
    // Both lists hold copies, so the undoing and saving below can change the repository while they
    // are walked.
    std::vector<PaymentRecord> own;
    std::vector<PaymentRecord> transfers;
    for (const PaymentRecord& payment : *payments.list()) {
        if (payment.invoiceUuid != invoiceUuid) continue;
        (isTransfer(payment) ? transfers : own).push_back(payment);
    }
    for (const PaymentRecord& leg : transfers) {
        // Undoing an earlier group may already have taken this leg.
        if (!payments.byUuid(leg.uuid)) continue;
        // Going on would leave the other invoice a leg whose partner is gone.
        if (!undoTransfer(payments, invoices, leg))
            throw std::runtime_error("undoing a transfer of the invoice failed");
    }
    for (PaymentRecord payment : own) {
        if (!hasValue(payment.projectUuid))
            payment.projectUuid = invoice ? invoice->projectUuid : std::nullopt;
        if (!hasValue(payment.clientUuid))
            payment.clientUuid = invoice ? invoice->clientUuid : std::nullopt;
        payment.invoiceUuid = std::nullopt;
        payments.save(payment);
    }
    // Comes last, so an exception from any earlier step leaves the invoice in place.
    invoices.remove(invoiceUuid);
}

QString Settlement::transferLabel(const std::vector<Invoice>& invoices,
                                  const PaymentRecord& record) {
    const auto other = findByUuid(invoices, record.transferInvoiceUuid);
    const QString number =
        other ? other->number : Localization::text("finance.transfer_unknown_invoice");
    // The sign tells the direction, as the source's record carries the negated amount. A record
    // that is no transfer gets the incoming wording.
    const bool outgoing = isTransfer(record) && record.amount < 0;
    return localizationProvider().t(outgoing ? QStringLiteral("finance.transfer_out_note")
                                             : QStringLiteral("finance.transfer_in_note"),
                                    {{QStringLiteral("invoice"), number}});
}

qint64 Settlement::remainingOf(const Invoice& invoice, const std::vector<PaymentRecord>& payments) {
    return MoneyRules::remaining(invoice, MoneyRules::received(invoice.uuid, payments));
}

// For a surplus of 300 and open invoices that still need 200, 900 and 300, the result is the one
// needing 300, then the one needing 900.
std::vector<Settlement::Target> Settlement::surplusTargets(
    const std::vector<Invoice>& invoices, const std::vector<PaymentRecord>& payments,
    const QString& sourceUuid, qint64 surplus) {
    std::vector<Target> targets;
    // Without this, a surplus of 0 would match open invoices that need nothing.
    if (surplus <= 0) return targets;
    // Grouped once up front, so each invoice costs a lookup and not another walk through the
    // payments as in remainingOf.
    const auto received = InvoiceMoney::receivedByInvoice(payments);
    for (const Invoice& invoice : invoices) {
        if (invoice.uuid == sourceUuid || !MoneyRules::isOpen(invoice.status)) continue;
        const qint64 remaining = MoneyRules::remaining(invoice, received.value(invoice.uuid));
        if (remaining >= surplus) targets.push_back({invoice, remaining});
    }
    // Stable, so invoices that need the same amount keep their list order.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target& a, const Target& b) { return a.remaining < b.remaining; });
    return targets;
}
