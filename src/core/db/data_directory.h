#pragma once

#include <QString>

// Where the box files live: the platform's application data directory, or
// the directory named by KORVALT_DATA_DIR (tests, several profiles).
class DataDirectory {
  public:
    [[nodiscard]] static QString path();
    // Creates the directory with its parents, readable by the owner only.
    // Throws std::runtime_error when it cannot.
    static void ensure(const QString& path);
    // The keychain service the box key is kept under; one per data directory,
    // so that profiles never share their list of converted boxes.
    [[nodiscard]] static QString keychainService(const QString& path);
};
