/*
 * Starts a throwaway D-Bus session bus and a gnome-keyring daemon, then compares what
 * KeychainSecureStorage and LocalStore report with what a direct Secret Service search finds. The
 * bus has to come first, because the keyring and this process both reach it through the address it
 * prints. Setup ends by setting m_running once the default collection reads as unlocked; the two
 * live tests skip without it, while the table of evidence needs no daemon. Qt Test runs slots in
 * declaration order, and the locking test stays last because it leaves the shared login keyring
 * locked.
 */
#include "core/db/local_store.h"
#include "core/platform/secure_storage.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tst_keychain_answers {

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString kService = QStringLiteral("org.freedesktop.Secret.Service");

// Blocks for at most 5 seconds. A failure or timeout comes back as an error message, not an
// exception, so callers look at the reply's type or arguments.
QDBusMessage callSecrets(const QString& method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kService, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
}

// Items stored under key, as (unlocked, locked) counts.
std::pair<int, int> itemsUnder(const QString& service, const QString& key) {
    // QtDBus can only marshal the string map out of a QVariant once its type is registered;
    // registering it again on later calls does no harm.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> attributes{{QStringLiteral("user"), key},
                                      {QStringLiteral("server"), service}};
    const QDBusMessage r =
        callSecrets(QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    // A successful reply holds two lists, unlocked items first and locked ones second. Anything
    // shorter becomes (-1, -1), which no comparison can mistake for an honest (0, 0).
    if (r.arguments().size() < 2) return {-1, -1};
    return {int(qdbus_cast<QList<QDBusObjectPath>>(r.arguments().at(0)).size()),
            int(qdbus_cast<QList<QDBusObjectPath>>(r.arguments().at(1)).size())};
}

}  // namespace

// The keychain's "no such entry" against a real gnome-keyring on a private
// session bus: believed from an unlocked keyring, a failure from a locked one
// (no display, so its unlock prompt can only be dismissed).
class TestKeychainAnswers : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void missingIsBelievedOnlyWhenItChecksOut_data();
    void missingIsBelievedOnlyWhenItChecksOut();
    void unlockedKeyringAnswersDefinitely();
    void lockedKeyringFailsTheStartWithoutMintingAKey();

  private:
    // Declared before the processes, so it is destroyed after them and the directory outlives both
    // QProcess objects.
    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    // Turns true only when the default collection exists and reports itself unlocked; every early
    // return in initTestCase leaves it false.
    bool m_running = false;
    // Serves both as the storage's service name and as the "server" attribute searched by
    // itemsUnder, so the two must stay equal for the counts to mean anything.
    const QString m_service = QStringLiteral("Korvalt keychain test");
};

void TestKeychainAnswers::initTestCase() {
    const QString busExe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringExe =
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    // Returning here makes the live tests skip instead of fail on a machine without the daemons.
    if (busExe.isEmpty() || keyringExe.isEmpty()) return;

    QDir(m_home.path()).mkpath(QStringLiteral("data"));
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    // The XDG base directory specification wants the runtime directory open to its owner alone,
    // mode 0700.
    QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Everything the bus or the keyring starts stays inside the temporary home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_bus.setProcessEnvironment(env);
    // Without forking, the daemon stays the direct child of m_bus, so cleanupTestCase can stop it.
    // Its address goes to standard output, where QProcess can read it.
    m_bus.start(busExe, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")});
    // One wake-up may bring only part of the line, hence the loop. The wait fails after 5 seconds
    // without output or when the process ends.
    while (!m_bus.canReadLine()) {
        if (!m_bus.waitForReadyRead(5000)) return;
    }
    const QByteArray address = m_bus.readLine().trimmed();
    // Must precede the first sessionBus() call in this process: QtDBus opens that connection once
    // and keeps it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // env was copied before the qputenv above, so the keyring needs the address added separately.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    m_keyring.setProcessEnvironment(env);
    // As a desktop login does: the login keyring is created and unlocked with a password.
    m_keyring.setStandardInputFile(m_home.filePath(QStringLiteral("password")));
    {
        // The inner scope closes the file, which flushes the password before the daemon opens it
        // as standard input.
        QFile password(m_home.filePath(QStringLiteral("password")));
        password.open(QIODevice::WriteOnly);
        password.write("test-password");
    }
    m_keyring.start(keyringExe, {QStringLiteral("--unlock"), QStringLiteral("--foreground"),
                                 QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(5000)) return;

    QElapsedTimer waited;
    waited.start();
    // Polls about every 100 ms for 10 seconds. The limit is checked between rounds only, so a
    // blocking call can stretch the total beyond it.
    while (waited.elapsed() < 10000) {
        const QDBusMessage alias =
            callSecrets(QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        // An error gives an empty path and an alias without a collection gives "/"; both mean
        // trying again.
        const QString path = alias.type() == QDBusMessage::ReplyMessage
                                 ? qdbus_cast<QDBusObjectPath>(alias.arguments().value(0)).path()
                                 : QString();
        // The login keyring exists before the password has unlocked it; on a
        // busy machine the tests would otherwise meet it still locked.
        if (!path.isEmpty() && path != QStringLiteral("/")) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                kSecrets, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            get.setArguments(
                {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
            const QDBusMessage locked = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
            // Properties.Get wraps its value in a D-Bus variant, hence the double unpacking. The
            // type check matters because an error reply would also convert to false and pass for
            // unlocked.
            if (locked.type() == QDBusMessage::ReplyMessage &&
                !qdbus_cast<QDBusVariant>(locked.arguments().value(0)).variant().toBool()) {
                m_running = true;
                break;
            }
        }
        QTest::qWait(100);
    }
    if (!m_running)
        qDebug().noquote() << "gnome-keyring did not come up:" << m_keyring.readAllStandardError();
}

void TestKeychainAnswers::cleanupTestCase() {
    // The keyring goes first, as it is a client of the bus. A process that never started is passed
    // over.
    for (QProcess *p : {&m_keyring, &m_bus}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(3000)) p->kill();
        p->waitForFinished(1000);
    }
}

// Each refused row differs from the first row in one field, so every ground for distrust is shown
// to suffice alone. The second and last rows differ only in running, which decides whether a
// missing answer counts against the result.
void TestKeychainAnswers::missingIsBelievedOnlyWhenItChecksOut_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("defaultLocked");
    QTest::addColumn<int>("locked");
    QTest::addColumn<int>("unlocked");
    QTest::addColumn<bool>("believed");
    QTest::newRow("unlocked keyring without the entry") << true << true << false << 0 << 0 << true;
    QTest::newRow("another backend answered") << false << false << false << 0 << 0 << true;
    QTest::newRow("entry in a locked collection") << true << true << false << 1 << 0 << false;
    QTest::newRow("default collection locked") << true << true << true << 0 << 0 << false;
    QTest::newRow("entry present but unread") << true << true << false << 0 << 1 << false;
    QTest::newRow("service did not answer") << true << false << false << 0 << 0 << false;
}

void TestKeychainAnswers::missingIsBelievedOnlyWhenItChecksOut() {
    QFETCH(bool, running);
    QFETCH(bool, answered);
    QFETCH(bool, defaultLocked);
    QFETCH(int, locked);
    QFETCH(int, unlocked);
    QFETCH(bool, believed);
    // Filled by position, with locked before unlocked. Both are ints, so a swap would compile;
    // itemsUnder returns them the other way round.
    MissingEntryEvidence e{running, answered, defaultLocked, locked, unlocked};
    // The function returns its reason for doubt, so an empty result means the missing entry is
    // believed.
    QCOMPARE(KeychainSecureStorage::distrustMissing(e).isEmpty(), believed);
}

void TestKeychainAnswers::unlockedKeyringAnswersDefinitely() {
    if (!m_running) QSKIP("no gnome-keyring to run");
    KeychainSecureStorage keychain(m_service);
    // A name that was never written must read as no value, without an exception.
    QVERIFY(!waitForTask(keychain.read(QStringLiteral("never_written"))));
    waitForTask(keychain.write(QStringLiteral("entry"), QStringLiteral("value")));
    QCOMPARE(waitForTask(keychain.read(QStringLiteral("entry"))), QStringLiteral("value"));
}

// Counts the stored entry before and after two failed starts. It moves from (1, 0) to (0, 1) when
// the keyring is locked and must stay there; a newly made key would change the count.
void TestKeychainAnswers::lockedKeyringFailsTheStartWithoutMintingAKey() {
    if (!m_running) QSKIP("no gnome-keyring to run");
    auto keychain = std::make_shared<KeychainSecureStorage>(m_service);
    const QString key = QString::fromLatin1(QByteArray(32, '\x33').toBase64());
    waitForTask(keychain->write(QStringLiteral("hive_key"), key));
    QCOMPARE(itemsUnder(m_service, QStringLiteral("hive_key")), std::make_pair(1, 0));

    const QDBusMessage alias =
        callSecrets(QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    const QDBusObjectPath login = qdbus_cast<QDBusObjectPath>(alias.arguments().value(0));
    const QDBusMessage lock =
        callSecrets(QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{login})});
    // This shows only that the service replied; the count on the next line proves that the
    // collection really became locked.
    QCOMPARE(lock.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(itemsUnder(m_service, QStringLiteral("hive_key")), std::make_pair(0, 1));

    QTemporaryDir data;
    // LocalStore is used through static calls, so any state left in this process is dropped before
    // it is pointed at the new directory and keychain.
    LocalStore::shutdownForTesting();
    LocalStore::configure(data.path(), keychain);
    // Twice: the first start and its Retry, each asking to unlock and being dismissed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, waitForTask(LocalStore::init()));
        QVERIFY(!LocalStore::isOpen());
    }
    QVERIFY(QDir(data.path()).entryList({QStringLiteral("*.hive")}).isEmpty());
    // Still the one entry, in the locked keyring: nothing was minted anywhere.
    QCOMPARE(itemsUnder(m_service, QStringLiteral("hive_key")), std::make_pair(0, 1));
    LocalStore::shutdownForTesting();
}

KORVALT_TEST_GUILESS_MAIN(TestKeychainAnswers)

}  // namespace tst_keychain_answers
#include "tst_keychain_answers.moc"
