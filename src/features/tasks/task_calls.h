#pragma once

#include "core/utils/screen_call.h"

#include <QCoroTask>

#include <functional>

class QObject;
class QQuickItem;

// Runs a call a task view asked for (tick, menu, drop, swipe, filter) as the
// screen's call: a failure never escapes into the event loop; it ends as one
// debug line "<what> failed: ..." and, while screen lives, the toast
// "common.error_failed" in context's window.
void runTaskCall(QObject *screen, const QQuickItem *context,
                 std::function<QCoro::Task<void>()> call, const char *what);
// The same for a plain call; the toast goes to context's window.
void runTaskCallNow(const QQuickItem *context, const std::function<void()>& call, const char *what);
