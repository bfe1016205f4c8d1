/*
 * Tells from an invoice's status, due date and payments whether it is open, late or still owed
 * money, keeping no state. Sums and differences go through InvoiceMoney, so they saturate. Callers
 * hand in the current day and the amount received, so one value can serve a whole list.
 */
#include "core/finance/money_rules.h"

#include "core/finance/invoice_money.h"

namespace MoneyRules {

bool isOpen(InvoiceStatus status) {
    return status == InvoiceStatus::sent || status == InvoiceStatus::partial ||
           status == InvoiceStatus::overdue;
}

bool hasValue(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

bool isTransfer(const PaymentRecord& payment) {
    return hasValue(payment.transferGroupUuid);
}

QDate dueDay(const QDateTime& moment) {
    return moment.toLocalTime().date();
}

InvoiceStatus effectiveStatus(const Invoice& invoice, const QDateTime& startOfToday) {
    // Strictly before: an invoice due exactly at today's midnight is not overdue yet.
    if (isOpen(invoice.status) && invoice.dueDate && *invoice.dueDate < startOfToday)
        return InvoiceStatus::overdue;
    return invoice.status;
}

// Negative while the due day is ahead: due on the 10th, read on the 8th, gives -2.
qint64 daysLate(const Invoice& invoice, const QDate& today) {
    // Calendar days, so a daylight-saving change inside the span counts no day short.
    return invoice.dueDate ? dueDay(*invoice.dueDate).daysTo(today) : 0;
}

qint64 received(const QString& invoiceUuid, const std::vector<PaymentRecord>& payments) {
    return InvoiceMoney::receivedOf(invoiceUuid, payments);
}

qint64 remaining(const Invoice& invoice, qint64 received) {
    return InvoiceMoney::subtractSaturating(invoice.total(), received);
}

qint64 remainingClamped(const Invoice& invoice, qint64 received) {
    const qint64 left = remaining(invoice, received);
    return left < 1 ? 0 : left;
}

}  // namespace MoneyRules
