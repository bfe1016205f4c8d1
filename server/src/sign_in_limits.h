#pragma once

#include "http_util.h"
#include "server_context.h"

#include <cstdint>
#include <string>
#include <vector>

// The client a request comes from: the connection's address, or, when that
// is a trusted proxy, the address the proxy appended to X-Forwarded-For.
// IPv6 clients count by their /64 network, which one host usually holds
// whole.
std::string clientAddress(const Config& config, const Request& req);

// Refuses with 429 "too_many_requests" and a Retry-After of the wait,
// rounded up to whole seconds.
[[noreturn]] void refuseFor(Response& res, std::int64_t waitMs);

// One event counted against `key` in a sliding window of `windowMs`, or
// nullopt when the key has used up its `limit`. The count lives in the
// database, so every server process on it sees the same; the key's lock
// keeps two processes from both taking the last one.
std::optional<std::int64_t> takeRateEvent(ServerContext& context, Connection& db,
                                          const std::string& key, int limit);

// One password check for an account (by its e-mail address), from one
// client address, counted before the slow hash so that parallel tries each
// see the others. Three bounds, each in the database:
// - the address and the account: after --login-attempts wrong passwords in
//   15 minutes the address waits --sign-in-wait-seconds, doubled on each
//   further burst up to 90 s; other addresses are not held up by it;
// - the account: at most --account-sign-in-failures wrong passwords in 24
//   hours from all addresses together;
// - the address: at most --address-sign-in-failures wrong passwords in 15
//   minutes for all accounts together.
// A refusal is 429 with Retry-After. A check that passes is given back and
// starts the address's count for the account afresh.
class PasswordAttempt {
  public:
    PasswordAttempt(ServerContext& context, Connection& db, Response& res, const std::string& email,
                    const std::string& address);
    void succeeded();

  private:
    Connection& m_db;
    std::string m_pairKey;
    std::vector<std::int64_t> m_ids;
};

// After a password reset the account's earlier wrong passwords no longer
// count: they were guesses at a password that is gone.
void forgetPasswordFailures(Connection& db, const std::string& email);
