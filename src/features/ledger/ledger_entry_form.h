#pragma once

#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>

// The ledger entry sheet: a new entry (which may become a monthly rule) or a
// stored one. Holds the values while the sheet is open.
class LedgerEntryFormController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY existingChanged)
    Q_PROPERTY(QDateTime presetDate READ presetDate WRITE setPresetDate NOTIFY presetDateChanged)
    // The kind segment: 0 expense, 1 income.
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY kindIndexChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(bool paid READ paid WRITE setPaid NOTIFY paidChanged)
    Q_PROPERTY(
        bool repeatMonthly READ repeatMonthly WRITE setRepeatMonthly NOTIFY repeatMonthlyChanged)
    Q_PROPERTY(QString repeatText READ repeatText NOTIFY dateChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    // The stored rule the entry was made by; empty when none or gone.
    Q_PROPERTY(QString ruleUuid READ ruleUuid NOTIFY existingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

  public:
    explicit LedgerEntryFormController(QObject *parent = nullptr);

    [[nodiscard]] QString existing() const { return m_existing; }
    // Fills the values from the stored entry, read once.
    void setExisting(const QString& uuid);
    [[nodiscard]] bool isNew() const { return m_existing.isEmpty(); }
    [[nodiscard]] QDateTime presetDate() const { return m_presetDate; }
    // A new entry's date; ignored for a stored one.
    void setPresetDate(const QDateTime& date);

    [[nodiscard]] int kindIndex() const { return m_kind == LedgerKind::income ? 1 : 0; }
    void setKindIndex(int index);
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    [[nodiscard]] QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] int category() const { return int(m_category); }
    void setCategory(int category);
    [[nodiscard]] bool paid() const { return m_paid; }
    void setPaid(bool paid);
    [[nodiscard]] bool repeatMonthly() const { return m_repeat; }
    void setRepeatMonthly(bool repeat);
    [[nodiscard]] QString repeatText() const;
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString& note);
    [[nodiscard]] QString ruleUuid() const { return m_ruleUuid; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // Checks, then stores; a refusal or failure is reported through
    // failed(key). Ignored while busy.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

  signals:
    void existingChanged();
    void presetDateChanged();
    void kindIndexChanged();
    void titleChanged();
    void amountTextChanged();
    void dateChanged();
    void categoryChanged();
    void paidChanged();
    void repeatMonthlyChanged();
    void noteChanged();
    void busyChanged();
    // Stored: the sheet closes.
    void saved();
    // A refusal or failure; key is the toast's translation key.
    void failed(const QString& key);

  private:
    void setBusy(bool busy);

    QString m_existing;
    QDateTime m_presetDate;
    LedgerKind m_kind = LedgerKind::expense;
    QString m_title;
    QString m_amountText;
    QDateTime m_date;
    LedgerCategory m_category = LedgerCategory::other;
    bool m_paid = true;
    bool m_repeat = false;
    QString m_note;
    QString m_ruleUuid;
    std::optional<QString> m_storedRuleUuid;
    // Made once per sheet, so a retry after a partial failure stores the
    // same record again instead of a second one.
    QString m_newUuid;
    QString m_newRuleUuid;
    bool m_busy = false;
};
