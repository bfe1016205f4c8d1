/*
 * Drives the static LocalStore over real box files in a fixture's directory with a keychain whose
 * entries the tests can read and change. Most tests open the store, write through LocalStore, then
 * close or reopen it and check records, stamps, the waiting count, or the files left behind. The
 * recovery tests change files or keychain entries while the store is closed, because an open store
 * holds its boxes locked, and then check what the next open restores, sets aside or refuses.
 * LocalStore and the device clock are process-wide, so tests share them and depend on each one
 * resetting the clock when it ends.
 */
#include "core/db/box.h"
#include "core/db/box_cipher.h"
#include "core/db/local_store.h"
#include "core/db/store_backup_io.h"
#include "core/db/trusted_clock.h"
#include "core/utils/device_clock.h"
#include "support/box_frames.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <random>

namespace tst_local_store {

namespace {

// The three ids differ in the last digit alone, so kA, kB, kC is also their key order; the listing
// test relies on that.
const QString kA = QStringLiteral("00000000-0000-4000-8000-00000000000a");
const QString kB = QStringLiteral("00000000-0000-4000-8000-00000000000b");
const QString kC = QStringLiteral("00000000-0000-4000-8000-00000000000c");
const QString kTasks = QStringLiteral("tasks");

// The uuid is repeated inside the payload, as well as being the key and the envelope's own field.
// The title is what tells versions apart when a test checks which write won.
Json payload(const QString& uuid, const char *title = "t") {
    return Json{{"uuid", uuid.toStdString()}, {"title", title}};
}

// Freezes the clock: the lambda copies ms, so each later reading gives the same instant until the
// next call. That lets tests predict exact stamps, and cleanup() has to undo it.
void setNowMs(qint64 ms) {
    DeviceClock::setSourceForTesting([ms] { return QDateTime::fromMSecsSinceEpoch(ms); });
}

// Settings come first, then the collections in LocalStore's own order. The first-start test
// compares this list with the stored conversion list element by element, so the order matters.
QStringList allBoxes() {
    QStringList names{QStringLiteral("kl_settings")};
    for (const QString& c : LocalStore::collections()) names.append(QStringLiteral("col_") + c);
    return names;
}

// Writes a plain (not yet converted) box, as an older installation left it.
void writePlainBox(const QString& dir, const QString& name,
                   const std::vector<std::pair<QString, QByteArray>>& entries) {
    // The directory has to be made here, because tests seed plain boxes before the store has been
    // opened for the first time.
    QDir().mkpath(dir);
    // Empty options carry no cipher, so the entries are written unencrypted. The box closes when
    // this function returns, which frees its lock for the store. Calling this again for the same
    // name adds to the existing file.
    auto box = Box::open(dir, name, {});
    box->putAll(entries);
}

// Encodes through StoredRecord itself, so seeded entries have the same form as those the store
// writes. The size is passed explicitly and the bytes are copied out, since the local string dies
// on return.
QByteArray envelope(const QString& uuid) {
    StoredRecord r{uuid, payload(uuid), 5, false, true, false};
    const std::string text = r.encode();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The files of one box kept aside, by their names in dir.
bool ownerOnly(const QString& path) {
    // QFile permissions hold one hex digit each for owner, current user, group and other. The mask
    // 0x7077 drops the user digit, which repeats the rights of whoever runs the test, and keeps
    // the other three. The result must be exactly owner read and write: 0x6000, with no execute
    // bit and nothing for group or other.
    return (QFileInfo(path).permissions() & 0x7077) == (QFile::ReadOwner | QFile::WriteOwner);
}

// Matches the suffix given to boxes the store could not read. Copies of partly damaged boxes carry
// ".damaged-" instead and are not counted here.
QStringList asideOf(const QString& dir, const QString& box) {
    return QDir(dir).entryList({box + QStringLiteral(".hive.unreadable-*")}, QDir::Files);
}

// Reads a kept file back with the box format's own reader under key.
QStringList keysUnder(const QString& file, const QByteArray& key) {
    // Works on a copy in a directory of its own, because opening a box creates a lock file and may
    // change the data file. The kept file stays as the store left it for later comparisons.
    QTemporaryDir dir;
    QFile::copy(file, dir.filePath(QStringLiteral("probe.hive")));
    // The options hold just a pointer, so the cipher has to outlive the box. The box is a
    // temporary that ends with the return statement, before the cipher is destroyed.
    BoxCipher cipher(key);
    Box::Options o;
    o.cipher = &cipher;
    return Box::open(dir.path(), QStringLiteral("probe"), o)->keys();
}

// Even, so the tests can split it into two halves of 150, and large enough that losing one frame
// is clearly different from losing the rest of the file.
constexpr int kRecords = 300;

// A signed-in store of a few hundred tasks and a few clients.
void fill(StoreFixture& store) {
    // Leaves three boxes with entries: settings, tasks and clients. Each put uses a fresh uuid, so
    // the tasks file ends up with exactly one frame per record, which the damage tests count on.
    store.open();
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("tok"));
    LocalStore::setSetting(QStringLiteral("sync_cursor"), QStringLiteral("1234"));
    for (int i = 0; i < kRecords; ++i) LocalStore::put(kTasks, uuidOf(i), payload(uuidOf(i)));
    for (int i = 0; i < 5; ++i)
        LocalStore::put(QStringLiteral("clients"), uuidOf(i), payload(uuidOf(i)));
    // Closed so the caller can alter the files and open them again.
    store.close();
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name, and cleanup() runs after every test and row. The class is defined
// in a source file, so the .moc include at the end is needed for Q_OBJECT to link.
class TestLocalStore : public QObject {
    Q_OBJECT

  private slots:
    // Runs even when a test stops early on a failed check, so a frozen clock can't leak into the
    // next test.
    void cleanup() { DeviceClock::setSourceForTesting({}); }

    void firstStartCreatesKeyAndEncryptedBoxes();
    void secondStartReadsWhatTheFirstWrote();
    void stampsFollowTheClockAndNeverRepeat();
    void putOverTombstoneRevives();
    void softDeleteRules();
    void applyRemoteNeedsAStrictlyNewerStamp();
    void markCleanOnlyWhenTheStampIsUnchanged();
    void aReopenedStoreCountsWhatWaits();
    void recordsListInKeyOrderWithoutTombstones();
    void waitingCountFollowsEveryWrite();
    void unreadableEnvelopeIsSkipped();
    void syncableUuidShape_data();
    void syncableUuidShape();
    void purgeRunsOnce();
    void clearAllDataKeepsSettings();
    void unknownCollectionIsRefused();

    void plainBoxesAreConvertedOnce();
    void interruptedConversionIsFinishedFromTheBackup();
    void leftoverBackupNeverOverwrites();
    void unreadableBackupIsKeptAside();
    void backupWithUnusableEntriesIsMergedAndKeptAside();
    void backupIsKeptWhenItsEntriesCannotBeWritten();
    void encryptedBoxesSurviveALostConversionList();

    void keychainFailureFailsWithoutMintingAKey();
    void badStoredKeyFails_data();
    void badStoredKeyFails();
    void keyThatDoesNotOpenTheBoxesKeepsThemAside_data();
    void keyThatDoesNotOpenTheBoxesKeepsThemAside();
    void undecodableFrameKeepsTheRestOfItsBox_data();
    void undecodableFrameKeepsTheRestOfItsBox();
    void damagedBoxIsKeptAsideAndTheSyncStartsOver_data();
    void damagedBoxIsKeptAsideAndTheSyncStartsOver();
    void secondInstanceFailsAndTouchesNothing();
    void retryAfterAFailureContinues();
};

// Checks everything a start on an empty directory must leave: a key, the list of converted boxes,
// a data and a lock file per box, the purge flag, a directory closed to others, and no migration
// backup.
void TestLocalStore::firstStartCreatesKeyAndEncryptedBoxes() {
    StoreFixture store;
    store.open();
    QVERIFY(LocalStore::isOpen());
    const QString keyText = store.keychain->entries.value(QStringLiteral("hive_key"));
    // The key is kept as base64 text: 32 bytes make 11 groups of three, the last one padded, and
    // 11 times 4 is 44 characters.
    QCOMPARE(keyText.size(), 44);
    QCOMPARE(store.key().size(), 32);
    // The conversion list is a JSON array of box names. A new installation lists all of its boxes
    // at once, so later starts have nothing to convert.
    const Json migrated = Json::parse(
        store.keychain->entries.value(QStringLiteral("hive_encrypted_boxes")).toStdString());
    QStringList names;
    for (const auto& n : migrated) names.append(QString::fromStdString(n.get<std::string>()));
    QCOMPARE(names, allBoxes());
    for (const QString& name : allBoxes()) {
        QVERIFY2(QFile::exists(store.path(name + QStringLiteral(".hive"))), qPrintable(name));
        QVERIFY(QFile::exists(store.path(name + QStringLiteral(".lock"))));
    }
    // The purge counts as done even though there was nothing to purge, so it won't run on a later
    // start.
    QCOMPARE(LocalStore::getSetting(QStringLiteral("uuid_purge_done")), QStringLiteral("1"));
    QCOMPARE(QFile::permissions(store.dir()) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QVERIFY(QDir(store.dir()).entryList({QStringLiteral("korvalt_migrating_*")}).isEmpty());
}

void TestLocalStore::secondStartReadsWhatTheFirstWrote() {
    StoreFixture store;
    store.open();
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("secret-token"));
    LocalStore::put(kTasks, kA, payload(kA, "عنوان"));
    // Taken after the first start wrote the key and the list. A second start that minted a key or
    // converted a box again would raise it.
    const int keychainWrites = store.keychain->writes;
    store.reopen();
    QCOMPARE(store.keychain->writes, keychainWrites);  // nothing converted again
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("secret-token"));
    const auto r = LocalStore::record(kTasks, kA);
    QVERIFY(r);
    QCOMPARE(r->payload.dump(), payload(kA, "عنوان").dump());
    QVERIFY(r->dirty);
    // Nothing is stored in the clear.
    QFile settings(store.path(QStringLiteral("kl_settings.hive")));
    settings.open(QIODevice::ReadOnly);
    QVERIFY(!settings.readAll().contains("secret-token"));
}

// A local write gets the larger of the clock and the stored stamp plus one, with a missing record
// counting as 0. The four writes cover a clock that leads, one that stands still, one behind a
// remote stamp, and one at zero.
void TestLocalStore::stampsFollowTheClockAndNeverRepeat() {
    StoreFixture store;
    store.open();
    setNowMs(1000);
    LocalStore::put(kTasks, kA, payload(kA));
    QCOMPARE(LocalStore::record(kTasks, kA)->updatedMs, 1000);
    LocalStore::put(kTasks, kA, payload(kA));
    // The clock still reads 1000, so the stored stamp decides: 1000 + 1.
    QCOMPARE(LocalStore::record(kTasks, kA)->updatedMs, 1001);
    LocalStore::applyRemote(kTasks, kB, payload(kB), 5000, false);
    LocalStore::put(kTasks, kB, payload(kB));
    // The remote stamp 5000 is ahead of the local clock at 1000. Taking the clock would make the
    // new edit look older than the record it replaces, so it becomes 5001.
    QCOMPARE(LocalStore::record(kTasks, kB)->updatedMs, 5001);
    setNowMs(0);
    LocalStore::put(kTasks, kC, payload(kC));
    // Nothing is stored for kC and the clock gives 0, so the result is 0 + 1. A local stamp is
    // thus at least 1.
    QCOMPARE(LocalStore::record(kTasks, kC)->updatedMs, 1);
}

// With the clock fixed at 1000, the write, the delete and the second write get 1000, 1001 and
// 1002. The delete keeps the record as a dirty tombstone instead of removing it, so the next stamp
// can build on it.
void TestLocalStore::putOverTombstoneRevives() {
    StoreFixture store;
    store.open();
    setNowMs(1000);
    LocalStore::put(kTasks, kA, payload(kA));
    LocalStore::softDelete(kTasks, kA);
    const auto tomb = LocalStore::record(kTasks, kA);
    QVERIFY(tomb->deleted && tomb->dirty);
    QCOMPARE(tomb->updatedMs, 1001);
    LocalStore::put(kTasks, kA, payload(kA, "back"));
    const auto live = LocalStore::record(kTasks, kA);
    QVERIFY(!live->deleted && live->dirty && !live->blocked);
    QCOMPARE(live->updatedMs, 1002);
}

void TestLocalStore::softDeleteRules() {
    StoreFixture store;
    store.open();
    setNowMs(2000);
    const qint64 before = LocalStore::box(kTasks).fileSize();
    // Deleting an unknown uuid must not create a tombstone; there would be nothing to tell the
    // server. The unchanged file size shows that no frame was appended.
    LocalStore::softDelete(kTasks, kA);
    QCOMPARE(LocalStore::box(kTasks).fileSize(), before);  // nothing written

    LocalStore::applyRemote(kTasks, kB, payload(kB), 3000, true);  // a clean tombstone
    // Deleting what the server already deleted still counts as a local change: the tombstone turns
    // dirty and moves past the remote stamp, 3000 to 3001, although the clock reads 2000.
    LocalStore::softDelete(kTasks, kB);
    const auto r = LocalStore::record(kTasks, kB);
    QVERIFY(r->deleted && r->dirty);
    QCOMPARE(r->updatedMs, 3001);
}

// The newer stamp wins, and a tie goes to the local record. The return value tells whether the
// remote version was taken.
void TestLocalStore::applyRemoteNeedsAStrictlyNewerStamp() {
    StoreFixture store;
    store.open();
    setNowMs(1000);
    LocalStore::put(kTasks, kA, payload(kA, "local"));
    QVERIFY(!LocalStore::applyRemote(kTasks, kA, payload(kA, "server"), 1000, false));
    QCOMPARE(LocalStore::record(kTasks, kA)->payload["title"].get<std::string>(),
             std::string("local"));
    QVERIFY(LocalStore::record(kTasks, kA)->dirty);
    // One millisecond newer is enough, even over an unsent local edit. The record then matches the
    // server, so the dirty flag is cleared and the server's stamp is kept unchanged.
    QVERIFY(LocalStore::applyRemote(kTasks, kA, payload(kA, "server"), 1001, false));
    const auto r = LocalStore::record(kTasks, kA);
    QCOMPARE(r->payload["title"].get<std::string>(), std::string("server"));
    QVERIFY(!r->dirty);
    QCOMPARE(r->updatedMs, 1001);
    // A payload has to be a JSON object; an array is refused with an exception instead of being
    // stored.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             LocalStore::applyRemote(kTasks, kB, Json::array(), 5, false));
}

// The stamps passed to markClean are those the records had when they were sent. An edit made in
// the meantime raises the stamp, and clearing its flag would mean that edit is never sent.
void TestLocalStore::markCleanOnlyWhenTheStampIsUnchanged() {
    StoreFixture store;
    store.open();
    setNowMs(1000);
    LocalStore::put(kTasks, kA, payload(kA));
    LocalStore::put(kTasks, kB, payload(kB));
    LocalStore::put(kTasks, kB, payload(kB, "edited after sending"));  // 1001
    // kA still has 1000 and becomes clean. kB has moved on to 1001 and stays dirty. kC doesn't
    // exist, and naming it must not create it.
    LocalStore::markClean(kTasks, {{kA, 1000}, {kB, 1000}, {kC, 1000}});
    QVERIFY(!LocalStore::record(kTasks, kA)->dirty);
    QVERIFY(LocalStore::record(kTasks, kB)->dirty);
    QVERIFY(!LocalStore::record(kTasks, kC));
    QCOMPARE(LocalStore::syncCounts(), 1);
    QCOMPARE(LocalStore::dirtyRecords(kTasks).size(), std::size_t(1));
}

// The count after opening reads stored envelopes, including ones the store
// did not write itself: another key order, flags before a payload that holds
// their text, and an unreadable record.
void TestLocalStore::aReopenedStoreCountsWhatWaits() {
    StoreFixture store;
    store.open();
    // Pads the number to twelve decimal digits, so uuid(5) ends in 000000000005 and the ids sort
    // by number.
    const auto uuid = [](int n) {
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    };
    setNowMs(1000);
    LocalStore::put(kTasks, uuid(1), payload(uuid(1)));  // waits
    LocalStore::applyRemote(kTasks, uuid(2), payload(uuid(2)), 900, false);
    LocalStore::applyRemote(kTasks, uuid(3), payload(uuid(3)), 900, true);
    LocalStore::put(kTasks, uuid(4), payload(uuid(4)));
    LocalStore::softDelete(kTasks, uuid(4));  // a tombstone waits too
    // Writing straight to the box goes around LocalStore's own counting, so these four entries can
    // be counted only when the store is opened again.
    Box& box = LocalStore::box(kTasks);
    // Waits: the flags stand at the front instead of at the end. Code that looks for them at a
    // fixed place would miss this record.
    box.put(uuid(5), QByteArrayLiteral(R"({"dirty":true,"blocked":false,"uuid":")") +
                         uuid(5).toLatin1() +
                         QByteArrayLiteral(R"(","payload":{},"updated_ms":5,"deleted":false})"));
    // Waits: the payload is last and its text ends like an envelope with dirty false. Escaped
    // quotes make it plain text, so a search from the end must not take it for the real flags.
    box.put(uuid(6),
            QByteArrayLiteral(R"({"uuid":")") + uuid(6).toLatin1() +
                QByteArrayLiteral(
                    R"(","updated_ms":6,"deleted":false,"blocked":false,)"
                    R"("dirty":true,"payload":{"n":",\"dirty\":false,\"blocked\":false}"}})"));
    // Dirty but blocked, so it does not wait and is left out of both the count and the list.
    box.put(uuid(7), QByteArrayLiteral(R"({"uuid":")") + uuid(7).toLatin1() +
                         QByteArrayLiteral(R"(","payload":{},"updated_ms":7,"deleted":false,)"
                                           R"("dirty":true,"blocked":true})"));
    // The uuid is a number, so the envelope can't be decoded. It must not be counted even though
    // its flags say dirty.
    box.put(uuid(8), QByteArrayLiteral(R"({"uuid":12,"dirty":true,"blocked":false})"));
    store.reopen();
    // Records 1, 4, 5 and 6. Records 2 and 3 came from the server and are clean, 7 is blocked and
    // 8 is unreadable. dirtyRecords must name the same four, or the count would promise work that
    // a sync can't find.
    QCOMPARE(LocalStore::syncCounts(), 4);
    QStringList waiting;
    for (const StoredRecord& r : LocalStore::dirtyRecords(kTasks)) waiting.append(r.uuid);
    waiting.sort();
    QCOMPARE(waiting, (QStringList{uuid(1), uuid(4), uuid(5), uuid(6)}));
}

// Inserted as C, A, B, so a listing in insertion order would fail. Passing true to records()
// includes the tombstone, which the plain call leaves out.
void TestLocalStore::recordsListInKeyOrderWithoutTombstones() {
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kC, payload(kC));
    LocalStore::put(kTasks, kA, payload(kA));
    LocalStore::put(kTasks, kB, payload(kB));
    LocalStore::softDelete(kTasks, kB);
    QStringList live;
    for (const auto& r : LocalStore::records(kTasks)) live.append(r.uuid);
    QCOMPARE(live, (QStringList{kA, kC}));
    QCOMPARE(LocalStore::records(kTasks, true).size(), std::size_t(3));
    QCOMPARE(LocalStore::syncCounts(), 3);  // tombstones wait too
}

// The count kept beside the writes must always equal a count of the boxes.
void TestLocalStore::waitingCountFollowsEveryWrite() {
    StoreFixture store;
    store.open();
    // The slow reference: reads each record of each collection, tombstones included because they
    // can wait too, and asks it directly.
    const auto recount = [] {
        int n = 0;
        for (const QString& c : LocalStore::collections()) {
            for (const auto& r : LocalStore::records(c, true)) n += r.isWaiting() ? 1 : 0;
        }
        return n;
    };
    const QStringList collections{kTasks, QStringLiteral("notes")};
    // The fixed seed makes a failure repeatable with the same standard library. The generator's
    // numbers are fixed by the standard, but what the distribution makes of them may differ
    // between libraries.
    std::mt19937 rng(7);
    const auto pick = [&rng](int n) {
        return int(std::uniform_int_distribution<int>(0, n - 1)(rng));
    };
    setNowMs(1000);
    for (int step = 0; step < 400; ++step) {
        const QString c = collections[pick(2)];
        const QString uuid = uuidOf(pick(12));
        const auto stored = LocalStore::record(c, uuid);
        // The cases below aim at this stamp or its neighbours, to land on both sides of the
        // comparisons. A missing record counts as 0, as it does for local writes.
        const qint64 stamp = stored ? stored->updatedMs : 0;
        // Local puts take two of the seven outcomes, and the default takes the last two, 5 and 6.
        switch (pick(7)) {
            case 0:
            case 1:
                LocalStore::put(c, uuid, payload(uuid));
                break;
            case 2:
                LocalStore::softDelete(c, uuid);
                break;
            case 3:
                // The offset gives stamp - 1, stamp or stamp + 1, and only the last is newer than
                // a stored record. One call in four delivers a tombstone.
                LocalStore::applyRemote(c, uuid, payload(uuid, "remote"), stamp + pick(3) - 1,
                                        pick(4) == 0);
                break;
            case 4:
                // Either the current stamp, which may clear the flag, or one below it, which must
                // leave the record waiting.
                LocalStore::markClean(c, {{uuid, stamp - pick(2)}});
                break;
            case 5:
                // Both stamps vary: the incoming one is equal or one newer, and the last argument
                // matches the stored stamp or is one behind. The count has to hold whether or not
                // the call changes anything.
                LocalStore::applySuperseded(c, uuid, payload(uuid, "theirs"), stamp + pick(2),
                                            false, stamp - pick(2));
                break;
            default:
                // Clearing is kept rare, about one in twenty of these steps, so records can build
                // up a history in between.
                if (pick(20) == 0) LocalStore::clearAllData();
                setNowMs(1000 + step);
        }
        // Not every step asks: the count must also hold across unasked writes.
        if (pick(3) == 0) QCOMPARE(LocalStore::syncCounts(), recount());
    }
    QCOMPARE(LocalStore::syncCounts(), recount());
    // After the reopen the count comes from the files, so this also compares the running count
    // with the one made on opening.
    store.reopen();
    QCOMPARE(LocalStore::syncCounts(), recount());
}

// An entry that can't be decoded behaves like a missing record: skipped in listings, empty when
// asked for, and no obstacle to a later put. One of the bad values is valid JSON with a uuid of
// the wrong type, the other is not JSON at all.
void TestLocalStore::unreadableEnvelopeIsSkipped() {
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kA, payload(kA));
    LocalStore::box(kTasks).put(kB, "{\"uuid\":5}");
    LocalStore::box(kTasks).put(kC, "not json");
    QCOMPARE(LocalStore::records(kTasks, true).size(), std::size_t(1));
    QVERIFY(!LocalStore::record(kTasks, kB));
    LocalStore::put(kTasks, kB, payload(kB));  // a good write replaces the bad value
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(2));
}

// The accepted shape is 8-4-4-4-12 hex digits in either case, with no check of the version digit.
// The trailing newline has its own row because in many pattern dialects $ also matches just before
// a final newline.
void TestLocalStore::syncableUuidShape_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ok");
    QTest::newRow("lower") << kA << true;
    QTest::newRow("upper") << kA.toUpper() << true;
    QTest::newRow("any version digit")
        << QStringLiteral("00000000-0000-0000-0000-000000000000") << true;
    QTest::newRow("no hyphens") << QStringLiteral("0000000000004000800000000000000a") << false;
    QTest::newRow("braces") << QStringLiteral("{") + kA + QStringLiteral("}") << false;
    QTest::newRow("trailing newline") << kA + QStringLiteral("\n") << false;
    QTest::newRow("surrounding spaces") << QStringLiteral(" ") + kA + QStringLiteral(" ") << false;
    QTest::newRow("not hex") << QStringLiteral("g0000000-0000-4000-8000-00000000000a") << false;
    QTest::newRow("short") << QStringLiteral("abc") << false;
}

void TestLocalStore::syncableUuidShape() {
    QFETCH(QString, key);
    QFETCH(bool, ok);
    QCOMPARE(LocalStore::isSyncableUuid(key), ok);
}

void TestLocalStore::purgeRunsOnce() {
    StoreFixture store;
    // The key "abc" is no uuid and has to go on the first start; kA in the same box has to stay.
    writePlainBox(store.dir(), QStringLiteral("col_notes"),
                  {{QStringLiteral("abc"), envelope(QStringLiteral("abc"))}, {kA, envelope(kA)}});
    store.open();
    QStringList keys = LocalStore::box(QStringLiteral("notes")).keys();
    QCOMPARE(keys, QStringList{kA});
    // Puts in another bad key after the purge has run. Both the direct call and the next start
    // must leave it alone, which shows that the stored flag ends the purge for good.
    LocalStore::box(QStringLiteral("notes"))
        .put(QStringLiteral("later"), envelope(QStringLiteral("later")));
    QCOMPARE(LocalStore::purgeInvalidUuids(), 0);
    store.reopen();
    QVERIFY(LocalStore::box(QStringLiteral("notes")).contains(QStringLiteral("later")));
}

void TestLocalStore::clearAllDataKeepsSettings() {
    StoreFixture store;
    store.open();
    LocalStore::setSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    // Gives every collection an entry first, so the zero file sizes below show that the files were
    // emptied and not just that they had never been filled.
    for (const QString& c : LocalStore::collections()) LocalStore::put(c, kA, payload(kA));
    LocalStore::clearAllData();
    for (const QString& c : LocalStore::collections()) {
        QCOMPARE(LocalStore::records(c, true).size(), std::size_t(0));
        QCOMPARE(QFileInfo(store.path(QStringLiteral("col_") + c + QStringLiteral(".hive"))).size(),
                 0);
    }
    QCOMPARE(LocalStore::getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    // Setting nullopt removes the entry, so reading it gives no value instead of an empty string.
    LocalStore::setSetting(QStringLiteral("theme_mode"), std::nullopt);
    QVERIFY(!LocalStore::getSetting(QStringLiteral("theme_mode")));
}

// Only collection names are accepted. Neither "settings" nor the settings box's file name may
// reach a box this way, so record calls can't touch the token or the cursor.
void TestLocalStore::unknownCollectionIsRefused() {
    StoreFixture store;
    store.open();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LocalStore::box(QStringLiteral("settings")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             LocalStore::records(QStringLiteral("kl_settings")));
}

void TestLocalStore::plainBoxesAreConvertedOnce() {
    StoreFixture store;
    writePlainBox(store.dir(), QStringLiteral("kl_settings"), {{QStringLiteral("token"), "tok"}});
    writePlainBox(store.dir(), QStringLiteral("col_tasks"),
                  {{kA, envelope(kA)}, {kB, envelope(kB)}});
    store.open();
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("tok"));
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(2));
    QVERIFY(LocalStore::box(kTasks).isEncrypted());
    QVERIFY(QDir(store.dir()).entryList({QStringLiteral("korvalt_migrating_*")}).isEmpty());
    QFile raw(store.path(QStringLiteral("col_tasks.hive")));
    raw.open(QIODevice::ReadOnly);
    // Looks for the uuid as it stands inside an envelope, with its closing quote and the payload
    // field after it. That is record content, not just the entry's key.
    QVERIFY(!raw.readAll().contains(kA.toUtf8() + "\",\"payload"));
    // The second open must treat the box as encrypted already; converting it again would read
    // encrypted frames as plain ones.
    store.reopen();
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(2));
}

void TestLocalStore::interruptedConversionIsFinishedFromTheBackup() {
    // The crash came after the box was marked converted and before the
    // encrypted box held its entries: only the backup has them.
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kA, payload(kA));
    store.close();
    // The keychain still lists the box as converted. Removing its file gives the state after the
    // crash: marked as done, but without its entries.
    QFile::remove(store.path(QStringLiteral("col_tasks.hive")));
    // Sets the directory that the backup's path is built from.
    StoreBackupIo::init(store.dir());
    // The doubled braces make a JSON object, because the inner list is a pair starting with a
    // string. A backup maps each key to the text of its envelope.
    Json backup = {{kB.toStdString(), envelope(kB).toStdString()}};
    StoreBackupIo::write(QStringLiteral("col_tasks"), QByteArray::fromStdString(backup.dump()));
    store.open();
    // The entry has to come back as a readable record, and the backup may be deleted only once
    // that has happened.
    QVERIFY(LocalStore::record(kTasks, kB));
    QVERIFY(!LocalStore::record(kTasks, kA));  // gone with the deleted file
    QVERIFY(!QFile::exists(StoreBackupIo::pathFor(QStringLiteral("col_tasks"))));
}

void TestLocalStore::leftoverBackupNeverOverwrites() {
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kA, payload(kA, "current"));
    store.close();
    // The backup has the same key with a stale value. On restoring, an entry already in the box
    // wins, since the box may have been edited after the backup was made.
    Json backup = {{kA.toStdString(), "{\"uuid\":\"stale\",\"payload\":{}}"}};
    StoreBackupIo::write(QStringLiteral("col_tasks"), QByteArray::fromStdString(backup.dump()));
    store.open();
    QCOMPARE(LocalStore::record(kTasks, kA)->payload["title"].get<std::string>(),
             std::string("current"));
    QVERIFY(!QFile::exists(StoreBackupIo::pathFor(QStringLiteral("col_tasks"))));
}

void TestLocalStore::unreadableBackupIsKeptAside() {
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kA, payload(kA));
    store.close();
    // The first text doesn't parse. The second parses but is an array, so it has no keys to
    // restore. Both must leave the box as it was and the backup preserved under another name.
    for (const QByteArray& bad : {QByteArray("{not json"), QByteArray("[1,2]")}) {
        StoreBackupIo::write(QStringLiteral("col_tasks"), bad);
        store.open();
        QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(1));
        QVERIFY2(!QFile::exists(StoreBackupIo::pathFor(QStringLiteral("col_tasks"))),
                 bad.constData());
        const QStringList kept =
            QDir(store.dir())
                .entryList({QStringLiteral("korvalt_migrating_col_tasks.json.unreadable-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(store.path(kept[0])), bad);
        // Clears the way for the next round, which again expects exactly one kept file.
        QFile::remove(store.path(kept[0]));
        store.close();
    }
}

void TestLocalStore::backupWithUnusableEntriesIsMergedAndKeptAside() {
    StoreFixture store;
    store.open();
    store.close();
    // Two good entries beside two unusable ones: a value that is no string, and a key of 256
    // characters, too long for a box. The good ones must be restored regardless.
    Json backup = {{kA.toStdString(), envelope(kA).toStdString()},
                   {"odd", 5},
                   {std::string(256, 'k'), "too long a key"},
                   {kB.toStdString(), envelope(kB).toStdString()}};
    const QByteArray text = QByteArray::fromStdString(backup.dump());
    StoreBackupIo::write(QStringLiteral("col_tasks"), text);
    store.open();
    QVERIFY(LocalStore::record(kTasks, kA));
    QVERIFY(LocalStore::record(kTasks, kB));
    QVERIFY(!QFile::exists(StoreBackupIo::pathFor(QStringLiteral("col_tasks"))));
    const QStringList kept =
        QDir(store.dir())
            .entryList({QStringLiteral("korvalt_migrating_col_tasks.json.unreadable-*")});
    QCOMPARE(kept.size(), 1);
    // The whole backup is kept, byte for byte, not just the entries that failed. What could not be
    // restored is still found in its original form.
    QCOMPARE(readFile(store.path(kept[0])), text);
    QVERIFY(ownerOnly(store.path(kept[0])));
    QVERIFY(!LocalStore::takeKeptAsideNotice());  // not a matter of the key
}

void TestLocalStore::backupIsKeptWhenItsEntriesCannotBeWritten() {
    StoreFixture store;
    store.open();
    store.close();
    Json backup = Json::object();
    // Each envelope holds its 36-character uuid twice, so forty of them need at least 40 × 72 =
    // 2880 bytes, more than the limit below allows. The write therefore fails partway and not at
    // the first entry's start.
    for (int i = 0; i < 40; ++i) {
        const QString uuid = uuidOf(i);
        backup[uuid.toStdString()] = envelope(uuid).toStdString();
    }
    // Written before the limit is in force, so the backup itself is complete.
    StoreBackupIo::write(QStringLiteral("col_tasks"), QByteArray::fromStdString(backup.dump()));
    {
        // The limit lasts for this block only, so the open further down can write again.
        FileSizeLimit full(2048);  // the disk fills up while the entries are written
        QVERIFY_THROWS_EXCEPTION(BoxError, store.open());
    }
    // Had the backup been deleted before every entry was written, those past the limit would be
    // lost.
    QVERIFY(QFile::exists(StoreBackupIo::pathFor(QStringLiteral("col_tasks"))));
    store.close();
    store.open();  // space again: the next start restores everything
    // The failed attempt may have left some of the entries in the box. The second restore must
    // fill in the rest and still end with exactly forty.
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(40));
    QVERIFY(!QFile::exists(StoreBackupIo::pathFor(QStringLiteral("col_tasks"))));
}

void TestLocalStore::encryptedBoxesSurviveALostConversionList() {
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kA, payload(kA));
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
    store.close();
    // Only the list is lost; the key remains. The store has to recognise its boxes as encrypted
    // from the files, since treating them as plain would make every record unreadable. The list is
    // then written again.
    store.keychain->entries.remove(QStringLiteral("hive_encrypted_boxes"));
    store.open();
    QVERIFY(LocalStore::record(kTasks, kA));
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("t"));
    QVERIFY(store.keychain->entries.contains(QStringLiteral("hive_encrypted_boxes")));
}

// A keychain that can't be read is not the same as one without a key. Minting a key here would
// replace the real one and lock the user out of existing boxes, so the open has to fail before it
// writes to the keychain or creates the settings box.
void TestLocalStore::keychainFailureFailsWithoutMintingAKey() {
    StoreFixture store;
    store.keychain->failReads = true;
    QVERIFY_THROWS_EXCEPTION(SecureStorageError, store.open());
    QCOMPARE(store.keychain->writes, 0);
    QVERIFY(!store.keychain->entries.contains(QStringLiteral("hive_key")));
    QVERIFY(!QFile::exists(store.path(QStringLiteral("kl_settings.hive"))));
}

void TestLocalStore::badStoredKeyFails_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    // Valid base64 for 16 bytes, so decoding works and the length is what gets refused.
    QTest::newRow("key of 16 bytes")
        << "hive_key" << QString::fromLatin1(QByteArray(16, 'k').toBase64());
    QTest::newRow("key not base64") << "hive_key"
                                    << "***not base64***";
    QTest::newRow("list not an array") << "hive_encrypted_boxes"
                                       << "{\"a\":1}";
    QTest::newRow("list of numbers") << "hive_encrypted_boxes"
                                     << "[1,2]";
}

// Malformed entries stop the start and leave the boxes where they are. This differs from a
// well-formed key that doesn't fit, where the boxes are set aside and the store opens empty.
void TestLocalStore::badStoredKeyFails() {
    QFETCH(QString, entry);
    QFETCH(QString, value);
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kA, payload(kA));
    store.close();
    store.keychain->entries.insert(entry, value);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.open());
    QVERIFY(!LocalStore::isOpen());
    QVERIFY(QFileInfo(store.path(QStringLiteral("col_tasks.hive"))).size() > 0);
}

void TestLocalStore::keyThatDoesNotOpenTheBoxesKeepsThemAside_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("key replaced") << "replace";
    QTest::newRow("key deleted") << "delete";
    QTest::newRow("both entries deleted") << "delete both";
    QTest::newRow("one box under another key") << "one box";
}

// For each way the key and the boxes can stop matching, the affected files must be preserved whole
// under another name, empty boxes take their place, and the user is told once.
void TestLocalStore::keyThatDoesNotOpenTheBoxesKeepsThemAside() {
    QFETCH(QString, change);
    StoreFixture store;
    fill(store);
    const QByteArray oldKey = store.key();
    // Well formed at 32 bytes, so it passes the checks on the stored entry and fails only against
    // the boxes.
    const QByteArray otherKey(32, '\x5a');
    // These are the boxes fill() put entries in. The other collections are empty, with nothing in
    // them to set aside.
    QStringList changed = {QStringLiteral("kl_settings"), QStringLiteral("col_tasks"),
                           QStringLiteral("col_clients")};
    if (change == QStringLiteral("replace")) {
        store.keychain->entries.insert(QStringLiteral("hive_key"),
                                       QString::fromLatin1(otherKey.toBase64()));
    } else if (change == QStringLiteral("one box")) {
        // The tasks box of another installation, copied in.
        QFile::remove(store.path(QStringLiteral("col_tasks.hive")));
        BoxCipher foreign(otherKey);
        Box::Options o;
        o.cipher = &foreign;
        // The box is a temporary and closes at the end of this statement; otherwise its lock would
        // make the open below fail.
        Box::open(store.dir(), QStringLiteral("col_tasks"), o)->put(kA, envelope(kA));
        changed = {QStringLiteral("col_tasks")};
    } else {
        store.keychain->entries.remove(QStringLiteral("hive_key"));
        if (change == QStringLiteral("delete both"))
            store.keychain->entries.remove(QStringLiteral("hive_encrypted_boxes"));
    }
    // Taken after the change and before the open, so the kept files can be compared with exactly
    // what the store found.
    QMap<QString, QByteArray> before;
    for (const QString& name : changed) before[name] = readFile(store.path(name + ".hive"));

    // A new key may only exist once nothing is left under the old one.
    bool mintedWithBoxesInPlace = false;
    // The hook runs just before each keychain write. Other entries, such as the conversion list,
    // may be written while old boxes are in place, so it looks at the key alone. A crash between
    // minting and moving would otherwise leave boxes that the stored key can't open.
    store.keychain->beforeWrite = [&](const QString& key) {
        if (key != QStringLiteral("hive_key")) return;
        for (const QString& name : changed) {
            if (QFileInfo(store.path(name + ".hive")).size() > 0) mintedWithBoxesInPlace = true;
        }
    };
    store.open();
    QVERIFY(!mintedWithBoxesInPlace);

    for (const QString& name : changed) {
        const QStringList aside = asideOf(store.dir(), name);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(store.path(aside[0])), before[name]);
        QVERIFY(ownerOnly(store.path(aside[0])));
        QVERIFY(LocalStore::keptAside().contains(store.path(aside[0])));
    }
    // The key they were written under still opens them whole.
    const QStringList tasksAside = asideOf(store.dir(), QStringLiteral("col_tasks"));
    // With one foreign box the damage stays local: the settings and clients boxes are read as
    // before. In the other cases the settings box is set aside too, which takes the token with it.
    if (change == QStringLiteral("one box")) {
        QCOMPARE(keysUnder(store.path(tasksAside[0]), otherKey), QStringList{kA});
        QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("tok"));
        QCOMPARE(LocalStore::records(QStringLiteral("clients")).size(), std::size_t(5));
    } else {
        QCOMPARE(keysUnder(store.path(tasksAside[0]), oldKey).size(), kRecords);
        QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));  // signed out
        QVERIFY(store.key() != oldKey);
    }
    // A replaced key that is well formed is kept and used for the new boxes; no further key is
    // minted.
    if (change == QStringLiteral("replace")) QCOMPARE(store.key(), otherKey);
    QCOMPARE(LocalStore::records(kTasks, true).size(), std::size_t(0));
    // The next sync fetches the whole account again.
    QVERIFY(!LocalStore::getSetting(QStringLiteral("sync_cursor")));
    // Reading the notice also clears it, so the second call must return false.
    QVERIFY(LocalStore::takeKeptAsideNotice());
    QVERIFY(!LocalStore::takeKeptAsideNotice());

    // The empty boxes work, and the next start moves nothing more.
    LocalStore::put(kTasks, kC, payload(kC));
    // The new box was written under the current key, so this start finds nothing to move and
    // raises no notice.
    store.reopen();
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(1));
    QVERIFY(!LocalStore::takeKeptAsideNotice());
    QCOMPARE(asideOf(store.dir(), QStringLiteral("col_tasks")).size(), 1);
}

void TestLocalStore::undecodableFrameKeepsTheRestOfItsBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("plain");
    // Every kind of undecodable frame runs twice, in an encrypted box and in a plain one being
    // converted. The kind travels as an int and is cast back in the test.
    for (bool plain : {false, true}) {
        for (auto kind : BoxFrames::allKinds()) {
            QTest::addRow("%s%s", BoxFrames::nameOf(kind), plain ? ", during the conversion" : "")
                << int(kind) << plain;
        }
    }
}

// Puts a frame that can't be decoded between two halves of 150 records. Reading must step over it
// and go on, since stopping there would lose the second half.
void TestLocalStore::undecodableFrameKeepsTheRestOfItsBox() {
    QFETCH(int, kind);
    QFETCH(bool, plain);
    StoreFixture store;
    const QString path = store.path(QStringLiteral("col_tasks.hive"));
    std::unique_ptr<BoxCipher> cipher;
    if (plain) {
        // An older installation's plain box, damaged in its middle.
        std::vector<std::pair<QString, QByteArray>> first, second;
        for (int i = 0; i < kRecords; ++i)
            (i < kRecords / 2 ? first : second).emplace_back(uuidOf(i), envelope(uuidOf(i)));
        writePlainBox(store.dir(), QStringLiteral("col_tasks"), first);
        QFile f(path);
        f.open(QIODevice::Append);
        f.write(BoxFrames::undecodable(BoxFrames::Undecodable(kind), nullptr));
        f.close();
        // Opens the file with the bad frame already in it and appends behind it, which needs the
        // box to step over the frame instead of cutting the file off there.
        writePlainBox(store.dir(), QStringLiteral("col_tasks"), second);
    } else {
        store.open();
        for (int i = 0; i < kRecords / 2; ++i)
            LocalStore::put(kTasks, uuidOf(i), payload(uuidOf(i)));
        store.close();
        // The frame is built with the store's own key, so it fails for the reason its kind stands
        // for and not because the key is wrong.
        cipher = std::make_unique<BoxCipher>(store.key());
        QFile f(path);
        f.open(QIODevice::Append);
        f.write(BoxFrames::undecodable(BoxFrames::Undecodable(kind), cipher.get()));
        f.close();
        store.open();
        for (int i = kRecords / 2; i < kRecords; ++i)
            LocalStore::put(kTasks, uuidOf(i), payload(uuidOf(i)));
        store.close();
    }
    const QByteArray original = readFile(path);

    store.open();
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(kRecords));
    QVERIFY(!LocalStore::takeKeptAsideNotice());
    if (plain) {
        // The conversion rewrote the box: the plain file was kept first.
        const QStringList aside = asideOf(store.dir(), QStringLiteral("col_tasks"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(store.path(aside[0])), original);
        QVERIFY(LocalStore::box(kTasks).isEncrypted());
    } else {
        // Opening alone must not rewrite the file: the frame is skipped in memory and its bytes
        // stay until a compaction.
        QCOMPARE(readFile(path), original);
        QVERIFY(asideOf(store.dir(), QStringLiteral("col_tasks")).isEmpty());
        // The compaction drops the frame, keeping the file as it was.
        for (int i = 0; i < 61; ++i) LocalStore::put(kTasks, uuidOf(0), payload(uuidOf(0)));
        const QStringList aside = asideOf(store.dir(), QStringLiteral("col_tasks"));
        QCOMPARE(aside.size(), 1);
        // The file as it stood before the rewrite: the original and the puts since.
        QVERIFY(readFile(store.path(aside[0])).startsWith(original));
        QVERIFY(ownerOnly(store.path(aside[0])));
        // The original held 300 live frames and the undecodable one. The rewritten file has just
        // the live ones, so it is smaller in spite of the puts.
        QVERIFY(QFileInfo(path).size() < original.size());
    }
    store.reopen();
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(kRecords));
    // Both paths end with a file that contains no undecodable frame, so a later rewrite has
    // nothing more to set aside.
    QCOMPARE(LocalStore::box(kTasks).skippedFrames(), 0);
}

// Where each frame of a data file starts, then its end.
QList<qsizetype> frameStarts(const QByteArray& file) {
    QList<qsizetype> starts{0};
    while (starts.last() < file.size()) {
        // A frame starts with its full length, the four length bytes included, lowest byte first:
        // 2C 01 00 00 is 44 + 256 = 300, so the next frame starts 300 bytes on. Call this on an
        // undamaged file only, as a zero length would not move it forward. The top byte is widened
        // to unsigned because shifting it by 24 could overflow an int.
        const auto *p = reinterpret_cast<const unsigned char *>(file.constData() + starts.last());
        starts.append(starts.last() +
                      qsizetype(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24));
    }
    return starts;
}

// The rows give the damage, how many of the 300 records must survive, and whether a copy must be
// kept. A bad length costs one record and zeros cost none, yet both need a copy; a torn end costs
// one and needs none.
void TestLocalStore::damagedBoxIsKeptAsideAndTheSyncStartsOver_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("kept");
    QTest::newRow("first frame's length past the end") << "first" << kRecords - 1 << true;
    QTest::newRow("middle frame's length") << "middle" << kRecords - 1 << true;
    QTest::newRow("zero-filled tail") << "zeros" << kRecords << true;
    QTest::newRow("torn last frame") << "torn" << kRecords - 1 << false;
}

void TestLocalStore::damagedBoxIsKeptAsideAndTheSyncStartsOver() {
    QFETCH(QString, damage);
    QFETCH(int, records);
    QFETCH(bool, kept);
    StoreFixture store;
    fill(store);
    const QString path = store.path(QStringLiteral("col_tasks.hive"));
    QByteArray file = readFile(path);
    const QList<qsizetype> starts = frameStarts(file);
    // 300 starts and the end of the file. This makes sure there is one frame per record, so that
    // damaging one frame costs one record.
    QCOMPARE(starts.size(), kRecords + 1);
    if (damage == QStringLiteral("first")) {
        // Byte 3 is the top byte of the first length. Flipping 0x40 adds 0x40000000, about a
        // billion bytes, so the frame claims to reach far past the end. The reader has to find the
        // second frame without trusting that length.
        file[3] = char(file[3] ^ 0x40);
    } else if (damage == QStringLiteral("middle")) {
        // Changes the low length byte of frame 150 by four, up or down. The length stays plausible
        // but points just beside the next frame, so the fault shows only when the frame is
        // checked.
        file[starts[kRecords / 2]] = char(file[starts[kRecords / 2]] ^ 0x04);
    } else if (damage == QStringLiteral("zeros")) {
        // Reads as a frame of length zero after the last good one. No record is lost, but the file
        // doesn't end as a write would have left it, so a copy is kept.
        file.append(QByteArray(512, '\0'));
    } else {
        // Cuts into the last frame, as an interrupted append does. The 299 frames before it are
        // whole.
        file.chop(7);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();

    store.open();
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(records));
    QCOMPARE(LocalStore::records(QStringLiteral("clients")).size(), std::size_t(5));
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("tok"));
    const QStringList copies =
        QDir(store.dir()).entryList({QStringLiteral("col_tasks.hive.damaged-*")}, QDir::Files);
    QCOMPARE(copies.size(), kept ? 1 : 0);
    // copies[0] is evaluated only when a copy is expected; in the torn case the list is empty.
    QCOMPARE(LocalStore::keptAside(), kept ? QStringList{store.path(copies[0])} : QStringList());
    if (kept) {
        // The copy has to hold the file as it was found, damage included, and not the repaired
        // one.
        QVERIFY(readFile(store.path(copies[0])) == file);
        QVERIFY(ownerOnly(store.path(copies[0])));
        // What the server holds comes back whole; what it never got is in the copy.
        QVERIFY(!LocalStore::getSetting(QStringLiteral("sync_cursor")));
        QVERIFY(LocalStore::takeKeptAsideNotice());
    } else {
        // A write cut off by a crash: nothing else is lost, nothing to tell.
        QCOMPARE(LocalStore::getSetting(QStringLiteral("sync_cursor")), QStringLiteral("1234"));
    }
    QVERIFY(!LocalStore::takeKeptAsideNotice());
    QVERIFY(asideOf(store.dir(), QStringLiteral("col_tasks")).isEmpty());

    // Told once: the next start reads the box clean.
    LocalStore::setSetting(QStringLiteral("sync_cursor"), QStringLiteral("5678"));
    store.reopen();
    QCOMPARE(LocalStore::records(kTasks).size(), std::size_t(records));
    QVERIFY(!LocalStore::takeKeptAsideNotice());
    QCOMPARE(LocalStore::getSetting(QStringLiteral("sync_cursor")), QStringLiteral("5678"));
    QCOMPARE(QDir(store.dir()).entryList({QStringLiteral("col_tasks.hive.damaged-*")}).size(),
             copies.size());
}

// The lock on a box keeps a second store out even within one process, so the test can play the
// other instance by holding one box open itself.
void TestLocalStore::secondInstanceFailsAndTouchesNothing() {
    StoreFixture store;
    store.open();
    LocalStore::put(kTasks, kA, payload(kA));
    store.close();
    // Every file in the directory is recorded, so a new backup, conversion or rewrite of an
    // existing file by the failed open would show up as a difference in content.
    QMap<QString, QByteArray> before;
    for (const QString& f : QDir(store.dir()).entryList(QDir::Files)) {
        QFile file(store.path(f));
        file.open(QIODevice::ReadOnly);
        before.insert(f, file.readAll());
    }
    // Another running Korvalt holds the tasks box.
    BoxCipher cipher(store.key());
    Box::Options o;
    o.cipher = &cipher;
    // Has to stay alive through the whole attempt, since the box holds its lock for as long as it
    // is open.
    auto other = Box::open(store.dir(), QStringLiteral("col_tasks"), o);
    try {
        store.open();
        QFAIL("init must fail while another instance holds a box");
    } catch (const BoxError& e) {
        // The kind matters: a locked box must be reported as such and not be taken for a damaged
        // one and set aside.
        QCOMPARE(e.kind(), BoxError::Kind::Locked);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Lock files belong to the locking itself and may change when a box is opened; only the
        // data has to stay the same.
        if (it.key().endsWith(QStringLiteral(".lock"))) continue;
        QFile file(store.path(it.key()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == it.value(), qPrintable(it.key()));
    }
    // The holder still reads its record, so the failed attempt did not disturb the open box.
    QCOMPARE(other->keys(), QStringList{kA});
}

// A failed open must leave no half-open state behind, because LocalStore is static and a second
// attempt in the same process meets whatever the first one left. Here the keychain recovers, and
// the store must open and take writes as usual.
void TestLocalStore::retryAfterAFailureContinues() {
    StoreFixture store;
    store.keychain->failReads = true;
    QVERIFY_THROWS_EXCEPTION(SecureStorageError, store.open());
    store.keychain->failReads = false;
    store.open();  // the same run, trying again
    QVERIFY(LocalStore::isOpen());
    LocalStore::put(kTasks, kA, payload(kA));
    QVERIFY(LocalStore::record(kTasks, kA));
}

KORVALT_TEST_GUILESS_MAIN(TestLocalStore)

}  // namespace tst_local_store
#include "tst_local_store.moc"
