#pragma once

#include "config.h"
#include "database.h"
#include "file_store.h"
#include "mail_outbox.h"

#include <string>

// What every request handler shares for the life of the process.
struct ServerContext {
    explicit ServerContext(Config configuration);

    Config config;
    Database db;
    FileStore files;
    MailOutbox outbox;
    // Checked against when an address is unknown, so that a wrong address
    // costs the same time as a wrong password.
    std::string decoyPasswordHash;
};

// The signed-in caller of a request.
struct AuthUser {
    std::int64_t id = 0;
    std::string tokenHash;
};
