/*
 * Keeps two small pieces of state for QML, a focus counter and an optional sign-in notice, and
 * signals their changes.
 */
#include "core/providers/state_handles.h"

#include "core/utils/provider_registry.h"

SearchFocusRequest *SearchFocusRequest::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(searchFocusRequestProvider());
}

int SearchFocusRequest::request() {
    // Signals on every call, as the number always moves: the first call gives 1, the next 2.
    ++m_value;
    emit valueChanged();
    return m_value;
}

SessionNoticeController *SessionNoticeController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(sessionNoticeProvider());
}

void SessionNoticeController::set(std::optional<QString> notice) {
    // Going from no notice to an empty one counts as a change, since an empty optional never
    // equals a held text.
    if (notice == m_notice) return;
    m_notice = std::move(notice);
    emit noticeChanged();
}

SearchFocusRequest& searchFocusRequestProvider() {
    return Providers::single<SearchFocusRequest>();
}
SessionNoticeController& sessionNoticeProvider() {
    return Providers::single<SessionNoticeController>();
}

#include "moc_state_handles.cpp"
