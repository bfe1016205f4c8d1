#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

// The year-and-month dialog: a month grid for the year on show, and a year
// grid from the smaller of the given year and 1393 (Jalali) or 2015 to the
// larger of it and 1420 or 2040.
class YearMonthModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool jalali READ isJalali WRITE setJalali NOTIFY changed)
    Q_PROPERTY(int givenYear READ givenYear WRITE setGivenYear NOTIFY changed)
    Q_PROPERTY(int givenMonth READ givenMonth WRITE setGivenMonth NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int firstYear READ firstYear NOTIFY changed)
    Q_PROPERTY(int lastYear READ lastYear NOTIFY changed)
    Q_PROPERTY(bool canStepBack READ canStepBack NOTIFY changed)
    Q_PROPERTY(bool canStepForward READ canStepForward NOTIFY changed)
    Q_PROPERTY(bool yearGridOpen READ yearGridOpen NOTIFY changed)
    Q_PROPERTY(QString yearTitle READ yearTitle NOTIFY changed)
    Q_PROPERTY(QVariantList months READ months NOTIFY changed)
    Q_PROPERTY(QVariantList years READ years NOTIFY changed)
    Q_PROPERTY(int yearRow READ yearRow NOTIFY changed)

  public:
    explicit YearMonthModel(QObject *parent = nullptr);

    [[nodiscard]] bool isJalali() const { return m_jalali; }
    void setJalali(bool jalali);
    [[nodiscard]] int givenYear() const { return m_givenYear; }
    // Also puts the year on show back to the given year.
    void setGivenYear(int year);
    [[nodiscard]] int givenMonth() const { return m_givenMonth; }
    void setGivenMonth(int month);

    [[nodiscard]] int year() const { return m_year; }
    [[nodiscard]] int firstYear() const;
    [[nodiscard]] int lastYear() const;
    [[nodiscard]] bool canStepBack() const { return m_year - 1 >= firstYear(); }
    [[nodiscard]] bool canStepForward() const { return m_year + 1 <= lastYear(); }
    [[nodiscard]] bool yearGridOpen() const { return m_yearGridOpen; }
    [[nodiscard]] QString yearTitle() const;
    // {month, name, highlighted}: highlighted only for the given month of the given year.
    [[nodiscard]] QVariantList months() const;
    // {year, text, highlighted}
    [[nodiscard]] QVariantList years() const;
    // The row of the year on show in the four-column year grid.
    [[nodiscard]] int yearRow() const { return (m_year - firstYear()) / 4; }

    Q_INVOKABLE void stepYear(int delta);
    Q_INVOKABLE void toggleYearGrid();
    Q_INVOKABLE void chooseYear(int year);

  signals:
    void changed();

  private:
    bool m_jalali = false;
    int m_givenYear = 2025;
    int m_givenMonth = 1;
    int m_year = 2025;
    bool m_yearGridOpen = false;
};
