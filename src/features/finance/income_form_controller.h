#pragma once

#include "core/models/models.h"
#include "core/shared/income_tile_state.h"
#include "features/finance/finance_record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

// One income sheet: the working values of a new or edited payment and its
// save. The project and invoice lists are read once, when it opens; links
// to records not in them become none.
class IncomeFormController : public FinanceRecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY opened)
    Q_PROPERTY(QString title READ title NOTIFY opened)
    Q_PROPERTY(int method READ method WRITE setMethod NOTIFY methodChanged)
    Q_PROPERTY(QVariantList methodOptions READ methodOptions CONSTANT)
    Q_PROPERTY(QVariantList invoiceOptions READ invoiceOptions NOTIFY opened)
    Q_PROPERTY(QVariant invoiceValue READ invoiceValue WRITE setInvoiceValue NOTIFY invoiceChanged)

  public:
    explicit IncomeFormController(QObject *parent = nullptr);

    // existingUuid: the edited record's; empty or unknown opens a new record.
    Q_INVOKABLE void open(const QString& existingUuid, const QString& presetInvoiceUuid,
                          const QString& presetProjectUuid);
    void openWith(const std::optional<PaymentRecord>& existing,
                  const std::optional<QString>& presetInvoiceUuid,
                  const std::optional<QString>& presetProjectUuid);

    // Checks the amount, writes the record and re-settles the invoices it
    // touches: the new one, then the one it left. True once saved; a refusal
    // or failure is reported through failed(key) and keeps every value.
    // Ignored while busy, which stays set after a success: the sheet then closes.
    Q_INVOKABLE bool save();

    [[nodiscard]] bool isNew() const { return !m_existing.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] int method() const { return int(m_method); }
    void setMethod(int method);
    [[nodiscard]] QVariantList methodOptions() const;
    [[nodiscard]] QVariantList invoiceOptions() const { return m_invoiceOptions; }
    [[nodiscard]] QVariant invoiceValue() const;
    void setInvoiceValue(const QVariant& value);

    [[nodiscard]] std::optional<QString> invoiceUuid() const { return m_invoiceUuid; }
    // The record a save would write now.
    [[nodiscard]] PaymentRecord buildRecord(qint64 amount) const;

  signals:
    void methodChanged();
    void invoiceChanged();

  private:
    std::optional<PaymentRecord> m_existing;
    FinanceForm::KeptOptions m_keptInvoices;
    QVariantList m_invoiceOptions;
    PayMethod m_method = PayMethod::card;
    std::optional<QString> m_invoiceUuid;
};

// Deleting an income: a transfer record undoes its whole transfer; a plain
// one goes without undo and re-settles its invoice.
class IncomeRemoval : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    // Whether the record (uuid or map) is a transfer record; asks which question to show.
    Q_INVOKABLE [[nodiscard]] bool isTransfer(const QVariant& record) const;
    // After the view's confirmation: {removed: bool, failure: the toast's
    // translation key, empty when there is nothing to say}. A record already
    // gone is not removed and says nothing.
    Q_INVOKABLE [[nodiscard]] QVariantMap remove(const QVariant& record);

    // The same without a view; throws what the repositories throw, except
    // that a failed undo of a transfer answers false.
    static bool removeIncome(const PaymentRecord& record);
};
