#pragma once

#include "core/utils/screen_call.h"

#include <QCoroTask>

#include <functional>

class QObject;

// Runs a call a task view asked for (tick, menu, drop, swipe, filter) as the
// screen's call: a failure never escapes into the event loop; it ends as one
// debug line "<what> failed: ..." and, while screen lives, its
// failed("common.error_failed") for the view to show.
void runTaskCall(QObject *screen, std::function<QCoro::Task<void>()> call, const char *what);
// The same for a plain call; a null screen hears of nothing.
void runTaskCallNow(QObject *screen, const std::function<void()>& call, const char *what);
