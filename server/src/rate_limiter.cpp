/*
 * Keeps the event times of each key, oldest first, and drops expired ones before counting. The
 * public methods hold the mutex throughout; the private helpers expect it to be held.
 */
#include "rate_limiter.h"

#include "http_util.h"

RateLimiter::RateLimiter(int limit, std::int64_t windowMs) : m_limit(limit), m_windowMs(windowMs) {}

void RateLimiter::prune(std::deque<std::int64_t>& events, std::int64_t now) const {
    while (!events.empty() && events.front() <= now - m_windowMs) events.pop_front();
}

bool RateLimiter::exhausted(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const auto it = m_events.find(key);
    // Uses find, so that merely asking about a key adds no entry.
    if (it == m_events.end()) return false;
    prune(it->second, nowMs());
    return static_cast<int>(it->second.size()) >= m_limit;
}

void RateLimiter::record(const std::string& key) {
    std::lock_guard lock(m_mutex);
    recordLocked(key, nowMs());
}

bool RateLimiter::take(const std::string& key) {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = nowMs();
    auto& events = m_events[key];
    prune(events, now);
    // A refused attempt is not recorded, so repeated tries do not lengthen the wait.
    if (static_cast<int>(events.size()) >= m_limit) return false;
    // The sweep inside may erase the entry `events` refers to when pruning left it empty, so the
    // reference must not be used after this call.
    recordLocked(key, now);
    return true;
}

void RateLimiter::recordLocked(const std::string& key, std::int64_t now) {
    // Forget idle keys now and then so the map cannot grow without bound.
    if (now - m_lastSweep > m_windowMs) {
        for (auto it = m_events.begin(); it != m_events.end();) {
            prune(it->second, now);
            it = it->second.empty() ? m_events.erase(it) : std::next(it);
        }
        m_lastSweep = now;
    }
    auto& events = m_events[key];
    prune(events, now);
    events.push_back(now);
}
