/*
 * Drives the app lock through its public calls and checks both the state it reports and the raw
 * settings it leaves in the store. The controller reads those settings when it is first fetched,
 * so a test that needs a certain start writes them before its first call of lock(). Time comes
 * from a clock that moves only through advance(), and the relock tests run enable, onBackground,
 * advance and onResume in that order to measure the time away. The biometric tests put a fake in
 * place of the platform and run the asynchronous calls to their end. Each test has its own store
 * and its own controller, so neither settings nor a noted trip carry over.
 */
#include "core/db/local_store.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "support/fake_biometrics.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_app_lock_controller {

namespace {

// Written out as literals, so renaming a key in the controller fails here: a lock that a user has
// already stored would no longer be found under the new name.
const QString kEnabled = QStringLiteral("app_lock_enabled");
const QString kSalt = QStringLiteral("app_lock_salt");
const QString kHash = QStringLiteral("app_lock_hash");
const QString kBio = QStringLiteral("app_lock_biometrics");

}  // namespace

class TestAppLockController : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startsByTheStoredSettings_data();
    void startsByTheStoredSettings();
    void enableStoresSaltAndHashInTheirFormat();
    void enablingTwiceMakesNewSaltsAndBothVerify();
    void verifyPinOfEmptyOrMissingValues();
    void disableRemovesEveryKeyAndStopsTheClock();
    void relocksOnlyAfterMoreThan45Seconds_data();
    void relocksOnlyAfterMoreThan45Seconds();
    void laterTripToTheBackgroundWins();
    void returningWhileLockedKeepsTheOlderTime();
    void biometricsSettingAndAvailability_data();
    void biometricsSettingAndAvailability();
    void authenticateFailureIsFalse();
    void unavailableOnThisDesktop();
    void notifiesOnlyOnRealChange();

  private:
    // Fetched anew on each call, so no reference outlives the reset in cleanup. The first call in
    // a test creates the controller from what the store holds at that moment.
    AppLockController& lock() { return appLockProvider(); }
    // The clock source reads m_now each time it is asked, so advance() only has to change the
    // field and need not install the source again.
    void setNow(const QDateTime& t) {
        m_now = t;
        DeviceClock::setSourceForTesting([this] { return m_now; });
    }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

    std::unique_ptr<StoreFixture> m_store;
    QDateTime m_now;
};

void TestAppLockController::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
}

// The providers go before the store, since the controller works on its settings. The empty
// function takes out the clock source that captures this object.
void TestAppLockController::cleanup() {
    Providers::resetForTesting();
    DeviceClock::setSourceForTesting({});
    m_store.reset();
}

void TestAppLockController::startsByTheStoredSettings_data() {
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("hasHash");
    QTest::addColumn<QString>("bio");
    QTest::addColumn<bool>("expectOn");
    QTest::addColumn<bool>("expectBio");
    // In these rows a null string means that the setting is not written at all, which is not the
    // same as storing an empty one.
    QTest::newRow("nothing stored") << QString() << false << QString() << false << false;
    QTest::newRow("on, locked at start") << "true" << true << QString() << true << false;
    // Without a hash no PIN could ever match, so honouring the switch would lock the user out for
    // good.
    QTest::newRow("on without hash counts as off") << "true" << false << "true" << false << false;
    QTest::newRow("on with biometrics") << "true" << true << "true" << true << true;
    QTest::newRow("biometrics without the lock") << QString() << true << "true" << false << false;
    // The stored value is compared with its case, so only the exact text "true" turns the lock on.
    QTest::newRow("not exactly true") << "TRUE" << true << QString() << false << false;
}

void TestAppLockController::startsByTheStoredSettings() {
    QFETCH(QString, enabled);
    QFETCH(bool, hasHash);
    QFETCH(QString, bio);
    QFETCH(bool, expectOn);
    QFETCH(bool, expectBio);
    if (!enabled.isNull()) LocalStore::setSetting(kEnabled, enabled);
    // 64 characters, the length of a SHA-256 in hex. No PIN is checked here, so the content does
    // not matter, and no salt is needed for the lock to count as on.
    if (hasHash) LocalStore::setSetting(kHash, QString(64, QLatin1Char('a')));
    if (!bio.isNull()) LocalStore::setSetting(kBio, bio);

    const AppLockState state = lock().state();
    QCOMPARE(state.enabled, expectOn);
    QCOMPARE(state.biometrics, expectBio);
    // A lock that is on starts out locked, so the expected value is the same as for enabled.
    QCOMPARE(state.locked, expectOn);
}

void TestAppLockController::enableStoresSaltAndHashInTheirFormat() {
    lock().enable(QStringLiteral("1234"));
    const QString salt = LocalStore::getSetting(kSalt).value();
    const QString hash = LocalStore::getSetting(kHash).value();
    QCOMPARE(LocalStore::getSetting(kEnabled), std::optional<QString>(QStringLiteral("true")));

    // 16 random bytes as padded base64url.
    QCOMPARE(salt.size(), 24);
    // 16 bytes are 128 bits: 21 characters carry 126 of them, a 22nd the last two, and two "="
    // fill up the group of four, which makes 24.
    QVERIFY(salt.endsWith(QLatin1String("==")));
    // The URL alphabet has "-" and "_" in place of "+" and "/".
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}==$")).match(salt).hasMatch());
    QCOMPARE(QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);

    // One SHA-256 over "salt:pin", lowercase hex.
    const QByteArray expected = QCryptographicHash::hash((salt + QStringLiteral(":1234")).toUtf8(),
                                                         QCryptographicHash::Sha256)
                                    .toHex();
    // The salt is hashed as its stored text, padding included, and not as the 16 bytes it decodes
    // to. Hashing the bytes instead would make every stored PIN wrong.
    QCOMPARE(hash, QString::fromLatin1(expected));
    // A fixed vector, so that a change of the text hashed shows up.
    QCOMPARE(AppLockController::hashPin(QStringLiteral("1234"), QStringLiteral("nmR4_salt==")),
             QStringLiteral("019996e4e04d720208b6809714fd98ee12f7b888e2a41bc013abe540eee9cd3b"));

    // Only salt, hash and the switch are stored: never the PIN or its length.
    for (const QString& key : LocalStore::settingKeys()) {
        const QString value = LocalStore::getSetting(key).value_or(QString());
        QVERIFY2(!value.contains(QLatin1String("1234")), qPrintable(key));
    }
    // Enabling does not lock: the user who has just set the PIN is already inside the app.
    QCOMPARE(lock().state(), (AppLockState{true, false, false}));
}

void TestAppLockController::enablingTwiceMakesNewSaltsAndBothVerify() {
    lock().enable(QStringLiteral("4321"));
    const auto salt1 = LocalStore::getSetting(kSalt);
    const auto hash1 = LocalStore::getSetting(kHash);
    QVERIFY(lock().verifyPin(QStringLiteral("4321")));
    lock().enable(QStringLiteral("4321"));
    // The same PIN gets a new salt and therefore another hash, so two stored hashes do not reveal
    // that the PIN was the same.
    QVERIFY(LocalStore::getSetting(kSalt) != salt1);
    QVERIFY(LocalStore::getSetting(kHash) != hash1);
    // Checked against the salt of the second enable, so salt and hash must have been replaced
    // together.
    QVERIFY(lock().verifyPin(QStringLiteral("4321")));
    QVERIFY(!lock().verifyPin(QStringLiteral("4322")));
}

void TestAppLockController::verifyPinOfEmptyOrMissingValues() {
    QVERIFY(!lock().verifyPin(QString()));  // nothing stored: every PIN is wrong
    lock().enable(QStringLiteral("0000"));
    QVERIFY(!lock().verifyPin(QString()));
    // Storing nullopt removes the key. With the hash still there but the salt gone, even the right
    // PIN is refused.
    LocalStore::setSetting(kSalt, std::nullopt);
    QVERIFY(!lock().verifyPin(QStringLiteral("0000")));

    // An empty PIN is hashed like any other, over "salt:" with nothing after it. The refusals
    // above therefore come from the comparison and not from a ban on empty input.
    lock().enable(QString());
    QVERIFY(lock().verifyPin(QString()));
}

void TestAppLockController::disableRemovesEveryKeyAndStopsTheClock() {
    lock().enable(QStringLiteral("1111"));
    lock().setBiometrics(true);
    // Notes a trip to the background, which the disable on the next line has to forget.
    lock().onBackground();
    lock().disable();
    for (const QString& key : {kEnabled, kSalt, kHash, kBio}) QVERIFY(!LocalStore::getSetting(key));
    QCOMPARE(lock().state(), (AppLockState{false, false, false}));

    // Re-enabled at once: the trip noted before the disable is forgotten.
    lock().enable(QStringLiteral("1111"));
    // 60 s is over the limit of 45 s, so a trip that had survived the disable would lock the app
    // here.
    advance(60'000);
    lock().onResume();
    QVERIFY(!lock().locked());

    lock().disable();
    // With the lock off, the same 60 s away must not turn it on or lock anything.
    lock().onBackground();
    advance(60'000);
    lock().onResume();
    QCOMPARE(lock().state(), (AppLockState{false, false, false}));
}

void TestAppLockController::relocksOnlyAfterMoreThan45Seconds_data() {
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("locks");
    QTest::newRow("a moment") << qint64(1'000) << false;
    // The limit itself is still allowed: 45,000 ms away stays open and 45,001 ms locks, so the
    // comparison is strictly "more than".
    QTest::newRow("exactly 45 s") << qint64(45'000) << false;
    QTest::newRow("45.001 s") << qint64(45'001) << true;
    QTest::newRow("an hour") << qint64(3'600'000) << true;
}

void TestAppLockController::relocksOnlyAfterMoreThan45Seconds() {
    QFETCH(qint64, awayMs);
    QFETCH(bool, locks);
    lock().enable(QStringLiteral("1234"));
    lock().onBackground();
    advance(awayMs);
    lock().onResume();
    QCOMPARE(lock().locked(), locks);

    // The trip is used up: a second resume without a trip changes nothing.
    lock().unlock();
    // Another 100 s is well past the limit, so a resume that still knew the old trip would lock.
    // The unlock before it brings all rows to the same open state.
    advance(100'000);
    lock().onResume();
    QVERIFY(!lock().locked());
}

void TestAppLockController::laterTripToTheBackgroundWins() {
    lock().enable(QStringLiteral("1234"));
    lock().onBackground();
    advance(40'000);
    // The second call overwrites the first time. Had the first been kept, 80 s would be over the
    // limit and the app would lock.
    lock().onBackground();
    advance(40'000);  // 80 s since the first, 40 s since the second
    lock().onResume();
    QVERIFY(!lock().locked());
}

void TestAppLockController::returningWhileLockedKeepsTheOlderTime() {
    LocalStore::setSetting(kEnabled, QStringLiteral("true"));
    // A filler hash is enough, because unlock() asks for no PIN. Writing the settings first gives
    // a controller that starts locked.
    LocalStore::setSetting(kHash, QString(64, QLatin1Char('0')));
    QVERIFY(lock().locked());  // locked at start
    lock().onBackground();
    advance(10'000);
    // A resume while locked leaves the noted time alone. The next resume therefore counts 10 s +
    // 40 s = 50 s and locks; had this one used up the trip, the app would stay open.
    lock().onResume();  // already locked: the noted time stays
    lock().unlock();
    advance(40'000);  // 50 s since that trip
    lock().onResume();
    QVERIFY(lock().locked());
}

void TestAppLockController::biometricsSettingAndAvailability_data() {
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("canCheck");
    QTest::addColumn<int>("enrolled");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("available");
    // Biometrics count as available only if the device supports them, can check them and has at
    // least one enrolled. Each row after this one breaks a single condition.
    QTest::newRow("all there") << true << true << 1 << false << true;
    QTest::newRow("unsupported device") << false << true << 1 << false << false;
    QTest::newRow("cannot check") << true << false << 1 << false << false;
    QTest::newRow("none enrolled") << true << true << 0 << false << false;
    // A platform that throws counts as not available, and the exception does not reach the caller.
    QTest::newRow("platform fails") << true << true << 1 << true << false;
}

void TestAppLockController::biometricsSettingAndAvailability() {
    QFETCH(bool, supported);
    QFETCH(bool, canCheck);
    QFETCH(int, enrolled);
    QFETCH(bool, throws);
    QFETCH(bool, available);
    // The fake is passed to nobody: while it lives, the static calls below get their answers from
    // it.
    FakeBiometrics bio;
    bio.supported = supported;
    bio.canCheck = canCheck;
    bio.enrolled = enrolled;
    bio.throws = throws;
    QCOMPARE(waitForTask(AppLockController::biometricsAvailable()), available);

    // The wish is stored in every row, even where biometrics are not available, and without the
    // lock being on. Whether they can be used is a separate question, asked through
    // biometricsAvailable().
    lock().setBiometrics(true);
    QCOMPARE(LocalStore::getSetting(kBio), std::optional<QString>(QStringLiteral("true")));
    QVERIFY(lock().biometrics());
    lock().setBiometrics(false);
    // Turning it off removes the key instead of storing "false".
    QVERIFY(!LocalStore::getSetting(kBio));
    QVERIFY(!lock().biometrics());
}

// A refused prompt and a platform that throws both come back as false, so the caller has one
// outcome to handle and no exception.
void TestAppLockController::authenticateFailureIsFalse() {
    FakeBiometrics bio;
    QVERIFY(waitForTask(AppLockController::authenticate(QStringLiteral("why"))));
    QCOMPARE(bio.prompts, QStringList{QStringLiteral("why")});
    bio.passes = false;
    QVERIFY(!waitForTask(AppLockController::authenticate(QStringLiteral("why"))));
    bio.throws = true;
    QVERIFY(!waitForTask(AppLockController::authenticate(QStringLiteral("why"))));
}

// No fake is made here, so the platform's own answer is tested: both calls must end with false and
// not hang or throw.
void TestAppLockController::unavailableOnThisDesktop() {
    QVERIFY(!waitForTask(AppLockController::biometricsAvailable()));
    QVERIFY(!waitForTask(AppLockController::authenticate(QStringLiteral("why"))));
}

void TestAppLockController::notifiesOnlyOnRealChange() {
    QSignalSpy changed(&lock(), &AppLockController::stateChanged);
    // Neither call changes anything, since the lock is already open and biometrics are already
    // off, so no signal may go out.
    lock().unlock();
    lock().setBiometrics(false);
    QCOMPARE(changed.count(), 0);
    lock().enable(QStringLiteral("1234"));
    // Salt and hash change in the store, but the state is equal to the one before, so the count
    // stays at 1.
    lock().enable(QStringLiteral("5678"));  // a new PIN: the state stays the same
    QCOMPARE(changed.count(), 1);
}

KORVALT_TEST_GUILESS_MAIN(TestAppLockController)

}  // namespace tst_app_lock_controller
#include "tst_app_lock_controller.moc"
