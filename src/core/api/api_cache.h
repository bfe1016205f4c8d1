#pragma once

#include "core/models/stored_record.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Copies of selected GET replies in the settings box, so a screen can show
// the last known answer while the server cannot be reached. Each entry is
// {"at": device ms when written, "data": the reply}.
class ApiCache {
  public:
    static constexpr int kVersion = 1;
    // The paths that are read through the cache.
    static const QStringList& cachedPaths();
    [[nodiscard]] static QString keyFor(const QString& path);

    // The reply when an entry exists and is at most maxAge old; a copy.
    [[nodiscard]] static std::optional<Json> read(const QString& path,
                                                  std::chrono::milliseconds maxAge);
    [[nodiscard]] static std::optional<Json> readAny(const QString& path);
    static void write(const QString& path, const Json& data);
    static void invalidate(const QString& path);
    static void clearAll();
};
