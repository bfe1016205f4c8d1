#include "app/core_wiring.h"

#include "core/db/store_events.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/sync/sync_engine.h"

namespace {

// A discarded timer leaves no time entry and is not restored by undo.
QCoro::Task<void> discardTimerOn(QString projectUuid) {
    const std::optional<ActiveTimer> timer = timerProvider().timer();
    if (timer && timer->projectUuid == projectUuid) co_await timerProvider().discard();
}

}  // namespace

void wireCore() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    StoreEvents& events = storeEventsProvider();
    // Failures are caught where the change is announced.
    QObject::connect(&events, &StoreEvents::changedLocally, &events,
                     [] { syncEngineProvider().noteLocalChange(); });
    QObject::connect(&events, &StoreEvents::storedBySync, &events,
                     [](const StoredCollections& stored) { applyToRepos(stored); });
    setBeforeProjectGoes(&discardTimerOn);
}
