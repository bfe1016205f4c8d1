#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the server can be told at start, from flags or the environment
// (a flag wins over its variable). See usage() for the list.
struct Config {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string dataDir;
    // A postgresql:// address; empty: korvalt.db in the data directory.
    std::string databaseUrl;

    // Argon2id cost; libsodium's interactive limits unless lowered for tests.
    unsigned long long pwhashOps = 0;
    std::size_t pwhashMem = 0;

    std::size_t maxBodyBytes = 64 * 1024 * 1024;
    std::size_t maxRecordBytes = 1024 * 1024;
    int pageSize = 1000;
    std::int64_t storageLimitBytes = 100LL * 1024 * 1024;  // 0 = unlimited
    std::int64_t maxFileBytes = 10'485'760;
    std::int64_t maxTicketImageBytes = 4'194'304;

    // Wrong passwords one client address may try for one account in a
    // 15-minute window before it waits; the first wait, doubled on each
    // further burst up to 90 s (the wait the app announces).
    int loginAttemptsPerWindow = 10;
    int signInWaitSeconds = 15;
    // Wrong passwords an account takes in 24 hours from all addresses
    // together, and one address in 15 minutes for all accounts together.
    int accountSignInFailures = 100;
    std::int64_t accountWindowMs = 24LL * 60 * 60 * 1000;
    int addressSignInFailures = 100;
    // Code e-mails allowed per e-mail address in a 15-minute window.
    int codeRequestsPerWindow = 5;
    std::int64_t rateWindowMs = 15 * 60 * 1000;
    // A session ends after this long without a request.
    std::int64_t sessionIdleMs = 90LL * 24 * 60 * 60 * 1000;
    // Peers (a reverse proxy on the same host) whose X-Forwarded-For names
    // the client; everybody else is known by the connection's own address.
    std::vector<std::string> trustedProxies;
    std::int64_t codeLifetimeMs = 15 * 60 * 1000;
    int codeAttempts = 5;
    // Wrong codes allowed per account and purpose, whatever code they were for.
    int codeFailuresPerDay = 20;
    std::int64_t codeFailureWindowMs = 24LL * 60 * 60 * 1000;

    int threads = 32;
    // Database connections one process opens at most; 0: one per thread.
    int databasePool = 0;
    // Open connections one address may hold; 0 = no cap (behind a proxy).
    int maxConnectionsPerIp = 8;

    // Update metadata until an admin command stores its own.
    std::string latestVersion = "1.0.0";
    bool forceUpdate = false;
    std::string updateMessage;
    std::string linkMacos;
    std::string linkLinux;
    std::string linkWeb;
};

// Splits the command line into the config and what is left (the admin
// command and its arguments). Throws std::invalid_argument with a message fit
// for the user on a bad flag.
struct ParsedCommandLine {
    Config config;
    std::vector<std::string> rest;
    // Flags given on the command line itself (not from the environment).
    std::vector<std::string> given;
    bool help = false;
};

ParsedCommandLine parseCommandLine(int argc, char **argv);
// Where the database is: the PostgreSQL address, or the SQLite file.
std::string databaseLocation(const Config& config);
std::string usage();
