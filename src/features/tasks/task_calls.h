#pragma once

#include "core/widgets/snack_host.h"

#include <QCoroTask>

#include <functional>
#include <optional>

// Runs a call a task view asked for (tick, menu, drop, swipe, filter). A
// failure never escapes into the event loop: it ends as one debug line
// "<what> failed: ..." and the toast "common.error_failed" on the host.
void runTaskCall(std::optional<SnackHandle> host, std::function<QCoro::Task<void>()> call,
                 const char *what);
// The same for a plain call.
void runTaskCallNow(std::optional<SnackHandle> host, const std::function<void()>& call,
                    const char *what);
