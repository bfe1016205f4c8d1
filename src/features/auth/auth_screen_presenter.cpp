/*
 * Holds the busy flag and error text behind setters that signal only when the value differs.
 */
#include "features/auth/auth_screen_presenter.h"

void AuthScreenPresenter::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void AuthScreenPresenter::setError(const QString& error) {
    if (error == m_error) return;
    m_error = error;
    emit errorChanged();
}

#include "moc_auth_screen_presenter.cpp"
