#pragma once

#include "support/fake_secure_storage.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Wires the parts of core the test program links, as start-up would: the
// store's alone (wireStore) in the programs of the layers up to the store, the
// whole core (wireCore) in the kit's and above. Each test program links one of
// support/wire_store.cpp and support/wire_core.cpp, by its layer.
void wireForTests();

// A fresh data directory and in-memory keychain for one test; opens the
// local store in it and closes it again when it goes.
class StoreFixture {
  public:
    StoreFixture();
    ~StoreFixture();

    // Runs LocalStore::init to completion; rethrows what it threw.
    void open();
    // Closes every box, as the end of a run would, keeping files and keychain.
    void close();
    void reopen() {
        close();
        open();
    }

    [[nodiscard]] QString dir() const { return m_dir.path(); }
    [[nodiscard]] QString path(const QString& file) const { return m_dir.filePath(file); }
    [[nodiscard]] QByteArray key() const;

    std::shared_ptr<FakeSecureStorage> keychain = std::make_shared<FakeSecureStorage>();

  private:
    QTemporaryDir m_dir;
};

// Makes file writes of this process fail beyond `bytes` bytes, as a full disk
// would (EFBIG instead of ENOSPC); restores the old limit when it goes.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();

  private:
    long m_old = -1;
};
