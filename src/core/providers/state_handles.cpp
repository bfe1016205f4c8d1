#include "core/providers/state_handles.h"

#include "core/providers/provider_registry.h"

namespace {
template <class T>
T& provided() {
    static std::unique_ptr<T> slot;
    return Providers::instance(slot, [] { return std::make_unique<T>(nullptr); });
}
}  // namespace

SearchFocusRequest *SearchFocusRequest::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(searchFocusRequestProvider());
}

int SearchFocusRequest::request() {
    ++m_value;
    emit valueChanged();
    return m_value;
}

SessionNoticeController *SessionNoticeController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(sessionNoticeProvider());
}

void SessionNoticeController::set(std::optional<QString> notice) {
    if (notice == m_notice) return;
    m_notice = std::move(notice);
    emit noticeChanged();
}

SearchFocusRequest& searchFocusRequestProvider() {
    return provided<SearchFocusRequest>();
}
SessionNoticeController& sessionNoticeProvider() {
    return provided<SessionNoticeController>();
}
