#pragma once

#include "core/models/models.h"
#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QString>

// What the ledger's entry and rule sheets share: the stored record being
// edited, its kind, title, amount, category and note. A save needs an
// amount of at least one toman and a title.
class LedgerRecordFormController : public RecordFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY existingChanged)
    // The kind segment: 0 expense, 1 income.
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY kindIndexChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)

  public:
    [[nodiscard]] QString existing() const { return m_existing; }
    // Fills the values from the stored record, read once; an unknown uuid
    // changes nothing.
    void setExisting(const QString& uuid);
    [[nodiscard]] bool isNew() const { return m_existing.isEmpty(); }
    [[nodiscard]] int kindIndex() const { return m_kind == LedgerKind::income ? 1 : 0; }
    void setKindIndex(int index);
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    [[nodiscard]] int category() const { return int(m_category); }
    void setCategory(int category);
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString& note);

    // Checks, then stores; a refusal or failure is reported through
    // failed(key). Ignored while busy.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveTask();

  signals:
    void existingChanged();
    void kindIndexChanged();
    void titleChanged();
    void amountTextChanged();
    void categoryChanged();
    void noteChanged();

  protected:
    using RecordFormController::RecordFormController;

    [[nodiscard]] const char *refusal() const override;
    // Fills the values from the stored record uuid; false when there is none.
    virtual bool load(const QString& uuid) = 0;
    // Writes the checked values: amount in whole tomans, title trimmed.
    virtual QCoro::Task<void> write(qint64 amount, QString title) = 0;

    [[nodiscard]] LedgerKind kind() const { return m_kind; }
    [[nodiscard]] LedgerCategory ledgerCategory() const { return m_category; }

  private:
    QString m_existing;
    LedgerKind m_kind = LedgerKind::expense;
    QString m_title;
    QString m_amountText;
    LedgerCategory m_category = LedgerCategory::other;
    QString m_note;
};
