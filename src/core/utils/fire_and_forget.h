#pragma once

#include <QCoroTask>

// Starts a coroutine nobody waits for. Whatever it throws ends as one debug
// line "<what> failed: <error>": an exception must never reach the event loop.
void fireAndForget(QCoro::Task<void> task, const char *what);
