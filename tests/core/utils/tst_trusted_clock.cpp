/*
 * Checks a clock that never reads earlier than the latest time a server has reported. Observed
 * server times arrive as JSON numbers, and the highest is kept in the local settings as decimal
 * text, from which the clock is restored at start. Each test fixes the device time through a
 * replaceable source, feeds in server times, and then looks at both the clock and the stored text.
 * The store must be open before the clock is initialized.
 */
#include "core/db/local_store.h"
#include "core/db/trusted_clock.h"
#include "core/utils/device_clock.h"
#include "support/store_fixture.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QTest>

namespace tst_trusted_clock {

namespace {

const QDateTime kTen = QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0));

// The time is captured by value, so the device clock stands still at t until the next call.
void setDeviceTime(const QDateTime& t) {
    DeviceClock::setSourceForTesting([t] { return t; });
}

// Reads the setting itself, past the clock, so a test can tell a stored value from one held only
// in memory; it is empty when nothing was stored.
std::optional<QString> storedMax() {
    return LocalStore::getSetting(QStringLiteral("max_server_ms"));
}

}  // namespace

class TestTrustedClock : public QObject {
    Q_OBJECT

  private slots:
    // Each test and each data row gets its own store, and initializing the clock again after
    // opening it keeps a maximum from an earlier row out.
    void init() {
        m_store = std::make_unique<StoreFixture>();
        m_store->open();
        TrustedClock::init();
    }
    void cleanup() {
        DeviceClock::setSourceForTesting({});
        m_store.reset();
    }

    void ignoresWhatIsNotAPositiveNumber_data();
    void ignoresWhatIsNotAPositiveNumber();
    void keepsTruncatedMilliseconds();
    void onlyMovesForward();
    void neverReadsEarlierThanTheServer();
    void restoresFromSettings_data();
    void restoresFromSettings();
    void refusesTimesBeyondTheRangeOfDates_data();
    void refusesTimesBeyondTheRangeOfDates();

  private:
    std::unique_ptr<StoreFixture> m_store;
};

void TestTrustedClock::ignoresWhatIsNotAPositiveNumber_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("text") << "\"1700000000000\"";
    QTest::newRow("null") << "null";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-5";
    // Truncated to whole milliseconds this is 0, which is not positive.
    QTest::newRow("under one ms") << "0.7";
    QTest::newRow("object") << "{}";
}

void TestTrustedClock::ignoresWhatIsNotAPositiveNumber() {
    QFETCH(QString, json);
    setDeviceTime(kTen);
    TrustedClock::observeServerMs(Json::parse(json.toStdString()));
    QVERIFY(!storedMax());
    QCOMPARE(TrustedClock::now(), kTen);
}

// Rounding to 124 would store a moment the server has not yet reached.
void TestTrustedClock::keepsTruncatedMilliseconds() {
    TrustedClock::observeServerMs(Json::parse("1700000000123.9"));
    QCOMPARE(storedMax(), QStringLiteral("1700000000123"));
}

void TestTrustedClock::onlyMovesForward() {
    // With the device at the epoch, the final reading of 2000 can only come from the server time.
    setDeviceTime(QDateTime::fromMSecsSinceEpoch(0));
    TrustedClock::observeServerMs(2000);
    TrustedClock::observeServerMs(1000);
    QCOMPARE(storedMax(), QStringLiteral("2000"));
    const QString settings = m_store->path(QStringLiteral("kl_settings.hive"));
    const qint64 size = QFileInfo(settings).size();
    TrustedClock::observeServerMs(2000);  // equal: writes nothing
    QCOMPARE(QFileInfo(settings).size(), size);
    QCOMPARE(TrustedClock::nowMs(), 2000);
}

// The server is at 10:05 and the device at 10:00, so the clock reads 10:05. Once the device
// reaches 10:06 it leads, and its time is used.
void TestTrustedClock::neverReadsEarlierThanTheServer() {
    const QDateTime server = kTen.addSecs(300);
    setDeviceTime(kTen);
    TrustedClock::observeServerMs(server.toMSecsSinceEpoch());
    QCOMPARE(TrustedClock::now(), server);
    QCOMPARE(TrustedClock::now(), server);
    setDeviceTime(kTen.addSecs(360));
    QCOMPARE(TrustedClock::now(), kTen.addSecs(360));
}

void TestTrustedClock::restoresFromSettings_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("restored");
    QTest::newRow("decimal ms") << QString::number(kTen.addSecs(600).toMSecsSinceEpoch()) << true;
    QTest::newRow("not a number") << "abc" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTrustedClock::restoresFromSettings() {
    QFETCH(QString, stored);
    QFETCH(bool, restored);
    LocalStore::setSetting(QStringLiteral("max_server_ms"), stored);
    // The value is written behind the clock's back, so only reopening the store and initializing
    // again can bring it in. Text that is no number must leave the device time in force.
    m_store->reopen();
    TrustedClock::init();
    setDeviceTime(kTen);
    QCOMPARE(TrustedClock::now(), restored ? kTen.addSecs(600) : kTen);
}

void TestTrustedClock::refusesTimesBeyondTheRangeOfDates_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("integer") << "8640000000000001";
    // Read as a signed 64-bit integer this would be -1 and be ignored as negative instead of
    // throwing.
    QTest::newRow("unsigned") << "18446744073709551615";
    // Converting such a double to an integer is undefined in C++, so the range has to be checked
    // before the conversion.
    QTest::newRow("float") << "1e300";
}

void TestTrustedClock::refusesTimesBeyondTheRangeOfDates() {
    QFETCH(QString, json);
    TrustedClock::observeServerMs(5000);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                             TrustedClock::observeServerMs(Json::parse(json.toStdString())));
    // The exception must leave the earlier maximum in place.
    QCOMPARE(storedMax(), QStringLiteral("5000"));
    TrustedClock::observeServerMs(Json(TrustedClock::kMaxMs));  // the limit itself is a date
    QCOMPARE(storedMax(), QString::number(TrustedClock::kMaxMs));
}

KORVALT_TEST_GUILESS_MAIN(TestTrustedClock)

}  // namespace tst_trusted_clock
#include "tst_trusted_clock.moc"
