#pragma once

#include "core/models/models.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The money and status rules every screen reads: one home each, so the
// finance tab, the summary, the client sheet, the project pages, the
// dashboard, the reports and the calendar count an invoice alike.
namespace MoneyRules {

// Sent, partial or overdue: money is still expected on it.
[[nodiscard]] bool isOpen(InvoiceStatus status);

// A link or group that is missing or empty points nowhere.
[[nodiscard]] bool hasValue(const std::optional<QString>& text);

// One record of a surplus moved between two invoices.
[[nodiscard]] bool isTransfer(const PaymentRecord& payment);

// The local calendar day a stored moment falls on. A due date synced from
// another zone (…T21:00:00Z) is due on the day it shows here.
[[nodiscard]] QDate dueDay(const QDateTime& moment);

// Overdue while open and due before today's local midnight; the stored
// status otherwise. Lateness is shown, never stored.
[[nodiscard]] InvoiceStatus effectiveStatus(const Invoice& invoice, const QDateTime& startOfToday);

// Whole days from the due day to today; 0 without a due date.
[[nodiscard]] qint64 daysLate(const Invoice& invoice, const QDate& today);

// The sum of the payments whose invoice is this one, transfer records included.
[[nodiscard]] qint64 received(const QString& invoiceUuid,
                              const std::vector<PaymentRecord>& payments);
// Total minus received, not clamped: negative on an overpaid invoice.
[[nodiscard]] qint64 remaining(const Invoice& invoice, qint64 received);
// What is still to come: the remainder, never below 0.
[[nodiscard]] qint64 remainingClamped(const Invoice& invoice, qint64 received);

}  // namespace MoneyRules
