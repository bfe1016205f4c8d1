/*
 * Turns a task, its project's title, its summed time and its timer into the texts and flags of one
 * card, and publishes them again when one of those changes. Signals from the repositories, the
 * sums and the timer lead to derive, directly or through reread; it builds a fresh card and emits
 * cardChanged only if that differs from the last one. Input goes the other way: a chosen status is
 * sent off as a call that leaves the card alone, and the repository's signal brings the new state
 * back.
 */
#include "core/shared/task_tile_presenter.h"

#include "core/labels/task_labels.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/shared/task_status_change.h"
#include "core/shared/time_entry_sums.h"
#include "core/utils/formats.h"

#include <algorithm>

TaskCard deriveTaskCard(const TaskItem& task, const std::optional<QString>& projectTitle,
                        qint64 entrySeconds, const std::optional<ActiveTimer>& timer) {
    TaskCard card;
    card.title = task.title;
    card.done = task.status == TaskStatus::done;
    card.status = task.status;
    card.priorityColor = taskPriorityColor(task.priority);
    card.projectTitle = projectTitle.value_or(QString());
    if (task.dueAt) card.dueText = Formats::shortDate(*task.dueAt);
    card.overdue = task.isOverdue();
    card.repeats = task.repeat != TaskRepeat::none;
    if (!task.checklist.isEmpty()) {
        const auto ticked = std::count_if(task.checklist.cbegin(), task.checklist.cend(),
                                          [](const ChecklistItem& item) { return item.done; });
        card.checklistText = Formats::faDigitsIfFa(QString::number(ticked) + u'/' +
                                                   QString::number(task.checklist.size())) +
                             QStringLiteral(" \u2713");
    }

    // A timer at 120 s and entries of 780 s make 900 s. Against an estimate of 30 minutes, 1800 s,
    // that is a progress of 0.5; 2000 s would be over, with the bar held at 1. Exactly 1800 s is
    // not over yet.
    const qint64 total = saturatingAdd(timer ? timer->elapsedSeconds() : 0, entrySeconds);
    // Zero or negative minutes count as no estimate, which also keeps the division for progress
    // from meeting a zero.
    const bool hasEstimate = task.estimateMinutes >= 1;
    const qint64 estimate = hasEstimate ? saturatingMul(task.estimateMinutes, 60) : 0;
    const bool over = hasEstimate && total > estimate;
    card.showTime = total > 0 || hasEstimate;
    if (card.showTime) {
        card.timeText = Formats::duration(total);
        if (hasEstimate) card.timeText += QStringLiteral(" / ") + Formats::duration(estimate);
    }
    card.timeIcon = !timer             ? TaskCard::TimeIcon::Timer
                    : timer->running() ? TaskCard::TimeIcon::Running
                                       : TaskCard::TimeIcon::Paused;
    card.timeTone = over    ? TaskCard::Tone::Error
                    : timer ? TaskCard::Tone::Primary
                            : TaskCard::Tone::Faded;
    card.showProgress = hasEstimate && !card.done;
    if (card.showProgress)
        card.progress = std::clamp(qreal(total) / qreal(estimate), qreal(0), qreal(1));
    if (!task.attachments.isEmpty()) card.attachmentText = Formats::number(task.attachments.size());
    // Stop is tested first, so a done task whose timer is still on can be stopped; starting needs
    // a task that is not done and has a project.
    if (timer)
        card.button = TaskCard::Button::Stop;
    else if (!card.done && task.projectUuid)
        card.button = TaskCard::Button::Start;
    return card;
}

TaskTilePresenter::TaskTilePresenter(QObject *parent) : ScreenReporter(parent) {
    connect(&tasksRepoProvider(), &RecordRepoModel::itemsChanged, this, &TaskTilePresenter::reread);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        if (m_task && m_task->projectUuid) derive();
    });
    connect(&timeEntrySumsProvider(), &TimeEntrySums::sumChanged, this,
            [this](const QString& task) {
                if (task == m_uuid) derive();
            });
    // When the timer ends or moves to another task, mine is already false, but a card still
    // offering Stop has to be derived once more to lose it.
    connect(&runningTimerProvider(), &RunningTimer::timerChanged, this, [this] {
        const auto& timer = runningTimerProvider().timer();
        const bool mine = timer && timer->taskUuid == m_uuid;
        // Another task's timer is none of this card's business.
        if (mine || m_card.button == TaskCard::Button::Stop) derive();
    });
}

// QObject cuts the connection by itself, but the acquire held on the shared tick has to be given
// back here.
TaskTilePresenter::~TaskTilePresenter() {
    watchTick(false);
}

void TaskTilePresenter::setUuid(const QString& uuid) {
    if (uuid == m_uuid) return;
    // Set before reread, which looks the task up by m_uuid. Listeners to uuidChanged still see the
    // previous card.
    m_uuid = uuid;
    emit uuidChanged();
    reread();
}

void TaskTilePresenter::reread() {
    auto task = tasksRepoProvider().byUuid(m_uuid);
    // An equal record ends here, so a change to another task costs a lookup and no derivation. The
    // counter lets the first call through even when no task is found, as an empty m_task equals an
    // empty result.
    if (task == m_task && m_derivations > 0) return;
    m_task = std::move(task);
    derive();
}

void TaskTilePresenter::derive() {
    ++m_derivations;
    const auto& timer = runningTimerProvider().timer();
    const bool mine = m_task && timer && timer->taskUuid == m_uuid;
    // Without a task the card keeps its defaults, so a task that is gone blanks the tile.
    TaskCard card;
    if (m_task) {
        std::optional<QString> projectTitle;
        if (const auto project = projectsRepoProvider().byUuid(m_task->projectUuid))
            projectTitle = project->title;
        card = deriveTaskCard(*m_task, projectTitle, timeEntrySumsProvider().sum(m_uuid),
                              mine ? timer : std::nullopt);
    }
    // Ahead of the equality check, since the beat must follow the timer even when the card comes
    // out the same.
    watchTick(mine && timer->running());
    if (card == m_card) return;
    m_card = std::move(card);
    emit cardChanged();
}

void TaskTilePresenter::watchTick(bool on) {
    // Pairs acquire and release one for one, although derive calls this every time.
    if (on == m_watchingTick) return;
    m_watchingTick = on;
    auto& tick = timerTickProvider();
    if (on) {
        tick.acquire();
        // Kept so that just this link is cut later. Each beat runs derive, which reads the elapsed
        // seconds anew.
        m_tick = connect(&tick, &TimerTick::ticked, this, &TaskTilePresenter::derive);
    } else {
        disconnect(m_tick);
        tick.release();
    }
}

QString TaskTilePresenter::statusLabel() const {
    return m_task ? taskStatusLabel(m_card.status) : QString();
}

QColor TaskTilePresenter::statusColor() const {
    return taskStatusColor(m_card.status);
}

QString TaskTilePresenter::projectUuid() const {
    return m_task ? m_task->projectUuid.value_or(QString()) : QString();
}

QString TaskTilePresenter::timeIcon() const {
    switch (m_card.timeIcon) {
        case TaskCard::TimeIcon::Running:
            return QStringLiteral("play_arrow");
        case TaskCard::TimeIcon::Paused:
            return QStringLiteral("pause");
        case TaskCard::TimeIcon::Timer:
            break;
    }
    return QStringLiteral("timer");
}

void TaskTilePresenter::setDone(bool done) {
    chooseStatus(int(done ? TaskStatus::done : TaskStatus::todo));
}

void TaskTilePresenter::chooseStatus(int status) {
    // Copied into the call, so a tile given another uuid meanwhile still changes the task that was
    // chosen.
    const QString uuid = m_uuid;
    ScreenCall::start(
        this, [uuid, status] { return setTaskStatusOf(uuid, status); },
        failingWithToast("changing a task's status"));
}

#include "moc_task_tile_presenter.cpp"
