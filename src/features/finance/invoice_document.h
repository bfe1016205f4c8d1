#pragma once

#include "core/models/models.h"
#include "core/pdf/pdf_kit.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <vector>

class QQmlEngine;
class QJSEngine;

// An invoice as handed to a client, from the invoice form's current values
// (saved or not): as text for the clipboard and as a PDF. Both end with the
// user's payment details.
namespace InvoiceDocument {

using PayRows = QList<QPair<QString, QString>>;

// One line per part, each ended by a line break.
[[nodiscard]] QString text(const Invoice& invoice, const std::vector<Client>& clients,
                           const PayRows& payTo);
// The document's body. payments: the whole list; the invoice's own are
// listed oldest first.
[[nodiscard]] QList<PdfBlock> build(const PdfKit& kit, const Invoice& invoice,
                                    const std::vector<Client>& clients,
                                    const std::vector<Project>& projects,
                                    const std::vector<PaymentRecord>& payments,
                                    const std::vector<Invoice>& invoices, const PayRows& payTo);
// The number made safe for a file name, "invoice" when nothing is left.
[[nodiscard]] QString fileName(const Invoice& invoice);
// Reads the lists now, then writes and shares the PDF; a failure shows
// "reports.pdf_failed" on the toolkit snack bar. Never throws.
QCoro::Task<void> exportPdf(Invoice invoice);

}  // namespace InvoiceDocument

// The invoice form's copy and PDF buttons: InvoiceDocuments.text(invoice)
// and InvoiceDocuments.exportPdf(invoice), the invoice as its record map.
class InvoiceDocuments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static InvoiceDocuments *create(QQmlEngine *, QJSEngine *);

    // Empty for a map that is no invoice.
    Q_INVOKABLE [[nodiscard]] QString text(const QVariantMap& invoice) const;
    Q_INVOKABLE void exportPdf(const QVariantMap& invoice);
};
