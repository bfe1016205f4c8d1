#pragma once

#include <QString>

#include <optional>

// The backup file of a box during its one-time conversion to encrypted form:
// "korvalt_migrating_<box>.json" in the data directory.
class StoreBackupIo {
  public:
    static void init(const QString& dataDir);
    // Replaces any old file; on disk (fsync) when it returns. Throws std::runtime_error.
    static void write(const QString& box, const QByteArray& text);
    // The file's text, or nullopt when there is none. Throws std::runtime_error.
    [[nodiscard]] static std::optional<QByteArray> read(const QString& box);
    static void remove(const QString& box);
    [[nodiscard]] static QString pathFor(const QString& box);

  private:
    static inline QString s_docs;
};
