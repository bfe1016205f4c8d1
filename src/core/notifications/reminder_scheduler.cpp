/*
 * Gathers bursts of changes into one re-plan of the reminders. Each watched signal leads to
 * rebuild(), which takes a snapshot of the inputs, wraps it in a job and restarts a single-shot
 * timer. The timer or flush() then runs that job. The job stays in place afterwards, so a later
 * flush() plans again from the same snapshot, until rebuild() replaces or drops it.
 */
#include "core/notifications/reminder_scheduler.h"

#include "core/notifications/reminder_time_controller.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/session/session.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

namespace {
std::unique_ptr<ReminderScheduler> s_scheduler;

ReminderInputs appInputs() {
    // Filled by position, so the order must follow the fields of ReminderInputs.
    return {remindersEnabledProvider().enabled(),
            reminderTimeProvider().time(),
            sessionProvider().stage() == AuthStage::authenticated,
            tasksRepoProvider().list(),
            invoicesRepoProvider().list(),
            projectsRepoProvider().list(),
            ledgerEntriesRepoProvider().list()};
}
}  // namespace

ReminderScheduler& reminderSchedulerProvider() {
    return Providers::instance(s_scheduler, [] {
        auto scheduler = std::make_unique<ReminderScheduler>(&appInputs);
        ReminderScheduler *self = scheduler.get();
        const auto rebuild = [self] { self->rebuild(); };
        // With self as the context object, these connections end when the scheduler is destroyed.
        QObject::connect(&remindersEnabledProvider(), &RemindersEnabled::enabledChanged, self,
                         rebuild);
        QObject::connect(&reminderTimeProvider(), &ReminderTimeController::timeChanged, self,
                         rebuild);
        // Only the stage counts: a refreshed profile is no reason to re-plan.
        QObject::connect(&sessionProvider(), &SessionController::stateChanged, self,
                         [self, stage = sessionProvider().stage()]() mutable {
                             // stage lives in the connection's own lambda and carries the last
                             // stage seen from one signal to the next.
                             if (sessionProvider().stage() == stage) return;
                             stage = sessionProvider().stage();
                             self->rebuild();
                         });
        for (RecordRepoModel *repo : {static_cast<RecordRepoModel *>(&tasksRepoProvider()),
                                      static_cast<RecordRepoModel *>(&invoicesRepoProvider()),
                                      static_cast<RecordRepoModel *>(&projectsRepoProvider()),
                                      static_cast<RecordRepoModel *>(&ledgerEntriesRepoProvider())})
            QObject::connect(repo, &RecordRepoModel::itemsChanged, self, rebuild);
        // Arms a first plan at start, before anything has changed.
        self->rebuild();
        return scheduler;
    });
}

ReminderScheduler *ReminderScheduler::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(reminderSchedulerProvider());
}

ReminderScheduler::ReminderScheduler(Source source, QObject *parent)
    : QObject(parent), m_source(std::move(source)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_pending) ScreenCall::start(this, run(m_pending), "re-plan reminders");
    });
}

void ReminderScheduler::rebuild() {
    // Stopped first, so that the early return below leaves no timer running.
    m_timer.stop();
    const ReminderInputs in = m_source();
    if (!in.enabled || !in.signedIn) {
        m_pending = nullptr;
        return;
    }
    const auto empty = [](const auto& list) {
        using List = std::remove_cvref_t<decltype(*list)>;
        // A null list becomes an empty one, because the job dereferences projects.
        return list ? list : std::make_shared<const List>();
    };
    m_pending = [time = in.time, tasks = empty(in.tasks), invoices = empty(in.invoices),
                 projects = empty(in.projects),
                 entries = empty(in.ledgerEntries)]() -> QCoro::Task<void> {
        return Reminders::rescheduleDueDates(time, tasks, invoices, entries,
                                             [projects](const std::optional<QString>& uuid) {
                                                 const auto project = findByUuid(*projects, uuid);
                                                 // No uuid, or one that matches no project, gives an
                                                 // empty title.
                                                 return project ? project->title : QString();
                                             });
    };
    // Starting a running timer begins the wait again: changes at 0, 400 and 900 ms give one
    // re-plan at 1900 ms, while runs goes up by 3.
    m_timer.start();
    ++m_runs;
    emit runsChanged();
}

QCoro::Task<void> ReminderScheduler::flush() {
    // Keeps the timer from running the same job a second time.
    m_timer.stop();
    if (m_pending) co_await run(m_pending);
}

void ReminderScheduler::flushNow() {
    ScreenCall::start(this, flush(), "re-plan reminders");
}

// The job is taken by value: this copy keeps its lists alive across suspension even if rebuild()
// replaces m_pending meanwhile.
QCoro::Task<void> ReminderScheduler::run(Job job) {
    // Runs from a timer or an app-state hook: nothing may escape into the loop.
    try {
        co_await job();
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << "re-plan reminders:" << e.what();
    } catch (...) {
        qCDebug(lcNotifications) << "re-plan reminders: unknown failure";
    }
}

#include "moc_reminder_scheduler.cpp"
