#pragma once

#include "features/calendar/calendar_buckets.h"
#include "features/calendar/calendar_days_model.h"
#include "features/calendar/day_panel_model.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The calendar screen: one month (Jalali from Saturday under fa, Gregorian
// from Sunday otherwise), its cells shaded by the time worked and dotted when
// something is due, and the selected day's panel. It watches the tasks,
// projects, milestones, invoices and time entries and writes nothing.
class CalendarPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    Q_PROPERTY(bool isFa READ isFa NOTIFY monthChanged)
    Q_PROPERTY(QString language READ language NOTIFY monthChanged)
    Q_PROPERTY(QString title READ title NOTIFY monthChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY monthChanged)
    Q_PROPERTY(QString previousIcon READ previousIcon NOTIFY monthChanged)
    Q_PROPERTY(QString nextIcon READ nextIcon NOTIFY monthChanged)
    Q_PROPERTY(int daysInMonth READ daysInMonth NOTIFY monthChanged)
    Q_PROPERTY(int leadingBlanks READ leadingBlanks NOTIFY monthChanged)
    Q_PROPERTY(QDateTime selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectedChanged)
    // The task the add button writes is due at this local midnight.
    Q_PROPERTY(QDateTime presetDueAt READ presetDueAt NOTIFY selectedChanged)
    Q_PROPERTY(CalendarDaysModel *days READ days CONSTANT)
    Q_PROPERTY(DayPanelModel *panel READ panel CONSTANT)

  public:
    // The body's arrangement for the space it gets; none while it has no
    // size yet, so that no part is made narrow first and grows after.
    enum Layout { SideBySide = 0, PanelFills = 1, OneScroll = 2, Unsized = 3 };
    Q_ENUM(Layout)

    explicit CalendarPresenter(QObject *parent = nullptr);

    [[nodiscard]] int year() const { return m_year; }
    [[nodiscard]] int month() const { return m_month; }
    [[nodiscard]] bool isFa() const { return m_language == QLatin1String("fa"); }
    [[nodiscard]] QString language() const { return m_language; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QStringList weekdays() const;
    // Chosen, not mirrored: previous points right under fa.
    [[nodiscard]] QString previousIcon() const;
    [[nodiscard]] QString nextIcon() const;
    [[nodiscard]] int daysInMonth() const;
    [[nodiscard]] int leadingBlanks() const;
    [[nodiscard]] QDateTime selected() const { return m_selected; }
    [[nodiscard]] QString selectedTitle() const;
    [[nodiscard]] QDateTime presetDueAt() const;
    [[nodiscard]] CalendarDaysModel *days() const { return m_days; }
    [[nodiscard]] DayPanelModel *panel() const { return m_panel; }

    // The local midnight of day n of the shown month.
    [[nodiscard]] QDateTime dayToDateTime(int n) const;
    // 0 without worked time, else 0.25 + 0.75 × seconds / the month's
    // busiest day, within 0..1.
    [[nodiscard]] static qreal intensity(qint64 seconds, qint64 monthMax);
    [[nodiscard]] static int layoutFor(qreal width, qreal height);
    Q_INVOKABLE [[nodiscard]] int layoutMode(qreal width, qreal height) const {
        return layoutFor(width, height);
    }

    // The month before (−1) or after (+1), its day 1 selected; a month past
    // the calendar converter's years is not shown.
    Q_INVOKABLE void shift(int delta);
    // The month picker's answer: a [year, month] pair, or nothing.
    Q_INVOKABLE void applyPickedMonth(const QVariant& pair);
    Q_INVOKABLE void select(int day);
    // A new interface language shows today's month in its calendar.
    Q_INVOKABLE void checkLanguage();

  signals:
    void monthChanged();
    void selectedChanged();

  private:
    [[nodiscard]] qint64 firstDay() const;
    [[nodiscard]] bool inRange(int year, int month) const;
    void showMonth(int year, int month, bool selectFirst);
    void refreshCells(bool newMonth);
    void refreshPanel();

    CalendarBuckets m_buckets;
    CalendarDaysModel *m_days;
    DayPanelModel *m_panel;
    QString m_language;
    int m_year = 0;
    int m_month = 0;
    QDateTime m_selected;
};
