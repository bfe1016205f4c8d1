#pragma once

#include "core/platform/secure_storage.h"

#include <QHash>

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
        entries.insert(key, value);
        co_return;
    }

    QHash<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    int reads = 0;
    int writes = 0;
};
