#pragma once

#include "core/api/api_exception.h"
#include "core/screens/screen_reporter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// How a screen's call deals with a failure. Only plain members: callers
// write it as a braced temporary inside co_await, where this compiler
// destroys a temporary with a destructor twice.
struct ScreenCallOptions {
    // Names the call in its debug line: "<what> failed: <error>".
    const char *what = "screen call";
    // A server failure goes to the session first, which signs out on 401 or
    // a disabled account; a failure it dealt with shows no toast.
    bool toSession = false;
    // The failure toast's translation key; null: no toast. A screen that is
    // a ScreenReporter reports it through failed(key), and the view shows
    // the toast.
    const char *toastKey = nullptr;
};

// The options of a view's verb whose failure shows the generic toast.
constexpr ScreenCallOptions failingWithToast(const char *what) {
    return {.what = what, .toastKey = "common.error_failed"};
}

// What a screen's call came to. When gone() the screen was destroyed during
// the call: the caller returns at once and touches nothing of it.
template <class T>
class ScreenCallResult {
  public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    [[nodiscard]] bool gone() const { return m_gone; }
    [[nodiscard]] bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    [[nodiscard]] Value& value() { return *m_value; }
    [[nodiscard]] Value& operator*() { return *m_value; }
    [[nodiscard]] Value *operator->() { return &*m_value; }
    // The session dealt with the failure (it signed out).
    [[nodiscard]] bool handled() const { return m_handled; }
    [[nodiscard]] const std::exception_ptr& failure() const { return m_failure; }
    // The server's failure, when it was one.
    [[nodiscard]] const ApiException *apiFailure() const {
        return m_apiFailure ? &*m_apiFailure : nullptr;
    }

  private:
    template <class>
    friend struct ScreenCallRunner;
    std::optional<Value> m_value;
    std::exception_ptr m_failure;
    std::optional<ApiException> m_apiFailure;
    bool m_handled = false;
    bool m_gone = false;
};

namespace ScreenCall {
// The one debug line of a failed call.
void logFailure(const char *what, const std::exception_ptr& failure);
// handleApiFailure for a call made under generation, awaited; true when the
// session dealt with it. Never throws.
QCoro::Task<bool> handOver(ApiException failure, quint64 generation);
// The session's generation now: a failure of a call started before a
// sign-out must not sign out the session that followed.
[[nodiscard]] quint64 sessionGeneration();
// Emits screen's failed(key) when key is set and the screen is a
// ScreenReporter; any other screen shows nothing.
void reportFailure(QObject *screen, const char *key);
}  // namespace ScreenCall

template <class T>
struct ScreenCallRunner {
    static QCoro::Task<ScreenCallResult<T>> run(QPointer<QObject> screen, QCoro::Task<T> call,
                                                ScreenCallOptions options, quint64 generation) {
        ScreenCallResult<T> result;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(call);
                result.m_value.emplace();
            } else {
                result.m_value.emplace(co_await std::move(call));
            }
        } catch (const ApiException& e) {
            result.m_apiFailure = e;
            result.m_failure = std::current_exception();
        } catch (...) {
            result.m_failure = std::current_exception();
        }
        if (result.m_failure) {
            ScreenCall::logFailure(options.what, result.m_failure);
            // The session hears of the failure even when the screen is gone.
            if (options.toSession && result.m_apiFailure)
                result.m_handled = co_await ScreenCall::handOver(*result.m_apiFailure, generation);
            if (screen && !result.m_handled) ScreenCall::reportFailure(screen, options.toastKey);
        }
        result.m_gone = screen.isNull();
        co_return result;
    }
};

namespace ScreenCall {

// Runs a screen's call and says what it came to; nothing it throws escapes.
//     const auto tickets = co_await ScreenCall::run(this, api.list(), {.what = "ticket list"});
//     if (tickets.gone()) co_return;
template <class T>
QCoro::Task<ScreenCallResult<T>> run(QObject *screen, QCoro::Task<T> call,
                                     ScreenCallOptions options = {}) {
    return ScreenCallRunner<T>::run(QPointer<QObject>(screen), std::move(call), options,
                                    sessionGeneration());
}

// The same for a call that is made only when reached, such as a method of a
// provider that may itself throw before it returns its task.
template <class Make>
requires std::is_invocable_v<Make>
auto run(QObject *screen, Make&& make, ScreenCallOptions options = {})
    -> QCoro::Task<ScreenCallResult<typename decltype(make())::value_type>> {
    using T = typename decltype(make())::value_type;
    return ScreenCallRunner<T>::run(
        QPointer<QObject>(screen),
        [](std::decay_t<Make> m) -> QCoro::Task<T> {
            co_return co_await m();
        }(std::forward<Make>(make)),
        options, sessionGeneration());
}

namespace detail {
// Awaits the task in a frame of its own (so it outlives the caller's
// statement) and then runs then while the screen lives. QCoro::connect
// would do this, but the installed QCoro awaits a task it has already
// let go of.
QCoro::Task<void> caught(QCoro::Task<void> task, QPointer<QObject> screen, const char *what);
template <class T, class Then>
QCoro::Task<void> caught(QCoro::Task<T> task, QPointer<QObject> screen, const char *what,
                         Then then) {
    std::optional<T> value;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        logFailure(what, std::current_exception());
    }
    if (value && screen) then(std::move(*value));
}
}  // namespace detail

// Starts a screen's task from a view's verb. Whatever it throws ends as one
// debug line; nothing reaches the event loop.
void start(QObject *screen, QCoro::Task<void> task, const char *what);

// The same for a task whose value nobody needs.
template <class T>
requires(!std::is_void_v<T>) void start(QObject *screen, QCoro::Task<T> task, const char *what) {
    detail::caught(std::move(task), QPointer<QObject>(screen), what, [](T&&) {});
}

// The same with a continuation that runs only while the screen lives and
// only when the task gave a value.
template <class T, class Then>
void start(QObject *screen, QCoro::Task<T> task, const char *what, Then then) {
    detail::caught(std::move(task), QPointer<QObject>(screen), what, std::move(then));
}

// Starts a screen's call made only when reached, with run()'s handling of a
// failure (the session told where asked, the toast's key reported); its
// value is dropped.
//     ScreenCall::start(this, [=] { return tasks.toggle(uuid); },
//                       {.what = "task toggle", .toastKey = "common.error_failed"});
template <class Make>
requires std::is_invocable_v<Make>
void start(QObject *screen, Make&& make, ScreenCallOptions options) {
    // A task of its own so the call outlives the caller's statement.
    start(
        screen,
        [](QObject *s, std::decay_t<Make> m, ScreenCallOptions o) -> QCoro::Task<void> {
            // Made before it is awaited, as in run().
            auto call = run(s, std::move(m), o);
            co_await std::move(call);
        }(screen, std::forward<Make>(make), options),
        options.what);
}

// A plain call made at once from a view's verb or a window's signal: what
// it throws ends as the one debug line and, while screen lives, the toast's
// key reported. A null screen hears of nothing. True when it returned.
bool now(QObject *screen, const std::function<void()>& call, ScreenCallOptions options = {});

}  // namespace ScreenCall
