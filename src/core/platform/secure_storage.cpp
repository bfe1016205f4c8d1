#include "core/platform/secure_storage.h"

#include <qt6keychain/keychain.h>
#include <QCoroSignal>

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job.error() != QKeychain::NoError) {
        throw SecureStorageError("keychain read of " + key.toStdString() +
                                 " failed: " + job.errorString().toStdString());
    }
    co_return job.textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(value);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError) {
        throw SecureStorageError("keychain write of " + key.toStdString() +
                                 " failed: " + job.errorString().toStdString());
    }
}
