/*
 * Turns what a screen's call throws into a debug line and, for now(), a failed(key) signal. A
 * plain call is caught in now(), a task in caught(), which start() launches without waiting;
 * handOver offers a server failure to the session.
 */
#include "core/screens/screen_call.h"

#include "core/session/session.h"
#include "core/utils/logging.h"

void ScreenCall::logFailure(const char *what, const std::exception_ptr& failure) {
    try {
        // A null failure throws nothing, so no line is written.
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        qCDebug(lcUi).noquote() << what << "failed:" << e.text();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << what << "failed:" << e.what();
    } catch (...) {
        qCDebug(lcUi).noquote() << what << "failed";
    }
}

quint64 ScreenCall::sessionGeneration() {
    return sessionProvider().generation();
}

QCoro::Task<bool> ScreenCall::handOver(ApiException failure, quint64 generation) {
    try {
        // Awaited inside the try, so a throw during the wait is caught too and counts as not dealt
        // with.
        co_return co_await sessionProvider().handleApiFailure(failure, generation);
    } catch (...) {
        logFailure("handing a server failure to the session", std::current_exception());
    }
    co_return false;
}

void ScreenCall::reportFailure(QObject *screen, const char *key) {
    if (!key) return;
    // The cast gives null for a null screen as well.
    if (auto *reporter = qobject_cast<ScreenReporter *>(screen))
        emit reporter->failed(QString::fromUtf8(key));
}

bool ScreenCall::now(QObject *screen, const std::function<void()>& call,
                     ScreenCallOptions options) {
    try {
        call();
        return true;
    } catch (...) {
        logFailure(options.what, std::current_exception());
    }
    reportFailure(screen, options.toastKey);
    return false;
}

QCoro::Task<void> ScreenCall::detail::caught(QCoro::Task<void> task, QPointer<QObject> screen,
                                             const char *what) {
    Q_UNUSED(screen);
    try {
        co_await std::move(task);
    } catch (...) {
        logFailure(what, std::current_exception());
    }
}

void ScreenCall::start(QObject *screen, QCoro::Task<void> task, const char *what) {
    // QCoro runs a task eagerly and lets it go on after its handle is dropped, so the result need
    // not be kept.
    detail::caught(std::move(task), QPointer<QObject>(screen), what);
}
