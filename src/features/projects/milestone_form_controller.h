#pragma once

#include "features/projects/project_part_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The add and edit sheet of a milestone. A new one's uuid is made when the
// sheet opens, so a repeated save writes the same record.
class MilestoneFormController : public ProjectPartFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(QVariant dueDate READ dueDate WRITE setDueDate NOTIFY dueDateChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY dueDateChanged)

  public:
    explicit MilestoneFormController(QObject *parent = nullptr);

    [[nodiscard]] QString amount() const { return m_amount; }
    void setAmount(const QString& value);
    [[nodiscard]] QVariant dueDate() const;
    // A date, or null / undefined for none.
    void setDueDate(const QVariant& date);
    [[nodiscard]] QString dueText() const;

    // Validates and writes; saved() closes the sheet. A second tap while busy
    // is ignored; busy stays set after a success.
    Q_INVOKABLE bool save();

  signals:
    void amountChanged();
    void dueDateChanged();

  protected:
    [[nodiscard]] const char *refusal() const override;

  private:
    void load(const QString& uuid) override;

    QString m_amount;
    std::optional<QDateTime> m_dueDate;
};
