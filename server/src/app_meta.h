#pragma once

#include "config.h"
#include "database.h"
#include "http_util.h"

class Router;

// GET app/meta: the newest published version and how to get it.
void registerMetaRoutes(Router& router);

// The metadata keys "admin set-meta" stores; each overrides the value the
// server was started with.
inline constexpr const char *kMetaKeys[] = {"latest_version", "force_update", "update_message",
                                            "link_macos",     "link_linux",   "link_web"};
void storeMeta(Connection& db, const std::string& key, const std::string& value);
Json appMeta(Connection& db, const Config& config);
