#include "sign_in_limits.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr std::int64_t kLongestWaitMs = 90'000;

// Keys of their own kind each, so that no e-mail address (which may hold
// "|") makes one kind's key another's. Client addresses never hold "|".
std::string pairKey(const std::string& email, const std::string& address) {
    return "pw-pair:" + email + "|" + address;
}
std::string accountKey(const std::string& email) {
    return "pw-account:" + email;
}
std::string addressKey(const std::string& address) {
    return "pw-from:" + address;
}

// The address as this server writes it, or empty when it is none.
std::string normalAddress(const std::string& text) {
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        char out[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &v4, out, sizeof out);
        return out;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        char out[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &v4, out, sizeof out);
        return out;
    }
    std::memset(v6.s6_addr + 8, 0, 8);
    char out[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &v6, out, sizeof out);
    return std::string(out) + "/64";
}

// How many of the key's events fall after `from`, and the oldest of them.
std::pair<std::int64_t, std::int64_t> eventsAfter(Connection& db, const std::string& key,
                                                  std::int64_t from) {
    Statement query = db.prepare(
        "SELECT COUNT(*), COALESCE(MIN(at_ms), 0) FROM sign_in_attempts WHERE key = ? AND "
        "at_ms > ?");
    query.bind(1, key).bind(2, from);
    query.step();
    return {query.integer(0), query.integer(1)};
}

struct Wait {
    std::int64_t strikes = 0;
    std::int64_t sinceMs = 0;
    std::int64_t untilMs = 0;
};

std::optional<Wait> storedWait(Connection& db, const std::string& key) {
    Statement query =
        db.prepare("SELECT strikes, since_ms, until_ms FROM sign_in_waits WHERE key = ?");
    query.bind(1, key);
    if (!query.step()) return std::nullopt;
    return Wait{query.integer(0), query.integer(1), query.integer(2)};
}

void storeWait(Connection& db, const std::string& key, const Wait& wait) {
    db.prepare(
          "INSERT INTO sign_in_waits (key, strikes, since_ms, until_ms) VALUES (?, ?, ?, ?) "
          "ON CONFLICT (key) DO UPDATE SET strikes = excluded.strikes, since_ms = "
          "excluded.since_ms, until_ms = excluded.until_ms")
        .bind(1, key)
        .bind(2, wait.strikes)
        .bind(3, wait.sinceMs)
        .bind(4, wait.untilMs)
        .run();
}

// Old events and waits go now and then, outside any key's lock.
void sweep(ServerContext& context, Connection& db, std::int64_t now) {
    static std::atomic<std::int64_t> lastSweep{0};
    std::int64_t last = lastSweep.load();
    if (now - last <= 60'000 || !lastSweep.compare_exchange_strong(last, now)) return;
    const std::int64_t longest =
        std::max(context.config.rateWindowMs, context.config.accountWindowMs);
    try {
        db.prepare("DELETE FROM sign_in_attempts WHERE at_ms <= ?").bind(1, now - longest).run();
        db.prepare("DELETE FROM sign_in_waits WHERE since_ms <= ? AND until_ms <= ?")
            .bind(1, now - longest)
            .bind(2, now)
            .run();
    } catch (const DbError&) {
        // Another process sweeping the same rows; the next sweep catches up.
    }
}

}  // namespace

std::string clientAddress(const Config& config, const Request& req) {
    const std::string peer = normalAddress(req.remote_addr);
    const bool trusted = std::any_of(
        config.trustedProxies.begin(), config.trustedProxies.end(),
        [&](const std::string& proxy) { return !peer.empty() && normalAddress(proxy) == peer; });
    if (!trusted) return peer.empty() ? req.remote_addr : peer;
    // The proxy appends the address it saw; whatever stands before it came
    // from the client and proves nothing.
    const std::string forwarded = req.get_header_value("X-Forwarded-For");
    const std::size_t comma = forwarded.rfind(',');
    const std::string named = normalAddress(
        trimmed(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1)));
    return named.empty() ? peer : named;
}

void refuseFor(Response& res, std::int64_t waitMs) {
    const std::int64_t seconds = std::max<std::int64_t>(1, (waitMs + 999) / 1000);
    res.set_header("Retry-After", std::to_string(seconds));
    throw HttpError(429, "too_many_requests");
}

std::optional<std::int64_t> takeRateEvent(ServerContext& context, Connection& db,
                                          const std::string& key, int limit) {
    const std::int64_t now = nowMs();
    sweep(context, db, now);
    Transaction tx(db, Transaction::Mode::Write);
    db.lockKey("rate:" + key);
    // Only the window's events count; the key's older rows are left to the
    // sweep. Deleting them here too could lock the same rows as another
    // process's sweep in the other order, and PostgreSQL would abort one.
    if (eventsAfter(db, key, now - context.config.rateWindowMs).first >= limit) {
        tx.commit();
        return std::nullopt;
    }
    Statement insert =
        db.prepare("INSERT INTO sign_in_attempts (key, at_ms) VALUES (?, ?) RETURNING id");
    insert.bind(1, key).bind(2, now);
    insert.step();
    const std::int64_t id = insert.integer(0);
    insert.reset();
    tx.commit();
    return id;
}

PasswordAttempt::PasswordAttempt(ServerContext& context, Connection& db, Response& res,
                                 const std::string& email, const std::string& address)
    : m_db(db), m_pairKey(pairKey(email, address)) {
    const Config& config = context.config;
    const std::int64_t now = nowMs();
    sweep(context, db, now);
    Transaction tx(db, Transaction::Mode::Write);
    // Always the account before the address, so that no two checks wait
    // for each other's second lock.
    db.lockKey("sign-in:" + email);
    db.lockKey("sign-in-from:" + address);

    const std::optional<Wait> wait = storedWait(db, m_pairKey);
    if (wait && wait->untilMs > now) refuseFor(res, wait->untilMs - now);

    // A password reset starts the account's count afresh (its mark).
    const std::optional<Wait> reset = storedWait(db, accountKey(email));
    const std::int64_t accountFrom =
        std::max(now - config.accountWindowMs, reset ? reset->sinceMs : 0);
    if (const auto [count, oldest] = eventsAfter(db, accountKey(email), accountFrom);
        count >= config.accountSignInFailures)
        refuseFor(res, oldest + config.accountWindowMs - now);
    if (const auto [count, oldest] =
            eventsAfter(db, addressKey(address), now - config.rateWindowMs);
        count >= config.addressSignInFailures)
        refuseFor(res, oldest + config.rateWindowMs - now);

    // The burst: wrong passwords since the address last waited or passed.
    const std::int64_t burstFrom = std::max(now - config.rateWindowMs, wait ? wait->sinceMs : 0);
    if (eventsAfter(db, m_pairKey, burstFrom).first >= config.loginAttemptsPerWindow) {
        // An address that waited within the last day waits longer each time.
        const std::int64_t strikes =
            wait && wait->strikes > 0 && wait->sinceMs > now - config.accountWindowMs
                ? wait->strikes + 1
                : 1;
        const std::int64_t waitMs =
            std::min(kLongestWaitMs, std::int64_t{config.signInWaitSeconds} * 1000
                                         << std::min<std::int64_t>(strikes - 1, 8));
        storeWait(db, m_pairKey, Wait{strikes, now, now + waitMs});
        tx.commit();
        refuseFor(res, waitMs);
    }

    Statement insert =
        db.prepare("INSERT INTO sign_in_attempts (key, at_ms) VALUES (?, ?) RETURNING id");
    for (const std::string& key : {m_pairKey, accountKey(email), addressKey(address)}) {
        insert.bind(1, key).bind(2, now);
        insert.step();
        m_ids.push_back(insert.integer(0));
        insert.reset();
    }
    tx.commit();
}

void PasswordAttempt::succeeded() {
    Statement remove = m_db.prepare("DELETE FROM sign_in_attempts WHERE id = ?");
    for (const std::int64_t id : m_ids) {
        remove.bind(1, id).run();
        remove.reset();
    }
    // The address knew the password: its earlier tries and waits are over.
    const std::int64_t now = nowMs();
    storeWait(m_db, m_pairKey, Wait{0, now, now});
}

void forgetPasswordFailures(Connection& db, const std::string& email) {
    const std::int64_t now = nowMs();
    storeWait(db, accountKey(email), Wait{0, now, now});
}
