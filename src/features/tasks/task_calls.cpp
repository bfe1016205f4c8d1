#include "features/tasks/task_calls.h"

#include <QPointer>

namespace {

constexpr const char *kFailedToast = "common.error_failed";

QCoro::Task<void> guarded(QObject *screen, const QQuickItem *context,
                          std::function<QCoro::Task<void>()> call, const char *what) {
    const ScreenCallOptions options{
        .what = what, .toastContext = context, .toastKey = kFailedToast};
    co_await ScreenCall::run(screen, std::move(call), options);
}

}  // namespace

void runTaskCall(QObject *screen, const QQuickItem *context,
                 std::function<QCoro::Task<void>()> call, const char *what) {
    ScreenCall::start(screen, guarded(screen, context, std::move(call), what), what);
}

void runTaskCallNow(const QQuickItem *context, const std::function<void()>& call,
                    const char *what) {
    const ScreenCallOptions options{
        .what = what, .toastContext = context, .toastKey = kFailedToast};
    const auto host = ScreenCall::hostFor(options);
    try {
        call();
    } catch (...) {
        ScreenCall::logFailure(what, std::current_exception());
        ScreenCall::showToast(host, kFailedToast);
    }
}
