#pragma once

#include "core/models/models.h"
#include "support/test_uuid.h"

// Invoice n, numbered "1404-000n", issued 2026-01-05, with one item worth
// total; client and project by number when given.
[[nodiscard]] inline Invoice testInvoice(int n, qint64 total, InvoiceStatus status, int client = 0,
                                         int project = 0) {
    Invoice i;
    i.uuid = uuidOf(n);
    i.number = QStringLiteral("1404-%1").arg(n, 4, 10, QLatin1Char('0'));
    i.issueDate = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
    if (total != 0) i.items = {InvoiceItem{QStringLiteral("work"), 1, total}};
    i.status = status;
    if (client) i.clientUuid = uuidOf(client);
    if (project) i.projectUuid = uuidOf(project);
    return i;
}

// Payment n of amount on invoice invoiceN (none for 0), on 2026-01-06 unless dated.
[[nodiscard]] inline PaymentRecord testPayment(int n, int invoiceN, qint64 amount,
                                               QDateTime date = {}) {
    PaymentRecord p;
    p.uuid = uuidOf(n);
    p.amount = amount;
    p.date = date.isValid() ? date : QDateTime(QDate(2026, 1, 6), QTime(9, 0));
    if (invoiceN) p.invoiceUuid = uuidOf(invoiceN);
    return p;
}
