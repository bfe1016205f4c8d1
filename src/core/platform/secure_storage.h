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

// What the Secret Service says about an entry the keychain reported missing.
// A locked collection or a dismissed unlock prompt reaches the reader as
// "no such entry" too, so that answer is only believed when it checks out.
struct MissingEntryEvidence {
    bool serviceRunning = false;  // org.freedesktop.secrets has an owner on the bus
    bool answered = false;        // every question below got an answer
    bool defaultLocked = false;   // the collection new entries go to is locked
    int lockedMatches = 0;        // items under this key in locked collections
    int unlockedMatches = 0;      // items under this key that could have been read
};

// The desktop keychain through QtKeychain (Secret Service on Linux,
// Keychain on macOS). Never falls back to a plain-text store.
class KeychainSecureStorage final : public SecureStorage {
  public:
    explicit KeychainSecureStorage(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;

    // Empty when "no such entry" is definite; otherwise why it cannot be trusted.
    [[nodiscard]] static QString distrustMissing(const MissingEntryEvidence& evidence);

  private:
    QCoro::Task<MissingEntryEvidence> gatherEvidence(const QString& key) const;

    QString m_service;
};
