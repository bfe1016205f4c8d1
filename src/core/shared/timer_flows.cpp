/*
 * Turns what the timer bar and the sheets ask for into calls on the shared timer controller, and
 * builds the texts they show from the timer, task and project data. It keeps no timer state of its
 * own: getters read the providers afresh, and their signals are passed on so that bindings update.
 * When a timer already exists, the view remembers its start time, asks the user, and hands the
 * answer back with that time. The old timer is then resolved before the new one starts.
 */
#include "core/shared/timer_flows.h"

#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/shared/timer_controller.h"
#include "core/utils/formats.h"
#include "core/widgets/toolkit_snack_bar.h"

#include <QPointer>
#include <QVariantMap>

namespace {

constexpr const char *kFailedToast = "common.error_failed";

// Runs a timer coroutine whose failures are reported with the shared toast key; the object given
// as screen decides where the report goes.
template <class Make>
void runTimerCall(QObject *screen, Make make, const char *what) {
    const ScreenCallOptions options{.what = what, .toastKey = kFailedToast};
    // The inner lambda takes parameters and captures nothing, because a coroutine copies its
    // parameters into its frame, whereas captures would die with the temporary lambda at the first
    // suspension.
    ScreenCall::start(
        screen,
        [](QObject *s, Make m, ScreenCallOptions o) -> QCoro::Task<void> {
            co_await ScreenCall::run(s, std::move(m), o);
        }(screen, std::move(make), options),
        what);
}

}  // namespace

TimerFlows::TimerFlows(QObject *parent) : ScreenReporter(parent) {
    connect(&timerProvider(), &TimerController::timerChanged, this, &TimerFlows::changed);
    // Names are read from the repositories, so a renamed task or project must refresh the title
    // even though the timer itself did not change.
    connect(&tasksRepoProvider(), &RecordRepoModel::itemsChanged, this, &TimerFlows::changed);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        emit changed();
        emit projectsChanged();
    });
}

bool TimerFlows::hasTimer() const {
    return timerProvider().hasTimer();
}

bool TimerFlows::running() const {
    return timerProvider().running();
}

// A task that can no longer be found gives way to its project, then to the general title, so an
// existing timer is named even when its records are gone.
QString TimerFlows::timerName() const {
    const auto& timer = timerProvider().timer();
    if (!timer) return {};
    if (const auto task = tasksRepoProvider().byUuid(timer->taskUuid)) return task->title;
    if (const auto project = projectsRepoProvider().byUuid(timer->projectUuid))
        return project->title;
    return Localization::text("timer.title");
}

QString TimerFlows::barTitle() const {
    const auto& timer = timerProvider().timer();
    if (!timer) return {};
    QString title = timerName();
    if (!timer->running()) title += QStringLiteral(" · ") + Localization::text("timer.paused");
    return title;
}

QVariantList TimerFlows::openProjects() const {
    QVariantList out;
    for (const Project& p : projectsRepoProvider().items())
        if (isOpenStatus(p.status))
            out.append(
                QVariantMap{{QStringLiteral("value"), p.uuid}, {QStringLiteral("label"), p.title}});
    return out;
}

// Millisecond precision matters here, since clearRunningTimer() compares this value for equality
// to recognise the same timer.
qint64 TimerFlows::timerStartedAt() const {
    const auto& timer = timerProvider().timer();
    return timer ? timer->startedAt.toMSecsSinceEpoch() : -1;
}

QString TimerFlows::clockText() const {
    return timerProvider().clockText();
}

QString TimerFlows::runningQuestionText() const {
    return Localization::text(
        "timer.already_running_body",
        {{QStringLiteral("name"), timerName()},
         {QStringLiteral("time"), Formats::clock(timerProvider().elapsedSeconds())}});
}

// Settles the timer the question was about, using its start time as its identity. If the question
// was asked about a timer started at 5000 and the current one started at 9000, the answer does not
// apply and the new one is left alone.
QCoro::Task<bool> TimerFlows::clearRunningTimer(RunningTimerAction action, qint64 startedAt) {
    if (startedAt < 0) co_return true;  // there was no timer to ask about
    if (action == RunningTimerAction::none) co_return false;
    auto& timer = timerProvider();
    // A timer that ended while the question was open needs no action, and the caller may go on.
    if (timer.timer()) {
        // Replaced by another start while the question was open.
        if (timer.timer()->startedAt.toMSecsSinceEpoch() != startedAt) co_return false;
        if (action == RunningTimerAction::discard) {
            co_await timer.discard();
        } else {
            // This object may be destroyed while the stop is awaited, so the message is sent only
            // if it still exists. The result does not depend on that.
            QPointer<TimerFlows> self(this);
            auto stopping = timer.stop();
            const auto entry = co_await std::move(stopping);
            if (entry && self) emit done(QStringLiteral("timer.previous_saved"));
        }
    }
    co_return true;
}

// The strings are taken by value so that they outlive the suspension in the first await.
QCoro::Task<void> TimerFlows::answerAndStartTask(RunningTimerAction action, qint64 startedAt,
                                                 QString projectUuid,
                                                 std::optional<QString> taskUuid) {
    // A failed stop throws out of here: nothing starts and the old timer stays.
    if (!co_await clearRunningTimer(action, startedAt)) co_return;
    // The task is made first: this compiler mishandles temporaries inside co_await.
    auto starting = timerProvider().start(projectUuid, taskUuid);
    co_await std::move(starting);
}

void TimerFlows::answerAndStart(int action, qint64 startedAt, const QString& projectUuid,
                                const QString& taskUuid) {
    // Checked before anything is resolved, so a missing project cannot cost the user the existing
    // timer.
    if (projectUuid.isEmpty()) return;
    // Save (1) and Discard (2) map to their actions; any other number, such as 7, becomes none,
    // which leaves an existing timer untouched.
    const auto chosen = action == Save      ? RunningTimerAction::save
                        : action == Discard ? RunningTimerAction::discard
                                            : RunningTimerAction::none;
    // An empty task uuid means the time is booked on the project alone.
    const std::optional<QString> task = taskUuid.isEmpty() ? std::nullopt : std::optional(taskUuid);
    runTimerCall(
        this,
        [this, chosen, startedAt, projectUuid, task] {
            return answerAndStartTask(chosen, startedAt, projectUuid, task);
        },
        "timer start");
}

// Static because it must work without the TimerFlows that asked for it; it reaches the timer and
// the snack bar through their providers.
QCoro::Task<void> TimerFlows::stopTask(bool billable, QString note) {
    auto stopping = timerProvider().stop(billable, note.trimmed());
    const auto entry = co_await std::move(stopping);
    // Only a real entry is announced.
    if (!entry) co_return;
    auto *bar = &toolkitSnackBarProvider();
    bar->removeAll();
    bar->show(Localization::text("timer.entry_saved"), ToolkitSnackBar::kLifetime);
}

// The stop sheet has closed by the time these run: the timer, which lives
// for the run, stands in for it, so a failure is still reported.
void TimerFlows::stop(bool billable, const QString& note) {
    // The lambda copies the switch and the note and does not capture this object, which may go
    // away with the sheet.
    runTimerCall(
        &timerProvider(), [billable, note] { return stopTask(billable, note); }, "timer stop");
}

void TimerFlows::discard() {
    runTimerCall(
        &timerProvider(), [] { return timerProvider().discard(); }, "timer discard");
}

// Unlike stop and discard, pause and resume report failures through this object.
void TimerFlows::pause() {
    runTimerCall(
        this, [] { return timerProvider().pause(); }, "timer pause");
}

void TimerFlows::resume() {
    runTimerCall(
        this, [] { return timerProvider().resume(); }, "timer resume");
}

#include "moc_timer_flows.cpp"
