#pragma once

#include "core/api/api_exception.h"
#include "support/wait_for.h"

#include <optional>

// Runs a call and hands back the ApiException it threw (nullopt when it
// succeeded).
template <class T>
std::optional<ApiException> failureOf(QCoro::Task<T> task) {
    try {
        waitForTask(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    return std::nullopt;
}
