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
    Q_PROPERTY(int keyMonth READ keyMonth NOTIFY changed)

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
    // The month the keys stand on in the month grid: the given month in the
    // given year, the first of another year until a key moves it.
    [[nodiscard]] int keyMonth() const;
    // {month, name, highlighted, keyed}: highlighted only for the given month
    // of the given year, keyed for keyMonth.
    [[nodiscard]] QVariantList months() const;
    // {year, text, highlighted}
    [[nodiscard]] QVariantList years() const;
    // The row of the year on show in the four-column year grid.
    [[nodiscard]] int yearRow() const { return (m_year - firstYear()) / 4; }

    Q_INVOKABLE void stepYear(int delta);
    Q_INVOKABLE void toggleYearGrid();
    Q_INVOKABLE void chooseYear(int year);
    // The grids' keys. In the month grid (three to a row) Left and Right move
    // a month (swapped when mirrored), Up and Down a row, Home and End to the
    // year's first and last month, Page Up and Page Down a year; a move past
    // the year's ends goes on into the next or previous year. In the year
    // grid (four to a row) the same keys move the year on show. False for any
    // other key.
    Q_INVOKABLE bool moveByKey(int key, bool mirrored);
    // What Return or Enter choose: the keyed month ([year, month]) in the
    // month grid; in the year grid the year is chosen and nothing returned.
    Q_INVOKABLE QVariant chooseKeyed();

  signals:
    void changed();

  private:
    bool m_jalali = false;
    int m_givenYear = 2025;
    int m_givenMonth = 1;
    int m_year = 2025;
    bool m_yearGridOpen = false;
    // 0 until a key moves it (then keyMonth follows the given month).
    int m_keyMonth = 0;
};
