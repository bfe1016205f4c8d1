#pragma once

#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

class QQmlEngine;
class QJSEngine;

// The one label of each invoice status, payment method and expense category,
// the one colour of each status, and the payment reminder. Labels are
// translated at each call, so a language switch shows at the next rebuild.
[[nodiscard]] QString invoiceStatusLabel(InvoiceStatus status);
// Opaque; views that tint apply their own opacity.
[[nodiscard]] QColor invoiceStatusColor(InvoiceStatus status);
[[nodiscard]] QString payMethodLabel(PayMethod method);
[[nodiscard]] QString expenseCategoryLabel(ExpenseCategory category);
// "finance.reminder_message" with the amount grouped in the language's digits
// and the invoice numbers joined as stored ("، " under fa, ", " otherwise).
[[nodiscard]] QString paymentReminderText(qint64 amount, const QString& clientName,
                                          const QStringList& invoiceNumbers,
                                          const QString& senderName);

// The same for views: FinanceVocab.statusLabel(status) and so on, the enums
// given by their index.
class FinanceVocab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static FinanceVocab *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE [[nodiscard]] QString statusLabel(int status) const;
    Q_INVOKABLE [[nodiscard]] QColor statusColor(int status) const;
    Q_INVOKABLE [[nodiscard]] QString methodLabel(int method) const;
    Q_INVOKABLE [[nodiscard]] QString categoryLabel(int category) const;
    Q_INVOKABLE [[nodiscard]] QString reminderText(qint64 amount, const QString& clientName,
                                                   const QStringList& invoiceNumbers,
                                                   const QString& senderName) const;
};
