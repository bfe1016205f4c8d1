#pragma once

#include "features/projects/project_part_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QString>

// The add and edit sheet of a scope change; a new one's uuid is made when the
// sheet opens.
class ScopeFormController : public ProjectPartFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString extraCost READ extraCost WRITE setExtraCost NOTIFY extraCostChanged)
    Q_PROPERTY(QString extraDays READ extraDays WRITE setExtraDays NOTIFY extraDaysChanged)

  public:
    // More days than this would not fit a calendar.
    static constexpr int kMaxDayDigits = 4;

    explicit ScopeFormController(QObject *parent = nullptr);

    [[nodiscard]] QString description() const { return m_description; }
    void setDescription(const QString& value);
    [[nodiscard]] QString extraCost() const { return m_extraCost; }
    void setExtraCost(const QString& value);
    [[nodiscard]] QString extraDays() const { return m_extraDays; }
    // At most kMaxDayDigits digits are kept, and a typed separator.
    void setExtraDays(const QString& value);

    // Whole days in the text, any script's digits; 0 when empty or not a number.
    [[nodiscard]] static qint64 daysOf(const QString& text);

    // Validates and writes; saved() closes the sheet. A second tap while busy
    // is ignored; busy stays set after a success.
    Q_INVOKABLE bool save();

  signals:
    void descriptionChanged();
    void extraCostChanged();
    void extraDaysChanged();

  protected:
    // Also refuses a number of days with a separator.
    [[nodiscard]] const char *refusal() const override;

  private:
    void load(const QString& uuid) override;

    QString m_description;
    QString m_extraCost;
    QString m_extraDays;
};
