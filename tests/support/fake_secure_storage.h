#pragma once

#include "core/platform/secure_storage.h"

#include <QHash>

#include <functional>

// An in-memory keychain. The fail flags make calls throw, as a locked or
// missing keychain would.
class FakeSecureStorage final : public SecureStorage {
  public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        if (failReads) throw SecureStorageError("keychain unavailable");
        if (!entries.contains(key)) co_return std::nullopt;
        co_return entries.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        ++writes;
        if (failWrites) throw SecureStorageError("keychain refused the write");
        if (beforeWrite) beforeWrite(key);
        entries.insert(key, value);
        co_return;
    }

    QHash<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    // Called with the entry's key just before each write is stored.
    std::function<void(const QString&)> beforeWrite;
    int reads = 0;
    int writes = 0;
};
