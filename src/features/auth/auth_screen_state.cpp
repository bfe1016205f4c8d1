#include "features/auth/auth_screen_state.h"

#include <QDebug>

void AuthScreenState::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void AuthScreenState::setError(const QString& error) {
    if (error == m_error) return;
    m_error = error;
    emit errorChanged();
}

void runDetached(QCoro::Task<void> task, const char *what) {
    [](QCoro::Task<void> t, const char *label) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            qDebug().noquote() << label << "failed:" << e.what();
        } catch (...) {
            qDebug().noquote() << label << "failed";
        }
    }(std::move(task), what);
}
