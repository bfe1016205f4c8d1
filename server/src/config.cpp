/*
 * Turns environment variables and command-line arguments into one Config. A single table ties each
 * flag to its variable and to a function that checks and stores the value, so both sources obey
 * the same rules. Parsing applies defaults first, then the environment, then the flags, and later
 * values replace earlier ones except for the proxy list, which grows. Arguments the table does not
 * know are passed on in order for the admin commands, and bad values leave as
 * std::invalid_argument naming the flag or variable they came from.
 */
#include "config.h"

#include "database.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

// Both bounds are inclusive. `flag` serves only the error text and holds the variable's name when
// the value came from the environment.
std::int64_t toInteger(const std::string& flag, const std::string& value, std::int64_t min,
                       std::int64_t max = std::numeric_limits<std::int64_t>::max()) {
    std::size_t used = 0;
    long long parsed = 0;
    try {
        parsed = std::stoll(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole text has to be a number: "10k" parses as 10 but uses 2 of 3 characters and is
    // refused. Empty text and numbers beyond 64 bits make std::stoll throw and end here too with
    // `used` at 0, so a huge number gets this message rather than the one about the maximum.
    if (used == 0 || used != value.size() || parsed < min)
        throw std::invalid_argument(flag + " needs a whole number of at least " +
                                    std::to_string(min) + ", not \"" + value + "\"");
    if (parsed > max) throw std::invalid_argument(flag + " must be at most " + std::to_string(max));
    return parsed;
}

// For the settings kept in an int: a larger number would wrap around (4294967377
// to port 81, 4294967295 to -1 threads) instead of being refused.
int toInt(const std::string& flag, const std::string& value, int min,
          int max = std::numeric_limits<int>::max()) {
    return static_cast<int>(toInteger(flag, value, min, max));
}

// Only these exact lower-case words count; "True" or "on" is an error rather than a silent false.
bool toBool(const std::string& flag, const std::string& value) {
    if (value == "1" || value == "true" || value == "yes") return true;
    if (value == "0" || value == "false" || value == "no") return false;
    throw std::invalid_argument(flag + " needs true or false, not \"" + value + "\"");
}

struct Option {
    const char *flag;
    const char *env;
    // The name is passed in rather than taken from the entry, because the same function serves the
    // flag and the variable and its error should name the one the user set.
    std::function<void(Config&, const std::string& flag, const std::string& value)> apply;
};

const std::vector<Option>& options() {
    // Built on the first call and kept for the life of the process, so pointers to its entries,
    // such as `match` in parseCommandLine, stay valid.
    static const std::vector<Option> list = {
        {"--host", "KORVALT_SERVER_HOST", [](Config& c, auto&, auto& v) { c.host = v; }},
        {"--port", "KORVALT_SERVER_PORT",
         [](Config& c, auto& f, auto& v) { c.port = toInt(f, v, 0, 65535); }},
        {"--data", "KORVALT_SERVER_DATA", [](Config& c, auto&, auto& v) { c.dataDir = v; }},
        {"--database", "KORVALT_DATABASE_URL",
         [](Config& c, auto& f, auto& v) {
             // The address is never repeated back: it may hold a password.
             if (!isPostgresUrl(v))
                 throw std::invalid_argument(f + " needs a postgresql:// address");
             c.databaseUrl = v;
         }},
        {"--pwhash-ops", "KORVALT_PWHASH_OPS",
         [](Config& c, auto& f, auto& v) {
             // The lower bounds for passes and memory are libsodium's own, below which its
             // password hashing fails. A bad setting thus stops the start instead of the first
             // sign-in.
             c.pwhashOps = toInteger(f, v, crypto_pwhash_OPSLIMIT_MIN);
         }},
        {"--pwhash-mem", "KORVALT_PWHASH_MEM",
         [](Config& c, auto& f, auto& v) {
             c.pwhashMem = toInteger(f, v, crypto_pwhash_MEMLIMIT_MIN);
         }},
        {"--max-body-bytes", "KORVALT_MAX_BODY_BYTES",
         [](Config& c, auto& f, auto& v) { c.maxBodyBytes = toInteger(f, v, 1024); }},
        {"--max-record-bytes", "KORVALT_MAX_RECORD_BYTES",
         [](Config& c, auto& f, auto& v) { c.maxRecordBytes = toInteger(f, v, 2); }},
        {"--page-size", "KORVALT_PAGE_SIZE",
         [](Config& c, auto& f, auto& v) { c.pageSize = toInt(f, v, 1); }},
        {"--storage-limit-bytes", "KORVALT_STORAGE_LIMIT_BYTES",
         [](Config& c, auto& f, auto& v) { c.storageLimitBytes = toInteger(f, v, 0); }},
        {"--login-attempts", "KORVALT_LOGIN_ATTEMPTS",
         [](Config& c, auto& f, auto& v) { c.loginAttemptsPerWindow = toInt(f, v, 1); }},
        {"--sign-in-wait-seconds", "KORVALT_SIGN_IN_WAIT_SECONDS",
         [](Config& c, auto& f, auto& v) { c.signInWaitSeconds = toInt(f, v, 1, 90); }},
        {"--account-sign-in-failures", "KORVALT_ACCOUNT_SIGN_IN_FAILURES",
         [](Config& c, auto& f, auto& v) { c.accountSignInFailures = toInt(f, v, 1); }},
        {"--address-sign-in-failures", "KORVALT_ADDRESS_SIGN_IN_FAILURES",
         [](Config& c, auto& f, auto& v) { c.addressSignInFailures = toInt(f, v, 1); }},
        {"--session-idle-days", "KORVALT_SESSION_IDLE_DAYS",
         [](Config& c, auto& f, auto& v) {
             constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;
             // Days are stored as milliseconds: 30 becomes 2592000000. The upper bound is the
             // largest day count whose product still fits in 64 bits, 106751991167, so the
             // multiplication cannot overflow.
             c.sessionIdleMs =
                 toInteger(f, v, 1, std::numeric_limits<std::int64_t>::max() / kDayMs) * kDayMs;
         }},
        {"--trusted-proxy", "KORVALT_TRUSTED_PROXIES",
         [](Config& c, auto&, auto& v) {
             // A comma-separated list; the flag may also be given again.
             std::size_t start = 0;
             while (start <= v.size()) {
                 // Without a further comma, find returns npos and min turns it into the end of the
                 // text. For "a, b" the first round takes "a" and goes on at 2, the second takes "
                 // b" up to 4, and start becomes 5, which ends the loop.
                 const std::size_t comma = std::min(v.find(',', start), v.size());
                 std::string item = v.substr(start, comma - start);
                 item.erase(0, item.find_first_not_of(' '));
                 // For an item of blanks only, the line above has already emptied it;
                 // find_last_not_of then returns npos, and adding 1 wraps to 0, a valid position
                 // in an empty string.
                 item.erase(item.find_last_not_of(' ') + 1);
                 // Skips the empty items that a trailing or doubled comma leaves. Items are
                 // appended, so proxies given by flag add to those from the environment instead of
                 // replacing them.
                 if (!item.empty()) c.trustedProxies.push_back(item);
                 start = comma + 1;
             }
         }},
        {"--code-requests", "KORVALT_CODE_REQUESTS",
         [](Config& c, auto& f, auto& v) { c.codeRequestsPerWindow = toInt(f, v, 1); }},
        {"--threads", "KORVALT_SERVER_THREADS",
         [](Config& c, auto& f, auto& v) { c.threads = toInt(f, v, 1); }},
        {"--max-connections-per-ip", "KORVALT_MAX_CONNECTIONS_PER_IP",
         [](Config& c, auto& f, auto& v) { c.maxConnectionsPerIp = toInt(f, v, 0); }},
        {"--latest-version", "KORVALT_LATEST_VERSION",
         [](Config& c, auto&, auto& v) { c.latestVersion = v; }},
        {"--force-update", "KORVALT_FORCE_UPDATE",
         [](Config& c, auto& f, auto& v) { c.forceUpdate = toBool(f, v); }},
        {"--update-message", "KORVALT_UPDATE_MESSAGE",
         [](Config& c, auto&, auto& v) { c.updateMessage = v; }},
        {"--link-macos", "KORVALT_LINK_MACOS", [](Config& c, auto&, auto& v) { c.linkMacos = v; }},
        {"--link-linux", "KORVALT_LINK_LINUX", [](Config& c, auto&, auto& v) { c.linkLinux = v; }},
        {"--link-web", "KORVALT_LINK_WEB", [](Config& c, auto&, auto& v) { c.linkWeb = v; }},
    };
    return list;
}

}  // namespace

// A configured PostgreSQL address takes precedence over the SQLite file, but the data directory
// keeps its own role: copy-from-sqlite needs both.
std::string databaseLocation(const Config& config) {
    return config.databaseUrl.empty() ? config.dataDir + "/korvalt.db" : config.databaseUrl;
}

ParsedCommandLine parseCommandLine(int argc, char **argv) {
    ParsedCommandLine parsed;
    Config& config = parsed.config;
    // Set before anything is applied, so that either source can override libsodium's interactive
    // limits.
    config.pwhashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    config.pwhashMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;

    for (const Option& option : options()) {
        // A variable set to nothing counts as unset. A malformed one throws even when a flag would
        // have overridden it, since the flags are read later.
        if (const char *value = std::getenv(option.env); value && *value)
            option.apply(config, option.env, value);
    }

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            // Parsing goes on after the help flag, so a bad value elsewhere on the line still
            // throws.
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            // Words without two leading dashes keep their order here, which lets the admin
            // commands find their own name and operands. A single-dash word such as "-5" is one of
            // them.
            parsed.rest.push_back(arg);
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Splits at the first equals sign only, so a link keeps those in its query:
        // "--link-web=x?a=b" gives the value "x?a=b".
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const Option *match = nullptr;
        for (const Option& option : options()) {
            if (arg == option.flag) match = &option;
        }
        if (!match) {
            // Flags the admin commands read for themselves (--reason ...).
            parsed.rest.push_back(hasValue ? arg + "=" + value : arg);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
            // The next argument is taken whatever it looks like, even with leading dashes.
            // Switches are no exception: --force-update needs its true or false.
            value = argv[++i];
        }
        match->apply(config, arg, value);
        // Records the bare flag, without its value, and never a variable. set-meta relies on this
        // to tell what was typed from what was merely configured.
        parsed.given.push_back(arg);
    }
    return parsed;
}

// This text is not generated from the option table: a new flag, bound or default has to be entered
// here by hand. The raw string ends at the first closing parenthesis followed directly by a double
// quote, so that pair must not occur inside it.
std::string usage() {
    return R"(Usage:
  korvalt-server --data DIR [options]          serve the API
  korvalt-server --data DIR admin COMMAND ...  change the data while it serves or not

Options (each also read from the environment variable in brackets):
  --host ADDR              listen address (KORVALT_SERVER_HOST, default 127.0.0.1)
  --port N                 port; 0 picks a free one (KORVALT_SERVER_PORT, default 8787)
  --data DIR               data directory: database, stored files, mail outbox
                           (KORVALT_SERVER_DATA, required)
  --database URL           a PostgreSQL database instead of the data directory's SQLite
                           file, e.g. postgresql://korvalt@/korvalt?host=/run/postgresql
                           (KORVALT_DATABASE_URL); several servers may share it
  --pwhash-ops N           Argon2id passes (KORVALT_PWHASH_OPS, default libsodium interactive)
  --pwhash-mem BYTES       Argon2id memory (KORVALT_PWHASH_MEM, default libsodium interactive)
  --max-body-bytes N       largest request body (KORVALT_MAX_BODY_BYTES, default 67108864)
  --max-record-bytes N     largest synced payload (KORVALT_MAX_RECORD_BYTES, default 1048576)
  --page-size N            records per sync reply (KORVALT_PAGE_SIZE, default 1000)
  --storage-limit-bytes N  attachment quota per account, 0 = unlimited
                           (KORVALT_STORAGE_LIMIT_BYTES, default 104857600)
  --login-attempts N       wrong passwords one client address may try for one account in
                           15 minutes before it waits (KORVALT_LOGIN_ATTEMPTS, default 10)
  --sign-in-wait-seconds N that wait, doubled on each further burst of the address up to
                           90 s (KORVALT_SIGN_IN_WAIT_SECONDS, default 15, at most 90)
  --account-sign-in-failures N
                           wrong passwords an account takes from all addresses in 24 hours;
                           then its sign-in waits for the window (or a password reset)
                           (KORVALT_ACCOUNT_SIGN_IN_FAILURES, default 100)
  --address-sign-in-failures N
                           wrong passwords one client address may try for all accounts in
                           15 minutes (KORVALT_ADDRESS_SIGN_IN_FAILURES, default 100)
  --code-requests N        code e-mails per e-mail address per 15 minutes
                           (KORVALT_CODE_REQUESTS, default 5)
  --session-idle-days N    a session ends after N days without a request
                           (KORVALT_SESSION_IDLE_DAYS, default 90)
  --trusted-proxy ADDR     a proxy's address (e.g. 127.0.0.1 for nginx on the same host)
                           whose X-Forwarded-For names the client; comma-separated or
                           repeated (KORVALT_TRUSTED_PROXIES, default none)
  --threads N              request threads (KORVALT_SERVER_THREADS, default 32)
  --max-connections-per-ip N
                           open connections per client address, 0 = no cap; use 0 behind
                           a proxy, which limits per address itself
                           (KORVALT_MAX_CONNECTIONS_PER_IP, default 8)
  --latest-version V       update metadata until "admin set-meta" stores its own
  --force-update BOOL        (KORVALT_LATEST_VERSION, KORVALT_FORCE_UPDATE,
  --update-message TEXT       KORVALT_UPDATE_MESSAGE, KORVALT_LINK_MACOS,
  --link-macos URL            KORVALT_LINK_LINUX, KORVALT_LINK_WEB)
  --link-linux URL
  --link-web URL

Admin commands:
  admin list-tickets [EMAIL]                       tickets, newest activity first
  admin reply-ticket TICKET_ID TEXT                answer a ticket as staff
  admin disable-user EMAIL [--reason TEXT]         refuse the account everywhere
  admin enable-user EMAIL
  admin copy-from-sqlite SQLITE_DATA_DIR          with --database: move a SQLite data
                                                   directory's accounts, records, tickets
                                                   and files into an empty PostgreSQL one
  admin set-meta [--latest-version V] [--force-update BOOL] [--update-message TEXT]
                 [--link-macos URL] [--link-linux URL] [--link-web URL]
)";
}
