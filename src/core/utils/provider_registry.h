#pragma once

#include <QQmlEngine>

#include <functional>
#include <memory>

// The app-owned state holders: each is made at first use and lives for the
// rest of the run. Tests drop them all between cases to start afresh.
namespace Providers {

// Remembers how to drop one holder; resetForTesting drops the newest first.
void track(std::function<void()> drop);
void resetForTesting();

// The holder in slot, made by make() when there is none yet.
template <class T, class Make>
T& instance(std::unique_ptr<T>& slot, Make&& make) {
    if (!slot) {
        slot = make();
        track([&slot] { slot.reset(); });
    }
    return *slot;
}

// The one holder of type T, made with no parent.
template <class T>
T& single() {
    static std::unique_ptr<T> slot;
    return instance(slot, [] { return std::make_unique<T>(nullptr); });
}

// What a QML singleton's create() hands the engine: the app's own instance,
// which the engine must never delete.
template <class T>
T *forQml(T& holder) {
    QQmlEngine::setObjectOwnership(&holder, QQmlEngine::CppOwnership);
    return &holder;
}

}  // namespace Providers
