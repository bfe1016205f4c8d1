/*
 * Feeds the timer card with two separately notified pieces of state: the clock string, and the
 * running flag with its subtitle. Ticks reach only the clock, project changes only the subtitle,
 * and timer or language changes refresh both. Each refresh recomputes from the shared providers
 * and emits only when the result differs from the cached one.
 */
#include "features/dashboard/running_timer_card_model.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/timer/running_timer.h"
#include "core/timer/timer_tick.h"
#include "core/utils/formats.h"

RunningTimerCardModel::RunningTimerCardModel(QObject *parent)
    : QObject(parent), m_tick(new TimerTickWatch(this)) {
    connect(m_tick, &TimerTickWatch::valueChanged, this, &RunningTimerCardModel::refreshClock);
    connect(&runningTimerProvider(), &RunningTimer::timerChanged, this, [this] {
        refreshState();
        refreshClock();
    });
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &RunningTimerCardModel::refreshState);
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        refreshState();
        refreshClock();
    });
    // Fills the cached values at once, since the connections above deliver later changes only.
    refreshState();
    refreshClock();
}

void RunningTimerCardModel::refreshClock() {
    const QString clock = Formats::clock(runningTimerProvider().elapsedSeconds());
    if (clock == m_clock) return;
    m_clock = clock;
    emit clockTextChanged();
}

void RunningTimerCardModel::refreshState() {
    const auto& timer = runningTimerProvider().timer();
    const bool running = timer && timer->running();
    QString title;
    if (timer) {
        if (const auto project = projectsRepoProvider().byUuid(timer->projectUuid))
            title = project->title;
    }
    QString sub = title;
    // A paused timer on project "Site" gives "Site · " plus the paused text, which stands alone
    // without a title. A running timer shows just the title, empty if no project is found.
    if (timer && !running) {
        const QString paused = Localization::text("timer.paused");
        sub = title.isEmpty() ? paused : title + QStringLiteral(" · ") + paused;
    }
    if (running == m_running && sub == m_subLine) return;
    m_running = running;
    m_subLine = sub;
    emit stateChanged();
}

void RunningTimerCardModel::pause() {
    runningTimerProvider().pauseNow();
}

void RunningTimerCardModel::resume() {
    runningTimerProvider().resumeNow();
}

#include "moc_running_timer_card_model.cpp"
