#pragma once

#include "core/models/models.h"
#include "features/ledger/ledger_record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>

// The ledger entry sheet: a new entry (which may become a monthly rule) or a
// stored one. Holds the values while the sheet is open.
class LedgerEntryFormController : public LedgerRecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime presetDate READ presetDate WRITE setPresetDate NOTIFY presetDateChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(bool paid READ paid WRITE setPaid NOTIFY paidChanged)
    Q_PROPERTY(
        bool repeatMonthly READ repeatMonthly WRITE setRepeatMonthly NOTIFY repeatMonthlyChanged)
    Q_PROPERTY(QString repeatText READ repeatText NOTIFY dateChanged)
    // The stored rule the entry was made by; empty when none or gone.
    Q_PROPERTY(QString ruleUuid READ ruleUuid NOTIFY existingChanged)

  public:
    explicit LedgerEntryFormController(QObject *parent = nullptr);

    [[nodiscard]] QDateTime presetDate() const { return m_presetDate; }
    // A new entry's date; ignored for a stored one.
    void setPresetDate(const QDateTime& date);
    [[nodiscard]] QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] bool paid() const { return m_paid; }
    void setPaid(bool paid);
    [[nodiscard]] bool repeatMonthly() const { return m_repeat; }
    void setRepeatMonthly(bool repeat);
    [[nodiscard]] QString repeatText() const;
    [[nodiscard]] QString ruleUuid() const { return m_ruleUuid; }

  signals:
    void presetDateChanged();
    void dateChanged();
    void paidChanged();
    void repeatMonthlyChanged();

  private:
    bool load(const QString& uuid) override;
    QCoro::Task<void> write(qint64 amount, QString title) override;

    QDateTime m_presetDate;
    QDateTime m_date;
    bool m_paid = true;
    bool m_repeat = false;
    QString m_ruleUuid;
    std::optional<QString> m_storedRuleUuid;
    // Made once per sheet, as the entry's own: a retry after a partial
    // failure stores the same rule again instead of a second one.
    QString m_newRuleUuid;
};
