/*
 * Stores a busy flag and an error text, each signalled only when its value changes.
 */
#include "features/auth/auth_screen_state.h"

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
