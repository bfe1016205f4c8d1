/*
 * Runs the task sheet from opening to clean-up. open() loads a stored task or starts a new one,
 * the setters change working copies and signal them, and save() writes a record built from those
 * copies. Tracked time goes its own way: refreshTime() sums the entries and the task's timer into
 * m_time, which the time card's getters read. Attachments gather in m_seen, from which cleanUp()
 * removes the ones not to be kept. open() must come first, since the id it sets ties uploads,
 * timer and record together.
 */
#include "features/tasks/task_form_controller.h"

#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/shared/task_attachments.h"
#include "core/shared/time_entry_sums.h"
#include "core/timer/running_timer.h"
#include "core/timer/timer_tick.h"
#include "core/utils/device_clock.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"
#include "core/widgets/int_input_formatter.h"
#include "core/widgets/picker_options.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <algorithm>

QString taskRepeatLabel(TaskRepeat repeat) {
    switch (repeat) {
        case TaskRepeat::none:
            return Localization::text("tasks.repeat_none");
        case TaskRepeat::daily:
            return Localization::text("tasks.repeat_daily");
        case TaskRepeat::weekly:
            return Localization::text("tasks.repeat_weekly");
        case TaskRepeat::monthly:
            return Localization::text("tasks.repeat_monthly");
    }
    // Reached by a number cast to TaskRepeat that is none of the four values.
    return {};
}

QString TaskForms::repeatLabel(int repeat) {
    // The bound takes monthly as the last value, as setRepeat() does: a repeat added after it
    // would get no label here and be refused there.
    if (repeat < 0 || repeat > int(TaskRepeat::monthly)) return {};
    return taskRepeatLabel(TaskRepeat(repeat));
}

QVariantList TaskForms::repeatChoices() {
    PickerOptions choices;
    for (std::size_t i = 0; i < EnumInfo<TaskRepeat>::count; ++i)
        choices.add(int(i), taskRepeatLabel(TaskRepeat(i)));
    return choices.list();
}

QString quietCounterText(int currentLength, int maxLength) {
    // Four fifths without fractions: for a limit of 2000, 1599 × 5 = 7995 is below 8000 and shows
    // nothing, while 1600 × 5 = 8000 shows the counter. The products are 64-bit, as an int could
    // overflow.
    if (maxLength <= 0 || qint64(currentLength) * 5 < qint64(maxLength) * 4) return {};
    return QString::number(currentLength) + u'/' + QString::number(maxLength);
}

std::optional<qint64> parseEstimate(const QString& text) {
    // Converted first, so the loop needs to know only 0 to 9 whichever digits were typed.
    const QString digits = Digits::toLatin(text.trimmed());
    // An empty field is a valid estimate of 0, unlike none, which refusal() turns into a message.
    if (digits.isEmpty()) return 0;
    // Leading zeros count too: "0000015" has seven digits and is refused. The check also keeps the
    // sum in the loop from overflowing.
    if (digits.size() > kEstimateDigits) return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // "45" gives 4, then 4 × 10 + 5 = 45.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

namespace {

// The running-timer state when it belongs to the task, else none.
std::optional<ActiveTimer> timerOfTask(const QString& taskUuid) {
    const auto& timer = runningTimerProvider().timer();
    // A timer that runs without a task matches no task here.
    if (timer && timer->taskUuid && *timer->taskUuid == taskUuid) return timer;
    return std::nullopt;
}

}  // namespace

TaskTimeSummary taskTimeSummary(const QString& taskUuid) {
    TaskTimeSummary out;
    for (const TimeEntry& entry : timeEntriesRepoProvider().items())
        if (entry.taskUuid && *entry.taskUuid == taskUuid) out.entries.append(entry);
    // Entries with the same start keep the repo's order, so rows do not swap places between
    // refreshes.
    std::stable_sort(
        out.entries.begin(), out.entries.end(),
        [](const TimeEntry& a, const TimeEntry& b) { return a.startedAt > b.startedAt; });
    // Saturating sums stop at the limit of the type, where a plain addition would overflow.
    for (const TimeEntry& entry : std::as_const(out.entries))
        out.totalSeconds = saturatingAdd(out.totalSeconds, entry.durationSeconds);
    if (const auto timer = timerOfTask(taskUuid)) {
        out.timerState = timer->running() ? 2 : 1;
        // The timer's seconds come on top of the stored entries: entries of 1800 and 600 seconds
        // with the timer at 300 give 2700.
        out.totalSeconds = saturatingAdd(out.totalSeconds, timer->elapsedSeconds());
    }
    return out;
}

// Each row is its key followed by its values, which stand in the order of the roles in the
// constructor: uuid, note, date, short date, duration. Change both lists together.
void TaskEntryListModel::setEntries(const QList<TimeEntry>& entries) {
    update(entries, [](const TimeEntry& e) {
        return Row{e.uuid,
                   {e.uuid, e.note, Formats::date(e.startedAt), Formats::shortDate(e.startedAt),
                    Formats::duration(e.durationSeconds)}};
    });
}

TaskFormController::TaskFormController(QObject *parent)
    : RecordFormController("task save", parent) {}

// Gives back the tick that watchTick() may still hold; without this the shared tick would keep a
// user that is gone.
TaskFormController::~TaskFormController() {
    if (m_tickHeld) timerTickProvider().release();
}

void TaskFormController::open(const QString& existingUuid, const QString& presetProjectUuid,
                              const QVariant& presetDueAt) {
    // An id the repo does not find counts as a new task: the form takes the branch below with a
    // fresh id.
    m_existing = existingUuid.isEmpty() ? std::nullopt : tasksRepoProvider().byUuid(existingUuid);
    const std::optional<QString> presetProject =
        presetProjectUuid.isEmpty() ? std::nullopt : std::optional(presetProjectUuid);
    std::optional<QDateTime> presetDue;
    if (presetDueAt.canConvert<QDateTime>() && presetDueAt.toDateTime().isValid())
        presetDue = presetDueAt.toDateTime();
    if (m_existing) {
        const TaskItem& t = *m_existing;
        m_taskUuid = t.uuid;
        m_title = t.title;
        m_note = t.note;
        // In the interface's digits, as the other whole-number fields.
        m_estimate = t.estimateMinutes >= 1
                         ? Formats::faDigitsIfFa(QString::number(t.estimateMinutes))
                         : QString();
        // The task's own project wins over the preset, which fills in only where none is stored;
        // the due date below follows the same rule.
        m_project = t.projectUuid ? t.projectUuid : presetProject;
        m_priority = t.priority;
        m_status = t.status;
        m_repeat = t.repeat;
        m_due = t.dueAt ? t.dueAt : presetDue;
        m_checklist = t.checklist;
        // All three start equal and then part: m_attachments follows the edits, m_atOpening stays
        // as it is for a close without saving, and m_seen only grows.
        m_attachments = m_atOpening = m_seen = t.attachments;
    } else {
        renewUuid();
        // The id is fixed now and not at the save, because uploads are tracked under it while the
        // sheet is open and save() writes the record under the same id.
        m_taskUuid = newUuid();
        m_project = presetProject;
        m_due = presetDue;
    }
    m_choices.clear();
    for (const Project& p : projectsRepoProvider().items())
        if (isOpenStatus(p.status)) m_choices.append(p);
    // The open projects may lack the task's own one. A closed project joins the choices so that
    // the picker can still show it; one that no longer exists is dropped from the form, and a save
    // then writes the task without it.
    if (m_project && std::none_of(m_choices.cbegin(), m_choices.cend(),
                                  [this](const Project& p) { return p.uuid == *m_project; })) {
        if (const auto closed = projectsRepoProvider().byUuid(*m_project))
            m_choices.append(*closed);
        else
            m_project.reset();
    }
    attachmentUploadsProvider().track(m_taskUuid);

    // Unique connections let open() run again on the same form without its slots being called
    // twice for one signal.
    connect(&timeEntriesRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &TaskFormController::refreshTime, Qt::UniqueConnection);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &TaskFormController::openedChanged, Qt::UniqueConnection);
    connect(&runningTimerProvider(), &RunningTimer::timerChanged, this,
            &TaskFormController::followTimer, Qt::UniqueConnection);
    // Needs m_existing and m_taskUuid from above: the id selects the entries, and canAddTime()
    // reads the stored record.
    refreshTime();
    emit openedChanged();
    emit overviewChanged();  // the title depends on whether the task is new
    emit titleChanged();
    emit noteChanged();
    emit estimateTextChanged();
    emit projectUuidChanged();
    emit priorityChanged();
    emit statusChanged();
    emit repeatChanged();
    emit dueAtChanged();
    emit checklistChanged();
    emit attachmentsChanged();
    emit overdueChanged();
}

void TaskFormController::setTitle(const QString& value) {
    updateProperty(m_title, value, this, &TaskFormController::titleChanged);
}

void TaskFormController::setNote(const QString& value) {
    updateProperty(m_note, value, this, &TaskFormController::noteChanged);
}

// Takes any text, even one that is no number, so typing is not disturbed; refusal() judges it at
// the save.
void TaskFormController::setEstimateText(const QString& value) {
    updateProperty(m_estimate, value, this, &TaskFormController::estimateTextChanged);
}

void TaskFormController::setProjectUuid(const QString& value) {
    const auto next = value.isEmpty() ? std::nullopt : std::optional(value);
    if (next == m_project) return;
    m_project = next;
    emit projectUuidChanged();
}

void TaskFormController::setPriority(int value) {
    if (value < 0 || value > int(TaskPriority::urgent) || value == int(m_priority)) return;
    m_priority = TaskPriority(value);
    emit priorityChanged();
}

void TaskFormController::setStatus(int value) {
    if (value < 0 || value > int(TaskStatus::done) || value == int(m_status)) return;
    m_status = TaskStatus(value);
    emit statusChanged();
    // Overdue depends on the status as well as on the due date, so both setters signal it.
    emit overdueChanged();
}

void TaskFormController::setRepeat(int value) {
    if (value < 0 || value > int(TaskRepeat::monthly) || value == int(m_repeat)) return;
    m_repeat = TaskRepeat(value);
    emit repeatChanged();
}

QVariant TaskFormController::dueAtValue() const {
    return m_due ? QVariant(*m_due) : QVariant();
}

void TaskFormController::setDueAtValue(const QVariant& value) {
    std::optional<QDateTime> next;
    // Null, undefined or a value that is no valid date clears the due date.
    if (value.isValid() && !value.isNull() && value.toDateTime().isValid())
        next = value.toDateTime();
    if (next == m_due) return;
    m_due = next;
    emit dueAtChanged();
    emit overdueChanged();
}

QString TaskFormController::dueText() const {
    return m_due ? Formats::date(*m_due) : QString();
}

QVariantList TaskFormController::checklistValue() const {
    QVariantList out;
    for (const ChecklistItem& item : m_checklist)
        out.append(
            QVariantMap{{QStringLiteral("text"), item.text}, {QStringLiteral("done"), item.done}});
    return out;
}

QString TaskFormController::checklistSummary() const {
    const auto done = std::count_if(m_checklist.cbegin(), m_checklist.cend(),
                                    [](const ChecklistItem& i) { return i.done; });
    return Formats::number(done) + u'/' + Formats::number(m_checklist.size());
}

QVariantList TaskFormController::attachmentsValue() const {
    QVariantList out;
    for (const TaskAttachment& a : m_attachments) out.append(attachmentToMap(a));
    return out;
}

QVariantList TaskFormController::projectOptions() const {
    return PickerOptions().records(m_choices, [](const Project& p) { return p.title; }).list();
}

QVariantList TaskFormController::projectPickerOptions() const {
    return PickerOptions()
        .none(Localization::text("tasks.no_project"), QVariant::fromValue(nullptr))
        .records(m_choices, [](const Project& p) { return p.title; })
        .list();
}

QString TaskFormController::projectTitle() const {
    if (!m_project) return {};
    for (const Project& p : m_choices)
        if (p.uuid == *m_project) return p.title;
    // setProjectUuid() does not check its value against the choices, so a project outside them is
    // looked up in the repo.
    const auto p = projectsRepoProvider().byUuid(*m_project);
    return p ? p->title : QString();
}

void TaskFormController::setSelectedTab(int tab) {
    if (tab < 0 || tab > 2) return;
    const bool moved = tab != m_tab;
    // The first call counts as a change even for the tab already shown, since tabSwitched turns
    // true with it. On a fresh form setSelectedTab(0) thus emits selectedTabChanged but not
    // pageChanged.
    const bool changed = moved || !m_tabSwitched;
    m_tab = tab;
    m_tabSwitched = true;
    if (changed) emit selectedTabChanged();
    // While the overview covers the tabs, another tab leaves the page as it is; setOverview()
    // signals the page once the overview goes.
    if (moved && !m_overview) emit pageChanged();
}

void TaskFormController::setOverview(bool on) {
    // A new task has no stored record to give an overview of, so the request is turned into off.
    if (isNew()) on = false;
    if (updateProperty(m_overview, on, this, &TaskFormController::overviewChanged))
        emit pageChanged();
}

TaskFormController::Page TaskFormController::page() const {
    if (m_overview) return Page::OverviewPage;
    // Tab 0 is TaskPage, 1 TimePage and 2 ExtrasPage: the order of Page must match the tabs, and
    // setSelectedTab() keeps the tab within 0 to 2.
    return Page(int(Page::TaskPage) + m_tab);
}

QString TaskFormController::sheetTitle() const {
    if (isNew()) return Localization::text("tasks.new");
    return Localization::text(m_overview ? "tasks.overview" : "tasks.edit");
}

bool TaskFormController::overdue() const {
    // Compared with the start of the day, so a task due at 09:00 today is not overdue at noon, but
    // becomes so at midnight.
    return m_due && m_status != TaskStatus::done && *m_due < startOfToday();
}

// Reads the record as it was opened, not the picker. A project just chosen in the form therefore
// does not yet allow adding time.
QString TaskFormController::savedProjectUuid() const {
    return m_existing ? m_existing->projectUuid.value_or(QString()) : QString();
}

bool TaskFormController::hasTimeCard() const {
    if (isNew()) return false;
    // Entries already tracked keep the card visible even when the stored task has no project.
    return !m_time.entries.isEmpty() || !savedProjectUuid().isEmpty();
}

QString TaskFormController::timerIcon() const {
    switch (m_time.timerState) {
        case 2:
            return QStringLiteral("play_circle");
        case 1:
            return QStringLiteral("pause_circle");
        default:
            return QStringLiteral("timer");
    }
}

QString TaskFormController::totalText() const {
    return m_time.totalSeconds > 0 ? Formats::duration(m_time.totalSeconds) : QString();
}

QString TaskFormController::sessionsText() const {
    if (m_time.entries.isEmpty()) return Localization::text("tasks.no_time_yet");
    return Localization::counted("tasks.time_sessions", m_time.entries.size());
}

QString TaskFormController::estimateDuration() const {
    const auto minutes = parseEstimate(m_estimate);
    // Empty, invalid and zero estimates all show nothing; 90 minutes go on as 5400 seconds.
    if (!minutes || *minutes <= 0) return {};
    return Formats::duration(saturatingMul(*minutes, 60));
}

// Rebuilds all that depends on tracked time. m_ownTimer is remembered for followTimer() to compare
// with, and watchTick() must come after m_time, whose timerState it reads.
void TaskFormController::refreshTime() {
    if (m_taskUuid.isEmpty()) return;
    m_ownTimer = timerOfTask(m_taskUuid);
    m_time = taskTimeSummary(m_taskUuid);
    // The list below the card shows only for a saved task with a project.
    m_entries.setEntries(canAddTime() ? m_time.entries : QList<TimeEntry>());
    // The summary is sorted newest first, so these are the eight latest entries, shown even when
    // the full list above stays empty.
    m_recent.setEntries(m_time.entries.mid(0, 8));
    watchTick();
    emit timeChanged();
}

// Compares this task's timer with the one last seen. Another task's timer gives none on both sides
// and ends here; stopping this task's timer gives none against a value, and the card is refreshed.
void TaskFormController::followTimer() {
    // Another task's timer, started, paused or stopped, changes nothing here.
    if (m_taskUuid.isEmpty() || timerOfTask(m_taskUuid) == m_ownTimer) return;
    refreshTime();
}

void TaskFormController::watchTick() {
    // Only this task's running timer makes the card count each second.
    const bool want = m_time.timerState == 2;
    // m_tickHeld pairs each acquire() with one release(): repeated calls with the same state must
    // not take or give back the tick twice.
    if (want == m_tickHeld) return;
    auto& tick = timerTickProvider();
    m_tickHeld = want;
    if (want) {
        tick.acquire();
        m_tick = connect(&tick, &TimerTick::ticked, this, [this] {
            // A tick moves only the timer's seconds, so the summary is read anew while the two
            // list models stay untouched; changed entries reach them through refreshTime().
            m_time = taskTimeSummary(m_taskUuid);
            emit timeChanged();
        });
    } else {
        // Without this, the handler would stay connected and a later resume would add a second
        // one.
        disconnect(m_tick);
        tick.release();
    }
}

bool TaskFormController::addChecklistItem(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    m_checklist.append({trimmed, false});
    emit checklistChanged();
    return true;
}

void TaskFormController::setChecklistDraft(const QString& value) {
    updateProperty(m_checklistDraft, value, this, &TaskFormController::checklistDraftChanged);
}

void TaskFormController::addChecklistDraft() {
    if (addChecklistItem(m_checklistDraft)) setChecklistDraft({});
}

void TaskFormController::setChecklistDone(int index, bool done) {
    // An index from a row that has just been removed may be out of range and is ignored.
    if (index < 0 || index >= m_checklist.size() || m_checklist[index].done == done) return;
    m_checklist[index] = {m_checklist[index].text, done};
    emit checklistChanged();
}

void TaskFormController::removeChecklistItem(int index) {
    if (index < 0 || index >= m_checklist.size()) return;
    m_checklist.removeAt(index);
    emit checklistChanged();
}

QString TaskFormController::checklistCopyText() const {
    QStringList lines;
    for (const ChecklistItem& item : m_checklist)
        lines.append((item.done ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) +
                     item.text);
    return lines.join(u'\n');
}

void TaskFormController::setAttachmentsValue(const QVariantList& list) {
    QList<TaskAttachment> next;
    for (const QVariant& v : list) next.append(attachmentFromMap(v.toMap()));
    setAttachments(next);
}

void TaskFormController::setAttachments(const QList<TaskAttachment>& list) {
    // Runs before the comparison and never removes anything: a file added and then dropped again
    // must stay in m_seen, or cleanUp() would not know to delete it.
    for (const TaskAttachment& a : list) {
        if (std::none_of(m_seen.cbegin(), m_seen.cend(),
                         [&a](const TaskAttachment& s) { return s.uuid == a.uuid; }))
            m_seen.append(a);
    }
    if (list == m_attachments) return;
    m_attachments = list;
    emit attachmentsChanged();
}

const char *TaskFormController::refusal() const {
    // The result is a text key, or null when the form may be saved. The title comes first, so with
    // both fields wrong its message is the one shown.
    if (m_title.trimmed().isEmpty()) return "validation.title_required";
    if (!parseEstimate(m_estimate))
        return IntInputFormatter::hasSeparator(m_estimate) ? "common.whole_number_only"
                                                           : "validation.estimate_invalid";
    return nullptr;
}

void TaskFormController::checked(const char *refusal) {
    if (!refusal) return;
    // The title is on tab 0 and the estimate on tab 1. Any other key also leads to tab 1, so a
    // check for a field elsewhere needs its own case here. qstrcmp compares the text, not the
    // pointers.
    setSelectedTab(qstrcmp(refusal, "validation.title_required") == 0 ? 0 : 1);
}

bool TaskFormController::save() {
    return saveWith([this] {
        auto& repo = tasksRepoProvider();
        const QDateTime now = DeviceClock::now();
        TaskItem base;
        if (m_existing) {
            // Deleted while the sheet was open (here or by a sync): writing the
            // copy read at opening would bring it back.
            if (!repo.byUuid(m_taskUuid)) return Written::Gone;
            // Starting from the opened record keeps the fields that the form does not edit.
            base = *m_existing;
        } else {
            base.uuid = m_taskUuid;
            base.createdAt = now;
        }
        // Only the step to done creates a next occurrence: editing a weekly task that was done
        // when opened adds no further one.
        const bool wasDone = m_existing && m_existing->status == TaskStatus::done;
        TaskItem::Changes changes;
        changes.title = m_title.trimmed();
        changes.note = m_note.trimmed();
        // setTo() marks the field as changed even when its value is none, so clearing the project
        // or the due date is written and not taken for "leave as it is".
        changes.projectUuid = setTo(m_project);
        changes.priority = m_priority;
        changes.status = m_status;
        // A done task keeps its first completion time through later edits, a task just finished
        // gets the current time, and a reopened one loses it.
        if (m_status == TaskStatus::done)
            changes.doneAt = setTo(std::optional<QDateTime>(
                m_existing && m_existing->doneAt ? *m_existing->doneAt : now));
        else
            changes.doneAt = setTo(std::optional<QDateTime>());
        changes.dueAt = setTo(m_due);
        // Read without a check, as refusal() turns down a text that does not parse; the form must
        // have passed it before this runs.
        changes.estimateMinutes = *parseEstimate(m_estimate);
        changes.checklist = m_checklist;
        changes.attachments = m_attachments;
        changes.repeat = m_repeat;
        const TaskItem saved = base.copyWith(changes);
        repo.save(saved);
        // The next occurrence is a record of its own.
        if (saved.status == TaskStatus::done && !wasDone && saved.repeat != TaskRepeat::none)
            repo.save(saved.nextOccurrence(::newUuid()));
        // Set after the writes: from here on cleanUp() keeps the form's attachments instead of
        // those from the opening.
        m_saved = true;
        return Written::Saved;
    });
}

QCoro::Task<void> TaskFormController::cleanUp() {
    // m_cleaned is set before the first wait, so a second call returns at once and no file is
    // removed twice.
    if (m_cleaned || m_taskUuid.isEmpty()) co_return;
    m_cleaned = true;
    // Copies: the sheet, and this form with it, may go while this waits.
    const QString owner = m_taskUuid;
    // Opened with files A and B, then B dropped and C added: after a save A and C are kept and B
    // is removed; after a close without saving A and B are kept and C is removed.
    const QList<TaskAttachment> kept = m_saved ? m_attachments : m_atOpening;
    QList<TaskAttachment> seen = m_seen;
    auto& uploads = attachmentUploadsProvider();
    auto settling = uploads.settled(owner);
    // From here on only locals are used, because the form may be gone when this resumes.
    co_await std::move(settling);
    // An upload that ended after the close may never have reached setAttachments(), so finished
    // files are added to the candidates. They are read before forget() drops the owner.
    for (const TaskAttachment& late : uploads.finished(owner)) {
        if (std::none_of(seen.cbegin(), seen.cend(),
                         [&late](const TaskAttachment& s) { return s.uuid == late.uuid; }))
            seen.append(late);
    }
    uploads.forget(owner);
    QSet<QString> keep;
    for (const TaskAttachment& a : kept) keep.insert(a.uuid);
    for (const TaskAttachment& a : std::as_const(seen)) {
        // Matched by uuid, so a kept file stays even if its other fields differ between the lists.
        if (keep.contains(a.uuid)) continue;
        // Each file has its own try: one failed removal is logged and the rest are still
        // attempted.
        try {
            auto removing = attachmentServiceProvider().remove(a);
            co_await std::move(removing);
        } catch (const std::exception& e) {
            qCDebug(lcAttachments).noquote()
                << "attachment cleanup failed for " + a.uuid + ": " + QString::fromUtf8(e.what());
        } catch (...) {
            qCDebug(lcAttachments).noquote()
                << "attachment cleanup failed for " + a.uuid + ": unknown error";
        }
    }
}

// QCoro starts a task at once, so the copies are made before this returns, and dropping the
// returned task does not stop the work.
void TaskFormController::sheetClosed() {
    // The form lives until its sheet is destroyed, a second after the close;
    // the clean-up copies what it needs before its first wait.
    (void)cleanUp();
}

#include "moc_task_form_controller.cpp"
