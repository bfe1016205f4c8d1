/*
 * Checks the record lists that repositories keep over the local store, mostly with notes. Records
 * reach a list by loading from the store in key order, by a save that replaces a row in place or
 * appends one, or by a sync pass handed over as stored records. The tests compare the list, the
 * store, the model signals and the sync state after each route, and use reload as the reference
 * for what the store holds. Tests that go through a repository build a ClientEnv first, and spies
 * are attached once the starting list is set up, so they count only the changes under test.
 */
#include "core/db/box.h"
#include "core/db/local_store.h"
#include "core/db/store_write_failure.h"
#include "core/repos/repos.h"
#include "core/sync/sync_engine.h"

#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace tst_repos {

namespace {

// The default title "n" is relied on: findByUuidIndexesLongListsOncePerList looks for it to tell
// the old list from the edited one.
NoteItem note(const QString& uuid, const QString& title = "n") {
    NoteItem n;
    n.uuid = uuid;
    n.title = title;
    return n;
}

// Keeps list order, so comparing the result checks the place of each row as well as which records
// are there.
QStringList uuidsOf(const std::vector<NoteItem>& items) {
    QStringList out;
    for (const auto& n : items) out << n.uuid;
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data supplies
// the rows for the slot of the same name without the suffix. A new test therefore needs its
// declaration here, or it is not run.
class TestRepos : public QObject {
    Q_OBJECT

  private slots:
    void emptyCollectionGivesEmptyList();
    void saveAppendsANewRecordAndMarksItDirty();
    void saveOfAKnownRecordKeepsItsPlace();
    void savesWhileListsAreHeldLeaveHeldListsAsTheyWere();
    void reloadRestoresKeyOrder();
    void modelSignalsArePrecise();
    void syncPassChangesOnlyItsRows();
    void syncPassOnAListWithSavesAppended();
    void syncPassInsertsNeighbouringRowsAtOnce();
    void removeTakesEveryMatchAndTombstones();
    void removeOfAnUnstoredUuidOnlyNotifiesSync();
    void failedSaveChangesNothing();
    void saveAllListsWhatSavesOneByOneWould_data();
    void saveAllListsWhatSavesOneByOneWould();
    void saveAllThatFailsListsWhatItStored();
    void failedRemoveKeepsTheRecordListedAndStored();
    void unreadableRecordIsSkippedOnLoad();
    void loadReadsWhatOnlyTheParserReads();
    void loadSharesTheUuidsItReadsAgain();
    void findByUuidScansShortLists();
    void findByUuidIndexesLongListsOncePerList();
    void findByUuidIndexGivesTheFirstOfDuplicates();
    void findByUuidWithoutUuidGivesNone();
    void newUuidIsLowerCaseVersion4();
    void reloadReposSkipsUnknownNames();
    void modelRowsGiveTheRecordMap();
};

void TestRepos::emptyCollectionGivesEmptyList() {
    ClientEnv env;
    QCOMPARE(notesRepoProvider().count(), 0);
    QCOMPARE(notesRepoProvider().collection(), QString("notes"));
}

// The record is stored dirty, and that is what the sync engine counts as pending: one save, one
// pending record.
void TestRepos::saveAppendsANewRecordAndMarksItDirty() {
    ClientEnv env;
    auto& repo = notesRepoProvider();
    repo.save(note(uuidOf(1)));
    QCOMPARE(repo.count(), 1);
    const auto stored = LocalStore::record("notes", uuidOf(1));
    QVERIFY(stored && stored->dirty);
    QCOMPARE(syncEngineProvider().info().pendingCount, 1);
}

void TestRepos::saveOfAKnownRecordKeepsItsPlace() {
    ClientEnv env;
    // Stored before the repository is asked for its list, so records 1 and 2 are already rows when
    // the saves come. Saving 0 then appends it although its key sorts first, giving 1, 2, 0, and
    // saving 1 again rewrites row 0 without moving it.
    LocalStore::put("notes", uuidOf(1), note(uuidOf(1)).toMap());
    LocalStore::put("notes", uuidOf(2), note(uuidOf(2)).toMap());
    auto& repo = notesRepoProvider();
    repo.save(note(uuidOf(0)));
    repo.save(note(uuidOf(1), "edited"));
    QCOMPARE(uuidsOf(repo.items()), (QStringList{uuidOf(1), uuidOf(2), uuidOf(0)}));
    QCOMPARE(repo.items()[0].title, QString("edited"));
}

// What a list holds, record by record: uuid and title.
QStringList linesOf(const std::vector<NoteItem>& items) {
    QStringList out;
    // A colon occurs neither in a uuid nor in the titles used here, so section() can split a line
    // back into its two parts.
    for (const auto& n : items) out << n.uuid + u':' + n.title;
    return out;
}

// Screens hold the list they show and take the new one after each change;
// the repository must never change a list it handed out, and its new list
// must be the old one with exactly the saved record replaced where it
// stood, however the saves, adds and removes and the holds interleave.
void TestRepos::savesWhileListsAreHeldLeaveHeldListsAsTheyWere() {
    ClientEnv env;
    for (int i = 0; i < 40; ++i) LocalStore::put("notes", uuidOf(i), note(uuidOf(i)).toMap());
    auto& repo = notesRepoProvider();
    repo.reload();
    QStringList expected = linesOf(repo.items());
    // Each entry pairs a shared list with a text copy of its rows taken at the same moment. The
    // text is independent of the list, so a later change made inside the shared list would show up
    // as a difference.
    std::vector<std::pair<EntityRepo<NoteItem>::List, QStringList>> held;
    // A fixed seed gives the same sequence of steps on each run, so a failure can be repeated.
    QRandomGenerator random(5);
    // New records are numbered from 1000, clear of the 40 stored at the start, so adding one
    // cannot hit a known uuid and turn into an edit.
    int next = 1000;
    for (int step = 0; step < 600; ++step) {
        // Safe to draw from, because the expected list starts at 40 rows and deletions stop at 10,
        // so the bound is not zero.
        const int row = int(random.bounded(quint32(expected.size())));
        const QString uuid = expected[row].section(u':', 0, 0);
        switch (random.bounded(10)) {
            case 0:  // a screen takes the list
                held.emplace_back(repo.list(), linesOf(repo.items()));
                break;
            case 1:  // a screen lets its list go
                if (!held.empty()) held.erase(held.begin() + random.bounded(int(held.size())));
                break;
            case 2: {  // a new record
                const QString added = uuidOf(next++);
                repo.save(note(added, "new"));
                expected << added + QStringLiteral(":new");
                break;
            }
            case 3:  // a record deleted
                // The floor of 10 rows keeps enough records to edit however the draws fall. At the
                // floor the step does nothing, and the checks below still run.
                if (expected.size() > 10) {
                    repo.remove(uuid);
                    expected.removeAt(row);
                }
                break;
            // Draws 4 to 9 end here, so about six steps in ten are edits.
            default: {  // a record edited, and the screens rebuild with the new list
                const QString title = QStringLiteral("edit %1").arg(step);
                repo.save(note(uuid, title));
                expected[row] = uuid + u':' + title;
                // On half of the edits the old lists are dropped and only the newest is held. This
                // makes the next save meet both situations: a current list that someone else still
                // holds, and one that only the repository holds.
                if (random.bounded(2)) {
                    held.clear();
                    held.emplace_back(repo.list(), linesOf(repo.items()));
                }
            }
        }
        QCOMPARE(linesOf(repo.items()), expected);
        // Checked after each step, not just at the end, so a failure stops at the very step that
        // altered a held list.
        for (const auto& [list, lines] : held) QCOMPARE(linesOf(*list), lines);
        // Looks up the record this step picked, which also tests the lookup right after a change.
        // After an edit both sides give the new title; after a delete byUuid finds nothing and the
        // filter matches no line, so both sides come out empty.
        QCOMPARE(repo.byUuid(uuid).value_or(NoteItem{}).title,
                 expected.filter(uuid + u':').value(0).section(u':', 1));
    }
}

// Appended rows keep the order of saving only until the list is read again: 3, 1 becomes 1, 3.
void TestRepos::reloadRestoresKeyOrder() {
    ClientEnv env;
    auto& repo = notesRepoProvider();
    repo.save(note(uuidOf(3)));
    repo.save(note(uuidOf(1)));
    QCOMPARE(uuidsOf(repo.items()), (QStringList{uuidOf(3), uuidOf(1)}));
    repo.reload();
    QCOMPARE(uuidsOf(repo.items()), (QStringList{uuidOf(1), uuidOf(3)}));
}

void TestRepos::modelSignalsArePrecise() {
    ClientEnv env;
    auto& repo = notesRepoProvider();
    // Listens to the model's signals and checks that rows and indexes agree with them, failing the
    // test on a mismatch. It covers errors the counts below would not show, such as a row count
    // that changes before the insert is announced.
    QAbstractItemModelTester tester(&repo, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&repo, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&repo, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&repo, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&repo, &QAbstractItemModel::modelReset);
    QSignalSpy items(&repo, &RecordRepoModel::itemsChanged);

    repo.save(note(uuidOf(1)));
    repo.save(note(uuidOf(2)));
    repo.save(note(uuidOf(2), "again"));
    repo.remove(uuidOf(1));
    QCOMPARE(inserted.count(), 2);
    // In rowsInserted and rowsRemoved, argument 0 is the parent, 1 the first row and 2 the last.
    // The second save appends after row 0, so its first row is 1.
    QCOMPARE(inserted[1][1].toInt(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), 1);
    QCOMPARE(removed.count(), 1);
    // Record 1 still stood at row 0 when it was removed; the edit before it was at row 1 for the
    // same reason.
    QCOMPARE(removed[0][1].toInt(), 0);
    QCOMPARE(reset.count(), 0);
    // Two inserts, one edit and one removal give one itemsChanged each. This is checked before
    // reload, which is the only step here that may reset the model.
    QCOMPARE(items.count(), 4);
    repo.reload();
    QCOMPARE(reset.count(), 1);
}

// A pass that stores 3 of 10,000 records signals those 3 rows, resets
// nothing and leaves the list as a reload would.
void TestRepos::syncPassChangesOnlyItsRows() {
    ClientEnv env;
    env.givenSignedIn();
    // Only even numbers are stored, so record n stands at row n / 2 and the odd numbers are free
    // for a new record that has to go between two old ones.
    for (int i = 0; i < 20'000; i += 2)
        LocalStore::put("notes", uuidOf(i), note(uuidOf(i)).toMap());
    auto& repo = notesRepoProvider();
    // Brings the list in before the pass. If the first read came after it, the new rows would
    // arrive by loading and there would be no row signals to check.
    QCOMPARE(repo.count(), 10'000);
    QAbstractItemModelTester tester(&repo, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&repo, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&repo, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&repo, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&repo, &QAbstractItemModel::modelReset);
    QSignalSpy items(&repo, &RecordRepoModel::itemsChanged);

    const auto pulled = [](int n, const char *title, bool deleted = false) {
        return Json{{"uuid", uuidOf(n).toStdString()},
                    {"payload", note(uuidOf(n), title).toMap()},
                    {"updated_ms", 9'000'000'000'000},
                    {"deleted", deleted}};
    };
    // One record of each kind: 8001 is new, 600 is edited, 14000 is deleted, and 30001 is a
    // deletion of something the store does not have. The last must leave no trace in the signals,
    // which is why four pulled records lead to three row changes.
    Json reply{{"pull",
                {{"notes", Json::array({pulled(8001, "new"), pulled(600, "edited"),
                                        pulled(14000, "gone", true),
                                        pulled(30001, "never stored", true)})}}},
               {"next_cursor_ms", 10},
               {"has_more", false}};
    // The reply has to be queued before sync() starts, since the fake transport answers the
    // request from it.
    env.fake().enqueueJson(200, reply);
    QVERIFY(waitForTask(syncEngineProvider().sync()));

    QCOMPARE(inserted.count(), 1);
    // Record 8000 is at row 4000, so 8001 goes in right after it at row 4001.
    QCOMPARE(inserted[0][1].toInt(), 4001);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), 300);
    QCOMPARE(removed.count(), 1);
    // Record 14000 began at row 7000. The insert at 4001 pushed it down by one before the removal
    // was announced, so the signal carries 7001.
    QCOMPARE(removed[0][1].toInt(), 7001);
    QCOMPARE(reset.count(), 0);
    // The whole pass is announced once, unlike single saves, which announce themselves one by one.
    QCOMPARE(items.count(), 1);
    QCOMPARE(repo.items()[4001].title, QString("new"));
    QCOMPARE(repo.byUuid(uuidOf(600))->title, QString("edited"));

    const QStringList afterPass = uuidsOf(repo.items());
    const QString edited = repo.items()[300].title;
    // Reading the store again must give the same rows, which shows that the changes made row by
    // row agree with what the pass stored.
    repo.reload();
    QCOMPARE(uuidsOf(repo.items()), afterPass);
    QCOMPARE(repo.items()[300].title, edited);
}

// Saved records sit at the end until the next reload; a pass replaces and
// removes rows where they are and appends new ones after them.
void TestRepos::syncPassOnAListWithSavesAppended() {
    ClientEnv env;
    for (int i = 2; i <= 6; i += 2) LocalStore::put("notes", uuidOf(i), note(uuidOf(i)).toMap());
    auto& repo = notesRepoProvider();
    QAbstractItemModelTester tester(&repo, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Breaks the key order on purpose: 1 lands after 6, so the list is no longer sorted when the
    // pass arrives.
    repo.save(note(uuidOf(1), "saved"));
    QCOMPARE(uuidsOf(repo.items()), (QStringList{uuidOf(2), uuidOf(4), uuidOf(6), uuidOf(1)}));

    QSignalSpy reset(&repo, &QAbstractItemModel::modelReset);
    const auto stored = [](int n, const char *title, bool deleted = false) {
        return StoredRecord{uuidOf(n), note(uuidOf(n), title).toMap(), 50, deleted, false, false};
    };
    // The list goes from 2, 4, 6, 1 to 2, 6, 1, 3. Row 4 leaves, 1 is replaced where it stands,
    // and 3 goes to the end and not between 2 and 4, because this list is out of key order. The
    // deletion of 9 matches no row, and "gadgets" names no repository, so both are passed over.
    applyToRepos({{"notes",
                   {stored(3, "pulled"), stored(1, "saved, replaced"), stored(4, "gone", true),
                    stored(9, "unknown", true)}},
                  {"gadgets", {stored(5, "ignored")}}});
    QCOMPARE(reset.count(), 0);
    QCOMPARE(uuidsOf(repo.items()), (QStringList{uuidOf(2), uuidOf(6), uuidOf(1), uuidOf(3)}));
    QCOMPARE(repo.items()[2].title, QString("saved, replaced"));
}

// New rows with no old row between them go in with one signal; rows between
// them keep their places, and the list ends as a reload leaves it.
void TestRepos::syncPassInsertsNeighbouringRowsAtOnce() {
    ClientEnv env;
    for (int i : {20, 60, 90}) LocalStore::put("notes", uuidOf(i), note(uuidOf(i)).toMap());
    auto& repo = notesRepoProvider();
    QAbstractItemModelTester tester(&repo, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&repo, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&repo, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&repo, &QAbstractItemModel::dataChanged);

    const auto stored = [](int n, const char *title, bool deleted = false) {
        return StoredRecord{
            uuidOf(n), note(uuidOf(n), title).toMap(), 9'000'000'000'000, deleted, false, false};
    };
    std::vector<StoredRecord> pass;
    // The pass is not in key order: 35, 60 and 90 follow 96. The row numbers checked below are
    // those of a walk in key order, so they do not depend on the order in which records are handed
    // over.
    for (int i : {10, 30, 40, 50, 70, 80, 95, 96}) pass.push_back(stored(i, "pulled"));
    // Falls between 30 and 40 by key, yet must not split their insert: 30, 40 and 50 still go in
    // as the single range 2 to 4.
    pass.push_back(stored(35, "never stored", true));
    pass.push_back(stored(60, "gone", true));
    pass.push_back(stored(90, "edited"));
    repo.applyStored(pass);

    QList<QPair<int, int>> ranges;
    for (const auto& args : inserted) ranges << qMakePair(args[1].toInt(), args[2].toInt());
    // 10 | 20 | 30 40 50 | 60 gone | 70 80 | 90 edited | 95 96
    QCOMPARE(ranges, (QList<QPair<int, int>>{{0, 0}, {2, 4}, {5, 6}, {8, 9}}));
    QCOMPARE(removed.count(), 1);
    // With 10, 20, 30, 40 and 50 ahead of it, record 60 is at row 5 when it goes. That frees row 5
    // for 70 and 80, which take 5 and 6 and leave 90 at row 7.
    QCOMPARE(removed[0][1].toInt(), 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), 7);

    const QStringList afterPass = uuidsOf(repo.items());
    // Three old rows, eight new ones and one removed make ten.
    QCOMPARE(afterPass.size(), 10);
    QCOMPARE(repo.byUuid(uuidOf(90))->title, QString("edited"));
    // The pass was handed straight to the repository, so the store is now given the same records.
    // Without this, reload would bring back just 20, 60 and 90 as they were first put. Record 35
    // is left out because it was never stored.
    for (const auto& r : pass) {
        if (r.uuid != uuidOf(35))
            LocalStore::applyRemote("notes", r.uuid, r.payload, r.updatedMs, r.deleted);
    }
    repo.reload();
    QCOMPARE(uuidsOf(repo.items()), afterPass);
}

// Removing must reach the store even when the list has no such row. The record stays in the store,
// marked as deleted, which is why it can still be read back below.
void TestRepos::removeTakesEveryMatchAndTombstones() {
    ClientEnv env;
    LocalStore::put("notes", uuidOf(1), note(uuidOf(1)).toMap());
    auto& repo = notesRepoProvider();
    LocalStore::put("notes", uuidOf(2), note(uuidOf(2)).toMap());  // stored, not in the list
    repo.remove(uuidOf(1));
    repo.remove(uuidOf(2));
    QCOMPARE(repo.count(), 0);
    QVERIFY(LocalStore::record("notes", uuidOf(1))->deleted);
    QVERIFY(LocalStore::record("notes", uuidOf(2))->deleted);
}

// With nothing to mark as deleted, no tombstone is made up and no list change is announced, but
// sync is still told, which shows as a running debounce timer.
void TestRepos::removeOfAnUnstoredUuidOnlyNotifiesSync() {
    ClientEnv env;
    env.givenSignedIn();
    auto& repo = notesRepoProvider();
    QSignalSpy items(&repo, &RecordRepoModel::itemsChanged);
    repo.remove(uuidOf(9));
    QVERIFY(!LocalStore::record("notes", uuidOf(9)));
    QCOMPARE(items.count(), 0);
    QVERIFY(syncEngineProvider().debounceTimer().isActive());
}

void TestRepos::failedSaveChangesNothing() {
    ClientEnv env;
    // In this same signed-in state removeOfAnUnstoredUuidOnlyNotifiesSync sees the timer start, so
    // a timer that is idle here means that sync was not told.
    env.givenSignedIn();
    auto& repo = notesRepoProvider();
    // A key the box cannot hold makes the write throw.
    QVERIFY_THROWS_EXCEPTION(std::exception, repo.save(note(QString(300, 'a'))));
    QCOMPARE(repo.count(), 0);
    QVERIFY(!syncEngineProvider().debounceTimer().isActive());
}

void TestRepos::saveAllListsWhatSavesOneByOneWould_data() {
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("saved");
    QTest::addColumn<bool>("appendFirst");
    QTest::newRow("all new, out of key order") << QList<int>{} << QList<int>{5, 2, 9} << false;
    QTest::newRow("new after the stored ones") << QList<int>{1, 3} << QList<int>{4, 7} << false;
    QTest::newRow("listed ones replaced where they stand")
        << QList<int>{1, 3, 5} << QList<int>{5, 1} << false;
    // Traced: the list starts as 2, 4. Then 6 is appended as v0, 4 becomes v1, 6 becomes v2 in
    // place, 1 is appended as v3 and 2 becomes v4. The result is 2=v4, 4=v1, 6=v2, 1=v3: a uuid
    // given twice takes one row, at its first place and with its last value.
    QTest::newRow("mixed, a uuid given twice")
        << QList<int>{2, 4} << QList<int>{6, 4, 6, 1, 2} << false;
    // The list starts as 2, 4, 99. Records 0 and 3 go after 99 and 4 is replaced at row 1, giving
    // 2, 4, 99, 0, 3.
    QTest::newRow("onto a list with a save appended")
        << QList<int>{2, 4} << QList<int>{0, 3, 4} << true;
    QTest::newRow("nothing") << QList<int>{1} << QList<int>{} << false;
}

// The same list, rows in the same order with the same values, as one save
// after another leaves it, and the change announced once.
void TestRepos::saveAllListsWhatSavesOneByOneWould() {
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, saved);
    QFETCH(bool, appendFirst);
    std::vector<NoteItem> batch;
    for (int i = 0; i < saved.size(); ++i)
        batch.push_back(note(uuidOf(saved[i]), QStringLiteral("v%1").arg(i)));
    // Sets up the same starting point for both runs. The reload has to come before the extra save
    // of 99, or that record would be sorted into key order and no longer stand as an appended row.
    const auto given = [&] {
        for (int n : stored) LocalStore::put("notes", uuidOf(n), note(uuidOf(n)).toMap());
        notesRepoProvider().reload();
        if (appendFirst) notesRepoProvider().save(note(uuidOf(99)));
    };
    const auto listed = [] {
        QStringList out;
        for (const NoteItem& n : notesRepoProvider().items()) out << n.uuid + u'=' + n.title;
        return out;
    };
    QStringList oneByOne;
    QStringList oneByOneAfterReload;
    {
        ClientEnv env;
        given();
        for (const NoteItem& n : batch) notesRepoProvider().save(n);
        oneByOne = listed();
        notesRepoProvider().reload();
        oneByOneAfterReload = listed();
    }
    ClientEnv env;
    given();
    auto& repo = notesRepoProvider();
    QAbstractItemModelTester tester(&repo, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&repo, &QAbstractItemModel::rowsInserted);
    QSignalSpy items(&repo, &RecordRepoModel::itemsChanged);
    repo.saveAll(batch);
    QCOMPARE(listed(), oneByOne);
    // The new records of a batch go in as one range at the end, so there is one insert at most,
    // and none if the batch only replaces rows or is empty.
    QVERIFY(inserted.count() <= 1);
    // An empty batch announces nothing.
    QCOMPARE(items.count(), batch.empty() ? 0 : 1);
    // The store holds the same records, and the order it knows the same.
    repo.reload();
    QCOMPARE(listed(), oneByOneAfterReload);
}

// A batch is not undone when a write fails part way. What was stored before the failure is listed
// too, so list and store still agree, and the records after the failing one are not tried.
void TestRepos::saveAllThatFailsListsWhatItStored() {
    ClientEnv env;
    env.givenSignedIn();
    auto& repo = notesRepoProvider();
    // A key the box cannot hold makes the second write throw.
    const std::vector<NoteItem> batch{note(uuidOf(1)), note(QString(300, 'a')), note(uuidOf(2))};
    QVERIFY_THROWS_EXCEPTION(std::exception, repo.saveAll(batch));
    QCOMPARE(uuidsOf(repo.items()), QStringList{uuidOf(1)});
    QVERIFY(LocalStore::record("notes", uuidOf(1)));
    QVERIFY(!LocalStore::record("notes", uuidOf(2)));
}

void TestRepos::failedRemoveKeepsTheRecordListedAndStored() {
    ClientEnv env;
    env.givenSignedIn();
    LocalStore::put("notes", uuidOf(1), note(uuidOf(1)).toMap());
    auto& repo = notesRepoProvider();
    QAbstractItemModelTester tester(&repo);
    QSignalSpy items(&repo, &RecordRepoModel::itemsChanged);
    QSignalSpy removed(&repo, &QAbstractItemModel::rowsRemoved);
    // Makes the store write inside remove throw. It is switched off again right after, so the
    // second remove can succeed.
    failStoreWriteForTesting(1);
    QVERIFY_THROWS_EXCEPTION(std::exception, repo.remove(uuidOf(1)));
    failStoreWriteForTesting(0);
    // The failed removal must leave no mark anywhere: the row stays, no signal goes out, the
    // stored record is not flagged as deleted and sync is not told. This needs the store write to
    // come before the list changes.
    QCOMPARE(uuidsOf(repo.items()), QStringList{uuidOf(1)});
    QCOMPARE(removed.count(), 0);
    QCOMPARE(items.count(), 0);
    QVERIFY(!LocalStore::record("notes", uuidOf(1))->deleted);
    QVERIFY(!syncEngineProvider().debounceTimer().isActive());
    // The next try goes through.
    repo.remove(uuidOf(1));
    QCOMPARE(repo.count(), 0);
    QVERIFY(LocalStore::record("notes", uuidOf(1))->deleted);
}

void TestRepos::unreadableRecordIsSkippedOnLoad() {
    ClientEnv env;
    LocalStore::put("notes", uuidOf(1), note(uuidOf(1)).toMap());
    // A number stands where the title should be text, so the entry is valid JSON but cannot be
    // turned into a note. It sits between two good records to show that loading goes on past it.
    LocalStore::put("notes", uuidOf(2), Json{{"uuid", uuidOf(2).toStdString()}, {"title", 5}});
    LocalStore::put("notes", uuidOf(3), note(uuidOf(3)).toMap());
    // Must be set before the list is first read, since the message appears during loading. Qt Test
    // also fails the test if an expected message does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("skipping an unreadable notes record"));
    QCOMPARE(uuidsOf(notesRepoProvider().items()), (QStringList{uuidOf(1), uuidOf(3)}));
}

void TestRepos::loadReadsWhatOnlyTheParserReads() {
    ClientEnv env;
    // Builds the stored bytes by hand, because LocalStore::put takes a Json value and could not
    // hold an escaped member name or text that is not JSON. The extra members follow the uuid
    // inside the payload, so each string passed in begins with a comma.
    const auto envelope = [](int n, const QByteArray& members, bool deleted = false) {
        return R"({"uuid":")" + uuidOf(n).toUtf8() + R"(","payload":{"uuid":")" +
               uuidOf(n).toUtf8() + "\"" + members + R"(},"updated_ms":1,"deleted":)" +
               (deleted ? "true" : "false") + R"(,"dirty":false,"blocked":false})";
    };
    Box& box = LocalStore::box("tasks");
    box.put(uuidOf(1), envelope(1, R"(,"title":"plain")"));
    // An escaped member name and a size with a fraction: the parser's to read.
    box.put(uuidOf(2), envelope(2, R"(,"\u0074itle":"escaped","attachments":[{"size":12.5}])"));
    box.put(uuidOf(3), "not an envelope");
    box.put(uuidOf(4), envelope(4, R"(,"title":"deleted")", true));
    box.put(uuidOf(5), envelope(5, R"(,"title":7)"));
    box.put(uuidOf(6), envelope(6, R"(,"title":"last")"));
    // Two different messages for two kinds of failure: record 3 is not readable as an envelope at
    // all, while record 5 has a good envelope around a payload whose title is a number. Record 4
    // is deleted and is left out without a message, so 1, 2 and 6 remain.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("skipping an unreadable record in"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("skipping an unreadable tasks record"));
    const auto& items = tasksRepoProvider().items();
    QCOMPARE(items.size(), std::size_t(3));
    QCOMPARE(items[0].title, QString("plain"));
    QCOMPARE(items[1].title, QString("escaped"));
    // The stored 12.5 is read as the whole number 12; a fraction must not cost the record.
    QCOMPARE(items[1].attachments.value(0).size, 12);
    QCOMPARE(items[2].title, QString("last"));
}

void TestRepos::loadSharesTheUuidsItReadsAgain() {
    ClientEnv env;
    const auto entry = [](const QString& uuid, const QString& project,
                          std::optional<QString> task = std::nullopt) {
        TimeEntry e;
        e.uuid = uuid;
        e.projectUuid = project;
        e.taskUuid = std::move(task);
        e.startedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        e.durationSeconds = 600;
        return e;
    };
    // Entries 1 and 3 share project p and task t, entry 4 shares only p, and entry 2 has its own
    // project q and no task. This gives cases where text must be shared and one where it must
    // differ.
    const QString p = uuidOf(100), q = uuidOf(101), t = uuidOf(102);
    LocalStore::put("time_entries", uuidOf(1), entry(uuidOf(1), p, t).toMap());
    LocalStore::put("time_entries", uuidOf(2), entry(uuidOf(2), q).toMap());
    LocalStore::put("time_entries", uuidOf(3), entry(uuidOf(3), p, t).toMap());
    // Stored under another key than the uuid it names: it keeps its own.
    LocalStore::put("time_entries", uuidOf(4), entry(QStringLiteral("other"), p).toMap());

    const auto& items = timeEntriesRepoProvider().items();
    QCOMPARE(items.size(), std::size_t(4));
    QCOMPARE(items[0], entry(uuidOf(1), p, t));
    QCOMPARE(items[1], entry(uuidOf(2), q));
    QCOMPARE(items[2], entry(uuidOf(3), p, t));
    QCOMPARE(items[3], entry(QStringLiteral("other"), p));
    // One copy of each uuid named again, and each record's uuid is its store key.
    QCOMPARE(items[0].projectUuid.constData(), items[2].projectUuid.constData());
    QCOMPARE(items[0].projectUuid.constData(), items[3].projectUuid.constData());
    QCOMPARE(items[0].taskUuid->constData(), items[2].taskUuid->constData());
    QVERIFY(items[0].projectUuid.constData() != items[1].projectUuid.constData());
    const QStringList keys = LocalStore::box("time_entries").keys();
    // Stops at three because the fourth record names "other" as its uuid, which is not the key it
    // is stored under.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(items[std::size_t(i)].uuid.constData(), keys[i].constData());
    // A shared text stays each record's own to change.
    TimeEntry changed = items[0];
    // QString copies its shared buffer on the first write, so changing this copy leaves the other
    // records and the store keys as they were.
    changed.projectUuid.append(u'x');
    QCOMPARE(items[2].projectUuid, p);
    QCOMPARE(keys[0], uuidOf(1));
}

void TestRepos::findByUuidScansShortLists() {
    std::vector<NoteItem> items;
    // One short of the 24 records that findByUuidIndexesLongListsOncePerList uses, so raising or
    // lowering the length at which lists are indexed means changing both tests.
    for (int i = 0; i < 23; ++i) items.push_back(note(uuidOf(i)));
    QCOMPARE(findByUuid(items, uuidOf(22))->uuid, uuidOf(22));
    QVERIFY(!findByUuid(items, uuidOf(99)));
    // A plain list may change; it is never served from a stale index.
    items[22].title = "changed";
    QCOMPARE(findByUuid(items, uuidOf(22))->title, QString("changed"));
}

void TestRepos::findByUuidIndexesLongListsOncePerList() {
    ClientEnv env;
    auto& repo = notesRepoProvider();
    for (int i = 0; i < 24; ++i) repo.save(note(uuidOf(i)));
    // Holding the list keeps it alive after the next save, both for the address comparison and for
    // the lookup in the old list at the end.
    const auto list = repo.list();
    int builds = 0;
    // Stands in for the real index build and counts its calls. It knows only record 5, at row 5,
    // so the lookups that follow in this list ask for that record alone.
    const auto countingBuild = [&] {
        ++builds;
        return QHash<QString, qsizetype>{{uuidOf(5), 5}};
    };
    // This has to be the first lookup in this list. Had an index been built for it already, the
    // counting function would not be called and builds would stay at 0.
    QVERIFY(UuidIndex::find(list.get(), countingBuild));
    QVERIFY(UuidIndex::find(list.get(), countingBuild));
    QCOMPARE(builds, 1);
    QCOMPARE(repo.byUuid(uuidOf(5))->uuid, uuidOf(5));

    repo.save(note(uuidOf(5), "new list"));
    // A save makes a new list, and an index belongs to one list. The new list therefore finds the
    // edited title, while the old one still finds its own "n".
    QVERIFY(repo.list() != list);
    QCOMPARE(repo.byUuid(uuidOf(5))->title, QString("new list"));
    QCOMPARE(findByUuid(*list, uuidOf(5))->title, QString("n"));
}

void TestRepos::findByUuidIndexGivesTheFirstOfDuplicates() {
    auto items = std::make_shared<std::vector<NoteItem>>();
    // With 30 rows over 20 uuids, records 0 to 9 occur twice: uuid 3 at rows 3 and 23, uuid 9 at
    // rows 9 and 29. The title is the row number, so it tells which of the two was found.
    for (int i = 0; i < 30; ++i) items->push_back(note(uuidOf(i % 20), QString::number(i)));
    // Registers the shared list for indexing, which a plain vector is not. The list must not be
    // changed after the first lookup, or the rows in the index would no longer fit.
    UuidIndex::attach(items);
    QCOMPARE(findByUuid(*items, uuidOf(3))->title, QString("3"));
    QCOMPARE(findByUuid(*items, uuidOf(9))->title, QString("9"));
}

void TestRepos::findByUuidWithoutUuidGivesNone() {
    std::vector<NoteItem> items{note(uuidOf(1))};
    QVERIFY(!findByUuid(items, std::nullopt));
}

void TestRepos::newUuidIsLowerCaseVersion4() {
    const QString id = newUuid();
    // 32 hex digits and four hyphens. Position 14 comes after the groups of eight and four and
    // their hyphens, and is where a uuid holds its version.
    QCOMPARE(id.size(), 36);
    QCOMPARE(id, id.toLower());
    QCOMPARE(id[14], QChar('4'));
    QVERIFY(LocalStore::isSyncableUuid(id));
    QVERIFY(newUuid() != id);
}

void TestRepos::reloadReposSkipsUnknownNames() {
    ClientEnv env;
    auto& notes = notesRepoProvider();
    LocalStore::put("notes", uuidOf(1), note(uuidOf(1)).toMap());
    // The unknown name comes first, to show that it does not stop the repositories named after it
    // from being reloaded. The record was put in the store directly, so the reload is what brings
    // it into the list.
    reloadRepos({"gadgets", "notes"});
    QCOMPARE(notes.count(), 1);
    QVERIFY(!repoFor("gadgets"));
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(repoFor("ledger_rules"), static_cast<RecordRepoModel *>(&ledgerRulesRepoProvider()));
}

void TestRepos::modelRowsGiveTheRecordMap() {
    ClientEnv env;
    auto& repo = notesRepoProvider();
    repo.save(note(uuidOf(1), "hello"));
    const QModelIndex at = repo.index(0);
    QCOMPARE(repo.data(at, RecordRepoModel::UuidRole).toString(), uuidOf(1));
    QCOMPARE(repo.data(at, RecordRepoModel::RecordRole).toMap().value("title").toString(),
             QString("hello"));
    QCOMPARE(repo.get(0).value("title").toString(), QString("hello"));
    // A row past the end gives an empty map, so a caller can ask for a row that has just gone.
    QVERIFY(repo.get(5).isEmpty());
    QCOMPARE(repo.rowOf(uuidOf(1)), 0);
    QCOMPARE(repo.roleNames().value(RecordRepoModel::RecordRole), QByteArray("record"));
}

KORVALT_TEST_GUILESS_MAIN(TestRepos)

}  // namespace tst_repos
#include "tst_repos.moc"
