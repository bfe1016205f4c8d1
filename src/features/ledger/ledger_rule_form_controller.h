#pragma once

#include "core/models/models.h"
#include "features/ledger/ledger_record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>

// The monthly rule sheet: a new rule or a stored one. Saving runs the
// scheduler, so the rule's entries exist when the sheet has closed.
class LedgerRuleFormController : public LedgerRecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int dayOfMonth READ dayOfMonth WRITE setDayOfMonth NOTIFY dayOfMonthChanged)
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY startDateChanged)
    // Invalid while there is no end.
    Q_PROPERTY(QDateTime endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(bool hasEnd READ hasEnd NOTIFY endDateChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY endDateChanged)
    // What the reminder picker shows: the kept value when it is one of the
    // choices, else 2; the form keeps its own value until another is picked.
    Q_PROPERTY(int remindShown READ remindShown NOTIFY remindChanged)

  public:
    explicit LedgerRuleFormController(QObject *parent = nullptr);

    [[nodiscard]] int dayOfMonth() const { return int(m_day); }
    void setDayOfMonth(int day);
    [[nodiscard]] QDateTime startDate() const { return m_start; }
    void setStartDate(const QDateTime& date);
    [[nodiscard]] QString startText() const;
    [[nodiscard]] QDateTime endDate() const { return m_end.value_or(QDateTime()); }
    void setEndDate(const QDateTime& date);
    Q_INVOKABLE void clearEnd();
    [[nodiscard]] bool hasEnd() const { return m_end.has_value(); }
    [[nodiscard]] QString endText() const;
    [[nodiscard]] int remindShown() const;
    [[nodiscard]] qint64 remindDays() const { return m_remind; }
    // The picker reports only a value other than the one it shows.
    Q_INVOKABLE void pickRemind(int days);

  signals:
    void dayOfMonthChanged();
    void startDateChanged();
    void endDateChanged();
    void remindChanged();

  private:
    bool load(const QString& uuid) override;
    QCoro::Task<void> write(qint64 amount, QString title) override;

    qint64 m_day = 1;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
    qint64 m_remind = 2;
    bool m_active = true;
};
