/*
 * Sends task view calls through ScreenCall, so the coroutine and the plain variant report a
 * failure under the same toast key.
 */
#include "features/tasks/task_calls.h"

namespace {

constexpr const char *kFailedToast = "common.error_failed";

QCoro::Task<void> guarded(QObject *screen, std::function<QCoro::Task<void>()> call,
                          const char *what) {
    const ScreenCallOptions options{.what = what, .toastKey = kFailedToast};
    co_await ScreenCall::run(screen, std::move(call), options);
}

}  // namespace

void runTaskCall(QObject *screen, std::function<QCoro::Task<void>()> call, const char *what) {
    ScreenCall::start(screen, guarded(screen, std::move(call), what), what);
}

// The call finishes before this returns; whatever it throws is logged first, then reported to the
// screen.
void runTaskCallNow(QObject *screen, const std::function<void()>& call, const char *what) {
    try {
        call();
    } catch (...) {
        ScreenCall::logFailure(what, std::current_exception());
        ScreenCall::reportFailure(screen, kFailedToast);
    }
}
