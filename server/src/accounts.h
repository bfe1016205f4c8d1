#pragma once

#include "http_util.h"
#include "server_context.h"

class Router;

// The account endpoints: sign-in with and without a second factor,
// registration and e-mail verification, password reset, sign-out and the
// profile (auth/..., me, me/password, me/two-factor).
void registerAccountRoutes(Router& router);

// The user behind the request's bearer token. Throws 401 "unauthenticated"
// without a valid one and 403 "account_disabled" for a disabled account.
AuthUser authenticate(ServerContext& context, const Request& req);

// The user object every account reply carries.
// 401 when the account is gone. Every write that adds rows for a user checks
// this inside its own transaction, so a deletion running meanwhile leaves
// nothing behind.
void requireUser(Connection& db, std::int64_t userId);

Json userJson(Connection& db, std::int64_t userId);

// Removes an account with everything it owns; returns the ids of the stored
// files to delete once the transaction has committed.
std::vector<std::string> deleteAccountRows(Connection& db, std::int64_t userId);
