#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>

// The month grid of the date pickers: the Jalali sheet under fa (Saturday
// first, no year limit) and the Gregorian dialog elsewhere (the locale's first
// weekday, 1 January 2015 to 1 January 2040). The views show `cells` and call
// the verbs; the picked day comes back as its local midnight.
class DatePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool jalali READ isJalali WRITE setJalali NOTIFY monthChanged)
    Q_PROPERTY(QDateTime initialDate READ initialDate WRITE setInitialDate NOTIFY monthChanged)
    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    Q_PROPERTY(QString title READ title NOTIFY monthChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY monthChanged)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    // The chosen day of the month on show (0: none there). Choosing a day
    // changes only this, so the grid keeps its cells (and the tapped cell its
    // handler) while the tap ends.
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY selectionChanged)
    // The day the keys move from (the chosen day, else today, else the 1st),
    // which is the grid's one keyboard stop: the focus stands on its cell.
    Q_PROPERTY(int keyedDay READ keyedDay NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY monthChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY monthChanged)

  public:
    static inline const QDate kFirstGregorian{2015, 1, 1};
    static inline const QDate kLastGregorian{2040, 1, 1};

    explicit DatePickerModel(QObject *parent = nullptr);

    // Empty cells before the 1st of a Jalali month: Saturday 0 ... Friday 6.
    [[nodiscard]] static int jalaliLeadingCells(int jy, int jm);
    // Empty cells before the 1st of a Gregorian month for a week starting on firstDay.
    [[nodiscard]] static int gregorianLeadingCells(const QDate& first, Qt::DayOfWeek firstDay);
    // The one-letter weekday heads of a month grid: Persian from Saturday for
    // the Jalali calendar, else the interface language's from firstDay.
    [[nodiscard]] static QStringList weekdayInitials(bool jalali, Qt::DayOfWeek firstDay);
    // An initial date for the Gregorian picker, moved inside its range.
    [[nodiscard]] static QDate clampToGregorianRange(const QDate& date);

    [[nodiscard]] bool isJalali() const { return m_jalali; }
    void setJalali(bool jalali);
    [[nodiscard]] QDateTime initialDate() const { return m_initial; }
    // Shows the month of date and chooses it; an invalid date shows today's
    // month with no day chosen.
    void setInitialDate(const QDateTime& date);

    [[nodiscard]] int year() const { return m_year; }
    [[nodiscard]] int month() const { return m_month; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QStringList weekdays() const;
    [[nodiscard]] QVariantList cells() const;
    [[nodiscard]] int leadingCells() const;
    [[nodiscard]] int daysInMonth() const;
    [[nodiscard]] int selectedDay() const;
    [[nodiscard]] int keyedDay() const;
    [[nodiscard]] bool hasSelection() const { return m_selected.isValid(); }
    [[nodiscard]] QDate selectedDate() const { return m_selected; }
    [[nodiscard]] QString selectionText() const;
    [[nodiscard]] bool canGoBack() const;
    [[nodiscard]] bool canGoForward() const;

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void showYearMonth(int year, int month);
    // The answer of pickYearMonth: a [year, month] pair, or nothing.
    Q_INVOKABLE void showYearMonthPair(const QVariant& pair);
    // Chooses a day of the month on show (ignored outside the range).
    Q_INVOKABLE void selectDay(int day);
    // The chosen day at local midnight, or an invalid value.
    Q_INVOKABLE [[nodiscard]] QDateTime result() const;
    // The grid's keys: Left and Right a day (swapped when the grid is
    // mirrored), Up and Down a week, Page Up and Page Down a month, Home and
    // End the ends of the week. They move from the chosen day (today, or the
    // 1st, when none of the month on show is chosen), show its month and
    // choose it. False for any other key.
    Q_INVOKABLE bool moveByKey(int key, bool mirrored);
    // The day a key leads to from `from`, or from itself for a key that
    // moves nowhere; the range limits are left to the caller.
    [[nodiscard]] static QDate dayAfterKey(const QDate& from, int key, bool mirrored, bool jalali,
                                           Qt::DayOfWeek firstDay);

  signals:
    void monthChanged();
    void cellsChanged();
    void selectionChanged();

  private:
    [[nodiscard]] QDate dateOf(int day) const;
    [[nodiscard]] QDate today() const;
    [[nodiscard]] QDate keyboardAnchor() const;
    [[nodiscard]] QString longText(const QDate& date) const;
    [[nodiscard]] Qt::DayOfWeek firstDayOfWeek() const;
    void reset();

    bool m_jalali = false;
    QDateTime m_initial;
    int m_year = 0;
    int m_month = 0;
    QDate m_selected;
};
