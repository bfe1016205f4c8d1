#include "config.h"

#include "database.h"

#include <sodium.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

std::int64_t toInteger(const std::string& flag, const std::string& value, std::int64_t min) {
    std::size_t used = 0;
    long long parsed = 0;
    try {
        parsed = std::stoll(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != value.size() || parsed < min)
        throw std::invalid_argument(flag + " needs a whole number of at least " +
                                    std::to_string(min) + ", not \"" + value + "\"");
    return parsed;
}

bool toBool(const std::string& flag, const std::string& value) {
    if (value == "1" || value == "true" || value == "yes") return true;
    if (value == "0" || value == "false" || value == "no") return false;
    throw std::invalid_argument(flag + " needs true or false, not \"" + value + "\"");
}

struct Option {
    const char *flag;
    const char *env;
    std::function<void(Config&, const std::string& flag, const std::string& value)> apply;
};

const std::vector<Option>& options() {
    static const std::vector<Option> list = {
        {"--host", "KORVALT_SERVER_HOST", [](Config& c, auto&, auto& v) { c.host = v; }},
        {"--port", "KORVALT_SERVER_PORT",
         [](Config& c, auto& f, auto& v) {
             c.port = static_cast<int>(toInteger(f, v, 0));
             if (c.port > 65535) throw std::invalid_argument(f + " must be at most 65535");
         }},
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
         [](Config& c, auto& f, auto& v) { c.pageSize = static_cast<int>(toInteger(f, v, 1)); }},
        {"--storage-limit-bytes", "KORVALT_STORAGE_LIMIT_BYTES",
         [](Config& c, auto& f, auto& v) { c.storageLimitBytes = toInteger(f, v, 0); }},
        {"--login-attempts", "KORVALT_LOGIN_ATTEMPTS",
         [](Config& c, auto& f, auto& v) {
             c.loginAttemptsPerWindow = static_cast<int>(toInteger(f, v, 1));
         }},
        {"--code-requests", "KORVALT_CODE_REQUESTS",
         [](Config& c, auto& f, auto& v) {
             c.codeRequestsPerWindow = static_cast<int>(toInteger(f, v, 1));
         }},
        {"--threads", "KORVALT_SERVER_THREADS",
         [](Config& c, auto& f, auto& v) { c.threads = static_cast<int>(toInteger(f, v, 1)); }},
        {"--max-connections-per-ip", "KORVALT_MAX_CONNECTIONS_PER_IP",
         [](Config& c, auto& f, auto& v) {
             c.maxConnectionsPerIp = static_cast<int>(toInteger(f, v, 0));
         }},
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

std::string databaseLocation(const Config& config) {
    return config.databaseUrl.empty() ? config.dataDir + "/korvalt.db" : config.databaseUrl;
}

ParsedCommandLine parseCommandLine(int argc, char **argv) {
    ParsedCommandLine parsed;
    Config& config = parsed.config;
    config.pwhashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    config.pwhashMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;

    for (const Option& option : options()) {
        if (const char *value = std::getenv(option.env); value && *value)
            option.apply(config, option.env, value);
    }

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            parsed.rest.push_back(arg);
            continue;
        }
        std::string value;
        bool hasValue = false;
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
            value = argv[++i];
        }
        match->apply(config, arg, value);
        parsed.given.push_back(arg);
    }
    return parsed;
}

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
  --login-attempts N       failed sign-ins per address per 15 minutes (KORVALT_LOGIN_ATTEMPTS, default 10)
  --code-requests N        code e-mails per address per 15 minutes (KORVALT_CODE_REQUESTS, default 5)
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
