/*
 * Logs the exception being handled, then shows the toast; std::current_exception() is null outside
 * a catch block.
 */
#include "core/utils/form_failure.h"

#include "core/utils/screen_call.h"

#include <exception>

void reportFormFailure(const char *what, const std::optional<SnackHandle>& host) {
    ScreenCall::logFailure(what, std::current_exception());
    ScreenCall::showToast(host, "common.error_failed");
}
