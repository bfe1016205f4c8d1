#include "core/platform/local_zone.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdio>

namespace tst_local_zone {

// The app names the zone file in TZ so the C library reads it once; local
// times must come out as they did without it, summer time included, and a
// zone changed while the app runs must be followed.
class TestLocalZone : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void aZoneTheUserSetIsKept();
    void theSystemZoneGivesTheSameLocalTimes();
    void summerTimeHolds_data();
    void summerTimeHolds();
    void aMovedZoneIsFollowedOnRefresh();

  private:
    // A copy of a zone of the system's database as this test's zone file.
    QString installZone(const QString& zone);
    QTemporaryDir m_dir;
    QByteArray m_oldTz;
    bool m_hadTz = false;
};

namespace {

int offsetAt(const QDateTime& utc) {
    return utc.toLocalTime().offsetFromUtc();
}

QDateTime utc(int y, int m, int d, int h, int min, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

}  // namespace

void TestLocalZone::init() {
    m_hadTz = qEnvironmentVariableIsSet("TZ");
    m_oldTz = qgetenv("TZ");
    LocalZone::resetForTesting();
}

void TestLocalZone::cleanup() {
    LocalZone::resetForTesting();
    if (m_hadTz) qputenv("TZ", m_oldTz);
}

QString TestLocalZone::installZone(const QString& zone) {
    const QString source = QStringLiteral("/usr/share/zoneinfo/") + zone;
    if (!QFile::exists(source)) return {};
    // Written beside and renamed over, as the system's tools replace it.
    const QString target = m_dir.filePath(QStringLiteral("localtime"));
    const QString next = target + QStringLiteral(".new");
    QFile::remove(next);
    if (!QFile::copy(source, next)) return {};
    if (std::rename(QFile::encodeName(next).constData(), QFile::encodeName(target).constData()))
        return {};
    return target;
}

void TestLocalZone::aZoneTheUserSetIsKept() {
    qputenv("TZ", "Europe/Berlin");
    LocalZone::pin();
    QVERIFY(!LocalZone::pinned());
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    QCOMPARE(offsetAt(utc(2026, 7, 1, 12, 0)), 7200);
}

void TestLocalZone::theSystemZoneGivesTheSameLocalTimes() {
    // A year of instants, twice a day, converted without TZ and pinned.
    QList<QDateTime> instants;
    for (int day = 0; day < 366; ++day) {
        instants << utc(2026, 1, 1, 0, 30).addDays(day) << utc(2026, 1, 1, 13, 0).addDays(day);
    }
    QList<QDateTime> before;
    for (const QDateTime& at : instants) before << at.toLocalTime();
    const QByteArray zoneBefore = QTimeZone::systemTimeZoneId();

    LocalZone::pin();
    QVERIFY(LocalZone::pinned());
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(QTimeZone::systemTimeZoneId(), zoneBefore);
    for (int i = 0; i < instants.size(); ++i) {
        const QDateTime after = instants[i].toLocalTime();
        QCOMPARE(after.date(), before[i].date());
        QCOMPARE(after.time(), before[i].time());
        QCOMPARE(after.offsetFromUtc(), before[i].offsetFromUtc());
    }
    // A second pin changes nothing.
    LocalZone::pin();
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
}

void TestLocalZone::summerTimeHolds_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<int>("offset");
    // Berlin, 2026: summer time from 29 March 01:00 UTC to 25 October 01:00 UTC.
    QTest::newRow("winter") << utc(2026, 1, 15, 12, 0) << 3600;
    QTest::newRow("a second before spring") << utc(2026, 3, 29, 0, 59, 59) << 3600;
    QTest::newRow("spring") << utc(2026, 3, 29, 1, 0) << 7200;
    QTest::newRow("summer") << utc(2026, 7, 15, 12, 0) << 7200;
    QTest::newRow("a second before autumn") << utc(2026, 10, 25, 0, 59, 59) << 7200;
    QTest::newRow("autumn") << utc(2026, 10, 25, 1, 0) << 3600;
    QTest::newRow("a later year") << utc(2031, 8, 1, 0, 0) << 7200;
}

void TestLocalZone::summerTimeHolds() {
    QFETCH(QDateTime, at);
    QFETCH(int, offset);
    const QString file = installZone(QStringLiteral("Europe/Berlin"));
    if (file.isEmpty()) QSKIP("no zone database on this system");
    LocalZone::pinFile(QFile::encodeName(file));
    QVERIFY(LocalZone::pinned());
    QCOMPARE(offsetAt(at), offset);
    // And back: a local wall time of that day maps to the same instant.
    const QDateTime local = at.toLocalTime();
    QCOMPARE(QDateTime(local.date(), local.time(), Qt::LocalTime).toUTC(), at);
}

void TestLocalZone::aMovedZoneIsFollowedOnRefresh() {
    const QString file = installZone(QStringLiteral("Europe/Berlin"));
    if (file.isEmpty()) QSKIP("no zone database on this system");
    LocalZone::pinFile(QFile::encodeName(file));
    const QDateTime summer = utc(2026, 7, 15, 12, 0);
    QCOMPARE(offsetAt(summer), 7200);

    // Nothing changed: a refresh keeps the zone.
    LocalZone::refresh();
    QCOMPARE(offsetAt(summer), 7200);

    // The user moves to Tehran (+03:30 all year).
    QCOMPARE(installZone(QStringLiteral("Asia/Tehran")), file);
    // Read once: the move shows only when the app looks again.
    QCOMPARE(offsetAt(summer), 7200);
    LocalZone::refresh();
    QCOMPARE(offsetAt(summer), 12600);
    QCOMPARE(offsetAt(utc(2026, 1, 15, 12, 0)), 12600);
}

KORVALT_TEST_GUILESS_MAIN(TestLocalZone)

}  // namespace tst_local_zone
#include "tst_local_zone.moc"
