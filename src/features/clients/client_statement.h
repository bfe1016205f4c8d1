#pragma once

#include "core/models/models.h"
#include "core/pdf/pdf_kit.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One client's money position: the invoices issued to them that count and
// the payments that belong to them. Sums are whole tomans and saturate,
// since they add up synced amounts.
struct ClientAccount {
    // Sent, partial, paid or overdue invoices whose own client is this one,
    // earliest issue first.
    std::vector<Invoice> invoices;
    // Payments whose own client, else their invoice's, else their project's
    // is this one, earliest first. Transfer records keep their signs.
    std::vector<PaymentRecord> payments;
    qint64 invoicedTotal = 0;
    qint64 paidTotal = 0;

    // invoicedTotal - paidTotal; negative when the client paid more.
    [[nodiscard]] qint64 balance() const;
    // By stored status: sent, partial or overdue.
    [[nodiscard]] int openInvoices() const;
    // The latest payment that is not half of a transfer.
    [[nodiscard]] std::optional<QDateTime> lastPaymentDate() const;
    [[nodiscard]] bool isEmpty() const { return invoices.empty() && payments.empty(); }

    [[nodiscard]] static ClientAccount of(const QString& clientUuid,
                                          const std::vector<Invoice>& allInvoices,
                                          const std::vector<Project>& allProjects,
                                          const std::vector<PaymentRecord>& allPayments);
    // Over the repositories' current lists.
    [[nodiscard]] static ClientAccount of(const QString& clientUuid);
};

// The statement's every text, fixed when it is built, in the language in force.
struct ClientStatement {
    QString title;
    QStringList headerLines;
    // invoiced, received, balance: the summary cards and the totals box.
    QList<PdfPair> totals;
    QString balanceLabel;
    QStringList invoiceHeaders;
    QList<QStringList> invoiceRows;
    QStringList paymentHeaders;
    QList<QStringList> paymentRows;
    QList<PdfPair> payTo;
    QString fileName;

    // now is the statement's date; senderName is empty without a signed-in user.
    [[nodiscard]] static ClientStatement build(const Client& client, const ClientAccount& account,
                                               const std::vector<Invoice>& allInvoices,
                                               const std::vector<PaymentRecord>& allPayments,
                                               const std::optional<QString>& senderName,
                                               const QList<PdfPair>& payTo, const QDateTime& now);
    [[nodiscard]] static QString fileNameFor(const QString& clientName);

    [[nodiscard]] QList<PdfBlock> pdfBlocks(const PdfKit& kit) const;
};

// Writes the client's statement as a PDF and hands it to the save panel.
// A failure shows "reports.pdf_failed" on the toolkit snack bar with one
// debug line; a cancelled panel shows nothing. Never throws.
QCoro::Task<void> exportClientStatement(Client client);

namespace ClientStatementTesting {
using KitLoader = std::function<QCoro::Task<PdfKit>(bool rtl)>;
// An empty loader restores PdfKit::load.
void setKitLoader(KitLoader loader);
}  // namespace ClientStatementTesting
