#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a coroutine to completion in a nested event loop and gives its result,
// rethrowing what it threw. (QCoro::waitFor never returns when the awaited
// task throws.)
template <class T>
T waitForTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& err) -> QCoro::Task<void> {
            try {
                co_await t;
            } catch (...) {
                err = std::current_exception();
            }
        }(std::move(task), error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> t, std::optional<T>& out,
                          std::exception_ptr& err) -> QCoro::Task<void> {
            try {
                out.emplace(co_await t);
            } catch (...) {
                err = std::current_exception();
            }
        }(std::move(task), result, error));
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}
