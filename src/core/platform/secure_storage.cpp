/*
 * Reads and writes keychain entries through QtKeychain jobs that the coroutines await, turning job
 * errors into exceptions. A read that ends in "no such entry" takes a second path:
 * gatherEvidence() questions the Secret Service over the session bus, and distrustMissing() turns
 * the answers into an empty string, which lets read() return nullopt, or into the reason for a
 * throw. Writes have no such second step.
 */
#include "core/platform/secure_storage.h"

#include <qt6keychain/keychain.h>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDebug>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");

// One asynchronous call on the session bus; an error reply comes back as such.
QCoro::Task<QDBusMessage> callBus(QDBusMessage message) {
    // The limit is 5000 ms. A call that runs out of time yields an error message, which isReply()
    // turns down like any other error.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(message, 5000));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

// The count check lets callers index arguments() below that number; the types of the arguments are
// not checked.
bool isReply(const QDBusMessage& m, int arguments) {
    return m.type() == QDBusMessage::ReplyMessage && m.arguments().size() >= arguments;
}

}  // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    // The job lives in the coroutine frame, so it must not also delete itself once it has
    // finished.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::EntryNotFound) {
        const QString doubt = distrustMissing(co_await gatherEvidence(key));
        if (doubt.isEmpty()) co_return std::nullopt;
        throw SecureStorageError("keychain read of " + key.toStdString() +
                                 " failed: " + doubt.toStdString());
    }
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
    // Unlike in read(), every error throws here, EntryNotFound included.
    if (job.error() != QKeychain::NoError) {
        throw SecureStorageError("keychain write of " + key.toStdString() +
                                 " failed: " + job.errorString().toStdString());
    }
}

// The order of the tests picks the message: with one unlocked match and a locked default
// collection the result is the locked text, not the one for an unreadable entry. The counts may be
// incomplete until answered is true, so that is tested before them.
QString KeychainSecureStorage::distrustMissing(const MissingEntryEvidence& e) {
    // Without a Secret Service another backend answered, and its "missing" stands.
    if (!e.serviceRunning) return {};
    if (!e.answered) return QStringLiteral("the Secret Service did not answer");
    if (e.lockedMatches > 0 || e.defaultLocked)
        return QStringLiteral("the keyring is locked; unlock it and try again");
    if (e.unlockedMatches > 0) return QStringLiteral("the entry exists but could not be read");
    return {};
}

// Once the service is known to run, each early return leaves answered false, so partial findings
// count as no answer. The key is a reference held across suspensions; read() keeps the string
// alive in its own frame while it awaits.
QCoro::Task<MissingEntryEvidence> KeychainSecureStorage::gatherEvidence(const QString& key) const {
    MissingEntryEvidence e;
    const QDBusMessage owner = co_await callBus(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
        << kSecrets);
    // Without a usable reply serviceRunning stays false, and distrustMissing() then accepts the
    // missing entry.
    if (!isReply(owner, 1)) co_return e;
    e.serviceRunning = owner.arguments().at(0).toBool();
    if (!e.serviceRunning) co_return e;

    // The entry's attributes as QtKeychain stores them (a{ss} on the bus).
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    // The map type has to be registered before a message carrying it is sent; the static does so
    // once.
    Q_UNUSED(registered);
    QMap<QString, QString> attributes{{QStringLiteral("user"), key},
                                      {QStringLiteral("server"), m_service}};
    const QDBusMessage found =
        co_await callBus(QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kServiceInterface,
                                                        QStringLiteral("SearchItems"))
                         << QVariant::fromValue(attributes));
    if (!isReply(found, 2)) co_return e;
    // SearchItems answers with two lists, unlocked items first and locked ones second.
    e.unlockedMatches = int(qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0)).size());
    e.lockedMatches = int(qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(1)).size());

    const QDBusMessage alias =
        co_await callBus(QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kServiceInterface,
                                                        QStringLiteral("ReadAlias"))
                         << QStringLiteral("default"));
    if (!isReply(alias, 1)) co_return e;
    const QString collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0)).path();
    // The path "/" means that no collection has the default alias, so there is no lock to ask
    // about and defaultLocked stays false.
    if (collection != QStringLiteral("/")) {
        const QDBusMessage locked = co_await callBus(
            QDBusMessage::createMethodCall(kSecrets, collection,
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
            << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked"));
        if (!isReply(locked, 1)) co_return e;
        // Properties.Get wraps the value in a D-Bus variant, which has to be unwrapped before
        // toBool().
        e.defaultLocked = qdbus_cast<QDBusVariant>(locked.arguments().at(0)).variant().toBool();
    }
    // Set only here, after the last question, so true vouches for all the other fields.
    e.answered = true;
    qDebug().noquote() << "keychain has no" << key << "; locked matches" << e.lockedMatches
                       << ", default collection locked" << e.defaultLocked;
    co_return e;
}
