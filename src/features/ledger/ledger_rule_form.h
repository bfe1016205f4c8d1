#pragma once

#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>

// The monthly rule sheet: a new rule or a stored one. Saving runs the
// scheduler, so the rule's entries exist when the sheet has closed.
class LedgerRuleFormController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY existingChanged)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY kindIndexChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(int dayOfMonth READ dayOfMonth WRITE setDayOfMonth NOTIFY dayOfMonthChanged)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY startDateChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY startDateChanged)
    // Invalid while there is no end.
    Q_PROPERTY(QDateTime endDate READ endDate WRITE setEndDate NOTIFY endDateChanged)
    Q_PROPERTY(bool hasEnd READ hasEnd NOTIFY endDateChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY endDateChanged)
    // What the reminder picker shows: the kept value when it is one of the
    // choices, else 2; the form keeps its own value until another is picked.
    Q_PROPERTY(int remindShown READ remindShown NOTIFY remindChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

  public:
    explicit LedgerRuleFormController(QObject *parent = nullptr);

    [[nodiscard]] QString existing() const { return m_existing; }
    void setExisting(const QString& uuid);
    [[nodiscard]] bool isNew() const { return m_existing.isEmpty(); }
    [[nodiscard]] int kindIndex() const { return m_kind == LedgerKind::income ? 1 : 0; }
    void setKindIndex(int index);
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    [[nodiscard]] int dayOfMonth() const { return int(m_day); }
    void setDayOfMonth(int day);
    [[nodiscard]] int category() const { return int(m_category); }
    void setCategory(int category);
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
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString& note);
    [[nodiscard]] bool busy() const { return m_busy; }

    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

  signals:
    void existingChanged();
    void kindIndexChanged();
    void titleChanged();
    void amountTextChanged();
    void dayOfMonthChanged();
    void categoryChanged();
    void startDateChanged();
    void endDateChanged();
    void remindChanged();
    void noteChanged();
    void busyChanged();
    void saved();
    // A refusal or failure; key is the toast's translation key.
    void failed(const QString& key);

  private:
    void setBusy(bool busy);

    QString m_existing;
    LedgerKind m_kind = LedgerKind::expense;
    QString m_title;
    QString m_amountText;
    qint64 m_day = 1;
    LedgerCategory m_category = LedgerCategory::other;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
    qint64 m_remind = 2;
    QString m_note;
    bool m_active = true;
    // Made once per sheet: a retry after a failed scheduling run saves the
    // same rule again, not a second one.
    QString m_newUuid;
    bool m_busy = false;
};
