#include "features/tasks/task_calls.h"

#include "core/l10n/localization.h"

#include <QDebug>

namespace {

void failed(const std::optional<SnackHandle>& host, const char *what, const char *error) {
    qDebug().noquote() << what << "failed:" << error;
    if (host) host->show(Localization::text("common.error_failed"));
}

QCoro::Task<void> guarded(std::optional<SnackHandle> host, std::function<QCoro::Task<void>()> call,
                          const char *what) {
    try {
        co_await call();
    } catch (const std::exception& e) {
        failed(host, what, e.what());
    } catch (...) {
        failed(host, what, "unknown error");
    }
}

}  // namespace

void runTaskCall(std::optional<SnackHandle> host, std::function<QCoro::Task<void>()> call,
                 const char *what) {
    // The coroutine starts at once and owns its frame until it ends.
    guarded(std::move(host), std::move(call), what);
}

void runTaskCallNow(std::optional<SnackHandle> host, const std::function<void()>& call,
                    const char *what) {
    try {
        call();
    } catch (const std::exception& e) {
        failed(host, what, e.what());
    } catch (...) {
        failed(host, what, "unknown error");
    }
}
