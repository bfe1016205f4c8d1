/*
 * Stores server replies as JSON text in the local settings, one entry per path, and hands them
 * back by age. Both readers go through loadEntry, which yields an entry only when its "data"
 * member is an object, so they can take "data" unchecked. The age comes from the device clock at
 * both write and read.
 */
#include "core/api/api_cache.h"

#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/utils/device_clock.h"

namespace {

// A missing or undecodable entry counts as none and is left where it is.
std::optional<Json> loadEntry(const QString& path) {
    const auto text = LocalStore::getSetting(ApiCache::keyFor(path));
    if (!text) return std::nullopt;
    const std::string utf8 = text->toStdString();
    Json entry = Json::parse(utf8, nullptr, false);
    if (!entry.is_object()) return std::nullopt;
    const auto data = entry.find("data");
    if (data == entry.end() || !data->is_object()) return std::nullopt;
    return entry;
}

}  // namespace

const QStringList& ApiCache::cachedPaths() {
    static const QStringList paths = {QStringLiteral("attachments")};
    return paths;
}

QString ApiCache::keyFor(const QString& path) {
    return SettingsKeys::key(SettingsKeys::apiCachePrefix) + path;
}

std::optional<Json> ApiCache::read(const QString& path, std::chrono::milliseconds maxAge) {
    const auto entry = loadEntry(path);
    if (!entry) return std::nullopt;
    const auto at = entry->find("at");
    // Without a whole-number "at" the entry counts as written at 0, so read treats it as long
    // expired while readAny still returns it.
    const qint64 written = at != entry->end() && at->is_number_integer() ? at->get<qint64>() : 0;
    // An entry from the future counts as fresh.
    if (DeviceClock::nowMs() - written > maxAge.count()) return std::nullopt;
    return entry->at("data");
}

std::optional<Json> ApiCache::readAny(const QString& path) {
    const auto entry = loadEntry(path);
    if (!entry) return std::nullopt;
    return entry->at("data");
}

void ApiCache::write(const QString& path, const Json& data) {
    Json entry = Json::object();
    entry["at"] = DeviceClock::nowMs();
    entry["data"] = data;
    LocalStore::setSetting(keyFor(path), QString::fromStdString(entry.dump()));
}

void ApiCache::invalidate(const QString& path) {
    LocalStore::setSetting(keyFor(path), std::nullopt);
}

void ApiCache::clearAll() {
    // Reaches listed paths alone; a newly cached path must be added to cachedPaths to be cleared
    // here.
    for (const QString& path : cachedPaths()) invalidate(path);
}
