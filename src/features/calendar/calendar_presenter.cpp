/*
 * Turns the time entries, tasks, projects, milestones and invoices into a month grid and one day's
 * panel. The lists go into m_buckets, from which refreshCells() builds the grid's rows and
 * refreshPanel() the panel's. Every move to another month ends in showMonth(), and a tap goes
 * through select(). Days are handled as Julian day numbers, so the Jalali and Gregorian months
 * share the same loops, and isFa() alone decides which calendar m_year and m_month belong to. Both
 * are 0 until the constructor's closing checkLanguage() has shown a month.
 */
#include "features/calendar/calendar_presenter.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"
#include "core/widgets/date_picker_model.h"
#include "core/widgets/route_names.h"

#include <QLocale>

#include <algorithm>
#include <climits>

namespace {

// Gregorian months go as far as QDate's years without a year 0.
constexpr int kFirstGregorianYear = 1;
constexpr int kLastGregorianYear = 9999;

// What the panel's rows open, by the routes the projects and finance
// features register: a milestone opens its project.
const QString kProjectDetail = QString::fromLatin1(RouteNames::projectDetail);
const QString kInvoiceForm = QString::fromLatin1(RouteNames::invoiceForm);

}  // namespace

CalendarPresenter::CalendarPresenter(QObject *parent)
    : QObject(parent)
    , m_days(new CalendarDaysModel(this))
    , m_panel(new DayPanelModel(this))
    , m_selected(DeviceClock::now()) {
    // The buckets must be full before checkLanguage() below, because the first grid and panel are
    // built from them there.
    auto& entries = timeEntriesRepoProvider();
    auto& tasks = tasksRepoProvider();
    auto& projects = projectsRepoProvider();
    auto& milestones = milestonesRepoProvider();
    auto& invoices = invoicesRepoProvider();
    m_buckets.setTimeEntries(entries.items());
    m_buckets.setTasks(tasks.items());
    m_buckets.setProjects(projects.items());
    m_buckets.setMilestones(milestones.items());
    m_buckets.setInvoices(invoices.items());

    // Only the list that changed is bucketed again.
    const auto watch = [this](RecordRepoModel *repo, auto rebucket) {
        // The rebucket step is copied into the slot, since it runs long after watch() has
        // returned. Having this as the context ends the connection together with the presenter.
        connect(repo, &RecordRepoModel::itemsChanged, this, [this, rebucket] {
            rebucket();
            refreshCells(false);
            refreshPanel();
        });
    };
    watch(&entries, [this, &entries] { m_buckets.setTimeEntries(entries.items()); });
    watch(&tasks, [this, &tasks] { m_buckets.setTasks(tasks.items()); });
    watch(&projects, [this, &projects] { m_buckets.setProjects(projects.items()); });
    watch(&milestones, [this, &milestones] { m_buckets.setMilestones(milestones.items()); });
    watch(&invoices, [this, &invoices] { m_buckets.setInvoices(invoices.items()); });
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &CalendarPresenter::checkLanguage);
    checkLanguage();
}

QString CalendarPresenter::title() const {
    if (isFa())
        return Formats::faDigits(Formats::monthName(m_month) + u' ' + QString::number(m_year));
    // A month's own heading names it in full, as a wall calendar does
    // ("October 2024", "Ekim 2024", "Octobre 2024"); lists keep the short names.
    QString name = QLocale(localizationProvider().language())
                       .standaloneMonthName(m_month, QLocale::LongFormat);
    // Qt gives some languages' month names in lower case, such as the French "octobre". The check
    // matters because at(0) may not be called on an empty string, and the name is empty for a
    // month outside 1 to 12.
    if (!name.isEmpty()) name[0] = name.at(0).toUpper();
    return name + u' ' + QString::number(m_year);
}

QStringList CalendarPresenter::weekdays() const {
    // The week starts on Sunday outside the Jalali calendar, whatever the language.
    return DatePickerModel::weekdayInitials(isFa(), Qt::Sunday);
}

QString CalendarPresenter::previousIcon() const {
    return isFa() ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left");
}

QString CalendarPresenter::nextIcon() const {
    return isFa() ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
}

int CalendarPresenter::daysInMonth() const {
    return isFa() ? Jalali::monthLength(m_year, m_month) : QDate(m_year, m_month, 1).daysInMonth();
}

// The empty cells before day 1. October 2024 starts on a Tuesday, so its Sunday-first row has 2 of
// them.
int CalendarPresenter::leadingBlanks() const {
    return isFa() ? DatePickerModel::jalaliLeadingCells(m_year, m_month)
                  : DatePickerModel::gregorianLeadingCells(QDate(m_year, m_month, 1), Qt::Sunday);
}

// The Julian day number of the shown month's day 1. Day n is firstDay() + n - 1 in either
// calendar, also across a daylight saving change, and this is the number the buckets are asked
// with.
qint64 CalendarPresenter::firstDay() const {
    return isFa() ? Jalali::julianDay(m_year, m_month, 1) : QDate(m_year, m_month, 1).toJulianDay();
}

QDateTime CalendarPresenter::dayToDateTime(int n) const {
    // startOfDay() gives the first moment that exists on the day, which is later than 00:00 where
    // a clock change skips midnight. n is not checked here: 0 would be the last day of the month
    // before.
    return QDate::fromJulianDay(firstDay() + n - 1).startOfDay();
}

QString CalendarPresenter::selectedTitle() const {
    return Formats::date(m_selected);
}

QDateTime CalendarPresenter::presetDueAt() const {
    // m_selected starts as the current time, not a midnight, so it is brought down to its day
    // first.
    return QDate::fromJulianDay(CalendarBuckets::localDay(m_selected)).startOfDay();
}

// With a busiest day of 28800 seconds, a day of 7200 gets 0.25 + 0.75 × 0.25 = 0.4375. The base of
// 0.25 keeps a very short day apart from an idle one. The first check also rules out a division by
// zero, and the clamp only acts when seconds exceeds monthMax.
qreal CalendarPresenter::intensity(qint64 seconds, qint64 monthMax) {
    if (seconds < 1 || monthMax < 1) return 0;
    return std::clamp(0.25 + 0.75 * double(seconds) / double(monthMax), 0.0, 1.0);
}

// The order of the tests counts: from a width of 900 the height no longer matters. Below that the
// panel needs a height of 420, or 560 once the width reaches 600, so 500 × 500 gives PanelFills
// but 800 × 500 gives OneScroll.
int CalendarPresenter::layoutFor(qreal width, qreal height) {
    if (width <= 0 || height <= 0) return Unsized;
    if (width >= 900) return SideBySide;
    if (height >= 420 && (width < 600 || height >= 560)) return PanelFills;
    return OneScroll;
}

// The year limits are those of the calendar in use, so the same pair can pass under one language
// and fail under another.
bool CalendarPresenter::inRange(int year, int month) const {
    if (month < 1 || month > 12) return false;
    if (isFa()) return year >= Jalali::kFirstYear && year <= Jalali::kLastYear;
    return year >= kFirstGregorianYear && year <= kLastGregorianYear;
}

void CalendarPresenter::shift(int delta) {
    // Months are counted in one row from year 0, so a step across New Year needs no special case:
    // January 2024 with -1 is 24287, which gives year 2023 and month 12. The 64-bit sum cannot
    // overflow.
    const qint64 index = qint64(m_year) * 12 + (m_month - 1) + delta;
    // Integer division rounds towards zero, so a negative index is lowered by 11 first to round
    // down: -1 gives year -1 and month 12, where plain division would give year 0 and month 0.
    const qint64 year = index >= 0 ? index / 12 : (index - 11) / 12;
    const int month = int(index - year * 12) + 1;
    // The int limits are tested before the cast, which could otherwise turn a far year into one
    // that looks valid. A refused step leaves both the month and the selection alone.
    if (year < INT_MIN || year > INT_MAX || !inRange(int(year), month)) return;
    showMonth(int(year), month, true);
}

void CalendarPresenter::applyPickedMonth(const QVariant& pair) {
    const QVariantList values = pair.toList();
    if (values.size() != 2) return;
    bool yearOk = false;
    bool monthOk = false;
    const int year = values.at(0).toInt(&yearOk);
    const int month = values.at(1).toInt(&monthOk);
    if (!yearOk || !monthOk || !inRange(year, month)) return;
    showMonth(year, month, true);
}

void CalendarPresenter::select(int day) {
    if (day < 1 || day > daysInMonth()) return;
    const QDateTime picked = dayToDateTime(day);
    // Moments are compared, not days. The selection made at start carries a time of day, so a
    // first tap on today normally still goes through and turns it into midnight.
    if (picked == m_selected) return;
    m_selected = picked;
    emit selectedChanged();
    refreshCells(false);
    refreshPanel();
}

void CalendarPresenter::checkLanguage() {
    const QString language = localizationProvider().language();
    if (language == m_language) return;
    // Must be stored before isFa() is asked below, as that reads m_language.
    m_language = language;
    const QDate today = DeviceClock::now().date();
    if (isFa()) {
        const JalaliDate j = Jalali::fromGregorian(today);
        // The selection is kept here. It may then lie outside the shown month, in which case no
        // cell is marked while the panel still shows that day.
        showMonth(j.year, j.month, false);
    } else {
        showMonth(today.year(), today.month(), false);
    }
}

// Checks no range itself: shift() and applyPickedMonth() call inRange() first, and checkLanguage()
// passes today's month. The year and month are stored before anything else, because
// dayToDateTime(1) and both refreshes work from them.
void CalendarPresenter::showMonth(int year, int month, bool selectFirst) {
    m_year = year;
    m_month = month;
    if (selectFirst) {
        m_selected = dayToDateTime(1);
        emit selectedChanged();
    }
    emit monthChanged();
    refreshCells(true);
    refreshPanel();
}

void CalendarPresenter::refreshCells(bool newMonth) {
    const qint64 first = firstDay();
    const int days = daysInMonth();
    qint64 monthMax = 0;
    // The busiest day has to be known before the first cell is made, since each shade is relative
    // to it.
    for (int n = 0; n < days; ++n) monthMax = std::max(monthMax, m_buckets.workedOn(first + n));
    const qint64 today = CalendarBuckets::localDay(DeviceClock::now());
    const qint64 selected = CalendarBuckets::localDay(m_selected);

    QList<RowListModel::Row> rows;
    const int blanks = leadingBlanks();
    rows.reserve(blanks + days);
    for (int i = 0; i < blanks; ++i) {
        // The values follow the order of the roles in CalendarDaysModel, here and for the days
        // below, so a new role needs its value at the same place in both.
        rows.append({QStringLiteral("blank-%1").arg(i),
                     {0, QString(), QString(), QString(), false, false, 0.0, false}});
    }
    for (int n = 1; n <= days; ++n) {
        const qint64 day = first + n - 1;
        const qreal v = intensity(m_buckets.workedOn(day), monthMax);
        const int events = m_buckets.eventCount(day);
        QStringList description;
        if (events > 0) {
            description.append(Localization::counted("calendar.deadlines_count", events));
        }
        if (v > 0) description.append(Localization::text("calendar.worked"));
        // The shade runs from 0.1 + 0.32 × 0.25 = 0.18 for the least work to 0.42 for the busiest
        // day, and is 0 for a day without work.
        rows.append({QStringLiteral("day-%1").arg(n),
                     {n, Formats::number(n), Formats::date(QDate::fromJulianDay(day)),
                      description.join(QStringLiteral(", ")), day == selected, day == today,
                      v > 0 ? 0.1 + 0.32 * v : 0.0, events > 0}});
    }
    if (newMonth) {
        m_days->reset(std::move(rows));
    } else {
        m_days->update(std::move(rows));
    }
}

void CalendarPresenter::refreshPanel() {
    const qint64 day = CalendarBuckets::localDay(m_selected);
    QList<RowListModel::Row> rows;
    const qint64 worked = m_buckets.workedOn(day);
    if (worked > 0) {
        // The values follow the role order of DayPanelModel, as in all the rows below. The worked
        // row's fixed key is enough, since a day has at most one.
        rows.append({QStringLiteral("worked"),
                     {QStringLiteral("worked"), QString(), Formats::duration(worked),
                      Localization::text("calendar.worked"), QString(), QVariantMap()}});
    }
    for (const CalendarEvent& e : m_buckets.eventsOn(day)) {
        switch (e.kind) {
            case CalendarEvent::Kind::Task:
                // The kind in front of the uuid keeps the keys of different kinds apart. A task
                // row carries nothing but its uuid.
                rows.append({QStringLiteral("task:") + e.uuid,
                             {QStringLiteral("task"), e.uuid, QString(), QString(), QString(),
                              QVariantMap()}});
                break;
            case CalendarEvent::Kind::Project:
                rows.append({QStringLiteral("project:") + e.uuid,
                             {QStringLiteral("project"), e.uuid, Formats::bidiSafe(e.title),
                              Localization::text("projects.due_date"), kProjectDetail,
                              QVariantMap{{QStringLiteral("projectUuid"), e.projectUuid}}}});
                break;
            case CalendarEvent::Kind::Milestone:
                // The key and uuid are the milestone's own, while the options carry its project's
                // uuid for the project route.
                rows.append({QStringLiteral("milestone:") + e.uuid,
                             {QStringLiteral("milestone"), e.uuid, Formats::bidiSafe(e.title),
                              Localization::text("milestones.due"), kProjectDetail,
                              QVariantMap{{QStringLiteral("projectUuid"), e.projectUuid}}}});
                break;
            case CalendarEvent::Kind::Invoice: {
                QString title = Localization::text("finance.invoice_number") + u' ' + e.number;
                // The client's name is optional; without one the title ends at the number.
                // bidiSafe() is applied below to the joined title, not to its parts.
                if (!e.clientName.isEmpty()) title += QStringLiteral(" — ") + e.clientName;
                const QString subtitle = Localization::text("finance.due_date") +
                                         QStringLiteral(" · ") + Formats::money(e.total) + u' ' +
                                         Localization::text("common.toman");
                rows.append({QStringLiteral("invoice:") + e.uuid,
                             {QStringLiteral("invoice"), e.uuid, Formats::bidiSafe(title), subtitle,
                              kInvoiceForm, QVariantMap{{QStringLiteral("invoice"), e.uuid}}}});
                break;
            }
        }
    }
    m_panel->update(std::move(rows));
}

#include "moc_calendar_presenter.cpp"
