/*
 * Holds the state of the form that adds or edits one time entry by hand. Opening it loads the
 * project's tasks and fills the fields from the existing entry or from defaults; the setters and
 * choosers then change them and signal it. The user gives only a day and a number of minutes, so
 * the start time is worked out at save, from the clock for a new entry and from the old start for
 * an existing one. Minutes stay as typed text until they are checked or saved.
 */
#include "features/timer/manual_time_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/int_input_formatter.h"
#include "core/widgets/picker_options.h"

#include <algorithm>

ManualTimeFormController::ManualTimeFormController(QObject *parent)
    : RecordFormController("time entry save", parent) {}

void ManualTimeFormController::open(const QString& projectUuid, const QString& existingUuid,
                                    const QString& presetTaskUuid) {
    m_projectUuid = projectUuid;
    m_existing =
        existingUuid.isEmpty() ? std::nullopt : timeEntriesRepoProvider().byUuid(existingUuid);
    // Made now, so a second tap on save writes the same entry again.
    renewUuid();
    m_tasks.clear();
    for (const TaskItem& t : tasksRepoProvider().items())
        if (t.projectUuid && *t.projectUuid == projectUuid) m_tasks.append(t);
    // Open tasks come before done ones, each group by title; equal titles keep the repository's
    // order.
    std::stable_sort(m_tasks.begin(), m_tasks.end(), [](const TaskItem& a, const TaskItem& b) {
        const bool aDone = a.status == TaskStatus::done;
        const bool bDone = b.status == TaskStatus::done;
        if (aDone != bDone) return !aDone;
        return QString::compare(a.title, b.title) < 0;
    });
    // The entry's own task wins over the preset, which also serves an existing entry that has no
    // task. A task outside this project's list is dropped, leaving none chosen.
    std::optional<QString> chosen;
    if (m_existing && m_existing->taskUuid)
        chosen = m_existing->taskUuid;
    else if (!presetTaskUuid.isEmpty())
        chosen = presetTaskUuid;
    if (chosen && std::none_of(m_tasks.cbegin(), m_tasks.cend(),
                               [&chosen](const TaskItem& t) { return t.uuid == *chosen; }))
        chosen.reset();
    m_task = chosen;
    if (m_existing) {
        // In the interface's digits, as the other whole-number fields.
        m_minutes = Formats::faDigitsIfFa(QString::number(minutesOf(m_existing->durationSeconds)));
        m_note = m_existing->note;
        m_billable = m_existing->billable;
        m_date = m_existing->startedAt.toLocalTime().date();
    } else {
        m_minutes = Formats::faDigitsIfFa(QStringLiteral("60"));
        m_note.clear();
        m_billable = true;
        m_date = dayFor(m_task);
    }
    // Sent only once every field is set, so a handler of one signal never reads another field from
    // the previous opening.
    emit openedChanged();
    emit minutesTextChanged();
    emit noteChanged();
    emit billableChanged();
    emit taskUuidChanged();
    emit dateChanged();
}

void ManualTimeFormController::setMinutesText(const QString& value) {
    updateProperty(m_minutes, value, this, &ManualTimeFormController::minutesTextChanged);
}

void ManualTimeFormController::setNote(const QString& value) {
    updateProperty(m_note, value, this, &ManualTimeFormController::noteChanged);
}

void ManualTimeFormController::setBillable(bool value) {
    updateProperty(m_billable, value, this, &ManualTimeFormController::billableChanged);
}

QVariantList ManualTimeFormController::taskOptions() const {
    return PickerOptions()
        .none(Localization::text("timer.no_task"), QVariant::fromValue(nullptr))
        .records(m_tasks, [](const TaskItem& t) { return t.title; })
        .list();
}

QString ManualTimeFormController::dateText() const {
    return Formats::date(m_date);
}

// The day proposed for a new entry: the day its task was done, or today when there is no task, it
// isn't done or its done time lies ahead.
QDate ManualTimeFormController::dayFor(const std::optional<QString>& taskUuid) const {
    const QDate today = startOfToday().date();
    if (!taskUuid) return today;
    const auto it = std::find_if(m_tasks.cbegin(), m_tasks.cend(),
                                 [&taskUuid](const TaskItem& t) { return t.uuid == *taskUuid; });
    if (it == m_tasks.cend() || !it->doneAt) return today;
    const QDate done = it->doneAt->toLocalTime().date();
    return done > today ? today : done;
}

QDateTime ManualTimeFormController::startedAtFor(qint64 minutes) const {
    const qint64 duration = minutes * 60;
    const QDateTime dayStart = m_date.startOfDay();
    // 23:59:59 is the next day's start less a second (a day may not be 24 h).
    const QDateTime dayEnd = m_date.addDays(1).startOfDay().addSecs(-1);
    // A new entry ends at the present time of day on the chosen date. At 10:15:00, 60 minutes
    // start at 09:15:00; at 00:20:00 they would start on the day before, so the entry ends at
    // 23:59:59 and starts at 22:59:59.
    if (!m_existing) {
        const QTime now = DeviceClock::now().toLocalTime().time();
        const QDateTime end(m_date, QTime(now.hour(), now.minute(), now.second()));
        const QDateTime start = end.addSecs(-duration);
        return start < dayStart ? dayEnd.addSecs(-duration) : start;
    }
    // An existing entry keeps its time of day, without milliseconds, unless it would run past the
    // day's end: 60 minutes from 23:30:00 move back to 22:59:59. The day's start is applied last,
    // so a duration longer than the day begins there and runs over.
    const QTime at = m_existing->startedAt.toLocalTime().time();
    QDateTime candidate(m_date, QTime(at.hour(), at.minute(), at.second()));
    if (candidate.addSecs(duration) > dayEnd) candidate = dayEnd.addSecs(-duration);
    if (candidate < dayStart) candidate = dayStart;
    return candidate;
}

// Text that is no number gives 0, which refusal turns down as below the smallest allowed value.
qint64 ManualTimeFormController::parseMinutes(const QString& text) {
    bool ok = false;
    const qint64 value = Digits::toLatin(text.trimmed()).toLongLong(&ok);
    return ok ? value : 0;
}

qint64 ManualTimeFormController::minutesOf(qint64 seconds) {
    // Halves away from zero, without the overflow of seconds + 30.
    const qint64 whole = seconds / 60;
    // The remainder has the sign of seconds, so both directions need a test: 89 gives 1, 90 gives
    // 2 and -90 gives -2.
    const qint64 rest = seconds % 60;
    if (rest >= 30) return whole + 1;
    if (rest <= -30) return whole - 1;
    return whole;
}

void ManualTimeFormController::chooseTask(const QString& uuid) {
    const std::optional<QString> next = uuid.isEmpty() ? std::nullopt : std::optional(uuid);
    if (next != m_task) {
        m_task = next;
        emit taskUuidChanged();
    }
    // For a new entry the day follows the task, replacing even a day picked earlier; an existing
    // entry keeps its own.
    if (isNew()) {
        const QDate day = dayFor(m_task);
        if (day != m_date) {
            m_date = day;
            emit dateChanged();
        }
    }
}

bool ManualTimeFormController::chooseDate(const QVariant& day) {
    if (!day.isValid() || day.isNull()) return false;
    // Converted to local time before the date is taken, since a moment given in UTC may fall on
    // another local day.
    const QDate picked = day.toDateTime().toLocalTime().date();
    if (!picked.isValid()) return false;
    // Today itself passes. Only a future day is reported; an empty or invalid value returns false
    // silently.
    if (picked.startOfDay() > startOfToday()) {
        emit failed(QStringLiteral("validation.date_in_future"));
        return false;
    }
    if (picked != m_date) {
        m_date = picked;
        emit dateChanged();
    }
    return true;
}

// Returns the text key of the reason the minutes can't be saved, or nullptr when they can.
// Separators are tested first, so such a text gets the whole-number message and not the range one.
const char *ManualTimeFormController::refusal() const {
    if (IntInputFormatter::hasSeparator(m_minutes)) return "common.whole_number_only";
    const qint64 minutes = parseMinutes(m_minutes);
    if (minutes < 1 || minutes > kMaxMinutes) return "validation.minutes_invalid";
    return nullptr;
}

bool ManualTimeFormController::save() {
    return saveWith([this] {
        const qint64 minutes = parseMinutes(m_minutes);
        TimeEntry entry;
        entry.uuid = entryUuid();
        // An edited entry stays in its own project, whichever project the form was opened with.
        entry.projectUuid = m_existing ? m_existing->projectUuid : m_projectUuid;
        entry.taskUuid = m_task;
        entry.startedAt = startedAtFor(minutes);
        entry.durationSeconds = minutes * 60;
        entry.note = m_note.trimmed();
        entry.billable = m_billable;
        timeEntriesRepoProvider().save(entry);
        // Before saved closes the sheet: its view shows it on its window.
        emit done(QStringLiteral("timer.entry_saved"));
        return Written::Saved;
    });
}

// Deletes nothing itself: it only passes on the uuid, and does nothing for a new entry or while
// the form is busy.
void ManualTimeFormController::remove() {
    if (!m_existing || busy()) return;
    emit removeConfirmed(m_existing->uuid);
}

#include "moc_manual_time_form_controller.cpp"
