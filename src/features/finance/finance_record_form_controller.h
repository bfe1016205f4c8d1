#pragma once

#include "core/models/models.h"
#include "core/screens/record_form_controller.h"
#include "core/shared/finance_form_common.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

// What the income and expense sheets share: an amount, a date, a note and a
// project picked from the list read when the sheet opened. A save needs an
// amount of at least one toman.
class FinanceRecordFormController : public RecordFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY opened)
    Q_PROPERTY(QVariant projectValue READ projectValue WRITE setProjectValue NOTIFY projectChanged)

  public:
    [[nodiscard]] QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    // The typed amount in whole tomans (0 without digits).
    [[nodiscard]] qint64 amount() const;
    [[nodiscard]] QString noteText() const { return m_noteText; }
    void setNoteText(const QString& text);
    [[nodiscard]] QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] QVariantList projectOptions() const { return m_projectOptions; }
    [[nodiscard]] QVariant projectValue() const;
    void setProjectValue(const QVariant& value);
    [[nodiscard]] std::optional<QString> projectUuid() const { return m_projectUuid; }

  signals:
    void opened();
    void amountTextChanged();
    void noteTextChanged();
    void dateChanged();
    void projectChanged();

  protected:
    using RecordFormController::RecordFormController;

    [[nodiscard]] const char *refusal() const override;

    // The shared values of a sheet opened anew: a stored record's, or a new
    // one's (no amount or note, today); the project is kept only when listed.
    // Signals come from announceOpened().
    void openFields(const std::vector<Project>& projects, std::optional<QString> projectUuid,
                    std::optional<qint64> amount, const QString& note,
                    const std::optional<QDateTime>& date);
    // Every change signal of the shared values, once the sheet's own are
    // set; the sheet is no longer busy.
    void announceOpened();

  private:
    FinanceForm::KeptOptions m_keptProjects;
    QVariantList m_projectOptions;
    QString m_amountText;
    QString m_noteText;
    QDateTime m_date;
    std::optional<QString> m_projectUuid;
};
