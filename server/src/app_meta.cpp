/*
 * Builds the update metadata clients fetch from app/meta by laying the rows of app_meta over the
 * values in the config. storeMeta writes those rows and appMeta reads them afresh on each call, so
 * a value stored by another process shows up in the next reply without a restart.
 */
#include "app_meta.h"

#include "router.h"

#include <map>

// Insert and overwrite are one statement, so storing a key again replaces its value and needs no
// lookup first.
void storeMeta(Connection& db, const std::string& key, const std::string& value) {
    db.prepare(
          "INSERT INTO app_meta (key, value) VALUES (?, ?) "
          "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
}

Json appMeta(Connection& db, const Config& config) {
    std::map<std::string, std::string> stored;
    Statement query = db.prepare("SELECT key, value FROM app_meta");
    while (query.step()) stored[query.text(0)] = query.text(1);
    auto value = [&](const char *key, const std::string& fallback) {
        const auto it = stored.find(key);
        // A stored row wins even when its text is empty: after "set-meta --update-message=" the
        // configured message stays hidden.
        return it == stored.end() ? fallback : it->second;
    };
    // The flag is stored as text, so the configured bool is turned into the same words before the
    // comparison. Stored text other than "true" counts as false.
    const std::string force = value("force_update", config.forceUpdate ? "true" : "false");
    return Json{{"latest_version", value("latest_version", config.latestVersion)},
                {"force_update", force == "true"},
                {"update_message", value("update_message", config.updateMessage)},
                {"links",
                 {{"macos", value("link_macos", config.linkMacos)},
                  {"linux", value("link_linux", config.linkLinux)},
                  {"web", value("link_web", config.linkWeb)}}}};
}

void registerMetaRoutes(Router& router) {
    ServerContext *context = &router.context();
    router.publicRoute(Router::Method::Get, "app/meta", [context](const Request&, Response& res) {
        auto db = context->db.connect();
        sendJson(res, 200, appMeta(*db, context->config));
    });
}
