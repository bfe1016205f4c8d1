#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

// Counts events per key (an e-mail address) in a sliding window. Kept in
// memory: a restart forgets it, which only ever lets someone try again.
class RateLimiter {
  public:
    RateLimiter(int limit, std::int64_t windowMs);

    // Whether the key already used up its window.
    [[nodiscard]] bool exhausted(const std::string& key);
    void record(const std::string& key);
    // exhausted() and record() in one step: false when refused.
    bool take(const std::string& key);

  private:
    void prune(std::deque<std::int64_t>& events, std::int64_t now) const;
    void recordLocked(const std::string& key, std::int64_t now);

    int m_limit;
    std::int64_t m_windowMs;
    std::mutex m_mutex;
    std::map<std::string, std::deque<std::int64_t>> m_events;
    std::int64_t m_lastSweep = 0;
};
