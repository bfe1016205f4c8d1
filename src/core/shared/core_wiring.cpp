#include "core/shared/core_wiring.h"

#include "core/repos/cascade.h"
#include "core/shared/timer_controller.h"
#include "core/sync/store_wiring.h"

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
    wireStore();
    setBeforeProjectGoes(&discardTimerOn);
}
