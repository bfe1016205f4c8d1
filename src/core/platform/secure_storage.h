#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// A keychain failure other than "no such entry".
class SecureStorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Text values kept by key in the system keychain.
class SecureStorage {
  public:
    virtual ~SecureStorage() = default;

    // The stored value, or nullopt only when the entry does not exist.
    // Every other failure throws SecureStorageError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
};

// The desktop keychain through QtKeychain (Secret Service on Linux,
// Keychain on macOS). Never falls back to a plain-text store.
class KeychainSecureStorage final : public SecureStorage {
  public:
    explicit KeychainSecureStorage(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;

  private:
    QString m_service;
};
