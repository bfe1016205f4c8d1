#pragma once

#include <QString>

#include <array>
#include <string_view>

// Every key of the settings box, in one table: whether signing out keeps it,
// and whether its value is a secret that must never reach a log line.
struct SettingSpec {
    std::string_view key;
    bool keptAtSignOut;
    bool sensitive;
};

namespace SettingsKeys {
inline constexpr std::string_view token = "token";
inline constexpr std::string_view user = "user";
inline constexpr std::string_view syncCursor = "sync_cursor";
inline constexpr std::string_view lastSyncAt = "last_sync_at";
inline constexpr std::string_view maxServerMs = "max_server_ms";
inline constexpr std::string_view uuidPurgeDone = "uuid_purge_done";
inline constexpr std::string_view themeMode = "theme_mode";
inline constexpr std::string_view activeTimer = "active_timer";
inline constexpr std::string_view remindersEnabled = "reminders_enabled";
inline constexpr std::string_view remindersTime = "reminders_time";
inline constexpr std::string_view remindersPermissionAsked = "reminders_permission_asked";
inline constexpr std::string_view appLockEnabled = "app_lock_enabled";
inline constexpr std::string_view appLockSalt = "app_lock_salt";
inline constexpr std::string_view appLockHash = "app_lock_hash";
inline constexpr std::string_view appLockBiometrics = "app_lock_biometrics";
// Cached replies live under this prefix followed by the API path.
inline constexpr std::string_view apiCachePrefix = "api_cache_v1:";

inline constexpr std::array<SettingSpec, 15> all = {{
    {token, false, true},
    {user, false, false},
    {syncCursor, false, false},
    {lastSyncAt, false, false},
    {maxServerMs, true, false},
    {uuidPurgeDone, true, false},
    {themeMode, true, false},
    // Discarded with the running timer at sign-out.
    {activeTimer, false, false},
    {remindersEnabled, true, false},
    {remindersTime, true, false},
    {remindersPermissionAsked, true, false},
    {appLockEnabled, true, false},
    {appLockSalt, true, true},
    {appLockHash, true, true},
    {appLockBiometrics, true, false},
}};

inline QString key(std::string_view k) {
    return QString::fromLatin1(k.data(), qsizetype(k.size()));
}
}  // namespace SettingsKeys
