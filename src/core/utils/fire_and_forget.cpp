/*
 * Awaits the task inside a second coroutine whose catch blocks turn a failure into a log line.
 */
#include "core/utils/fire_and_forget.h"

#include "core/utils/logging.h"

#include <exception>

void fireAndForget(QCoro::Task<void> task, const char *what) {
    // The task and label are parameters, not captures: parameters live in the coroutine frame,
    // captures would die with the temporary lambda.
    [](QCoro::Task<void> t, const char *label) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            qCDebug(lcUi).noquote() << label << "failed:" << e.what();
        } catch (...) {
            qCDebug(lcUi).noquote() << label << "failed";
        }
    }(std::move(task), what);
}
