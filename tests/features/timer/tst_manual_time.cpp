// Time entries added and edited by hand: where the entry starts, the
// minutes it opens with and accepts, the day a task suggests, one entry for
// a double save, delete with undo, and the task picker's list.
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/delete_with_undo.h"
#include "core/widgets/snack_host.h"
#include "features/timer/manual_time_form_controller.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_manual_time {

namespace {

// Fixed, so that the day arithmetic in the rows stays the same on any date the tests run. Three
// days back from here is Tuesday 7 May.
const QDate kToday(2024, 5, 10);  // a Friday
const QString kProject = QStringLiteral("44444444-4444-4444-8444-444444444444");
const QString kEntry = QStringLiteral("88888888-8888-4888-8888-888888888888");
const QString kTask = QStringLiteral("33333333-3333-4333-8333-333333333333");

}  // namespace

// Each test opens a ManualTimeFormController on a new store, with the device clock answering from
// m_now, and then checks the sheet's state, its signals or what the time entries repo holds. A
// slot whose name ends in _data supplies the rows for the slot of the same name without it.
class TestManualTime : public QObject {
    Q_OBJECT

  private slots:
    // English unless a test says otherwise; the first start would be Persian.
    void initTestCase() {
        // The language is set once for the whole run and init() does not set it again, so a test
        // that switches it has to switch it back itself.
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("en"));
    }
    void init();
    void cleanup();

    void newEntryStart_data();
    void newEntryStart();
    void existingEntryStart_data();
    void existingEntryStart();
    void opensWithRoundedMinutes_data();
    void opensWithRoundedMinutes();
    void minutesAreWrittenInTheInterfacesDigits();
    void aFractionOfAMinuteIsRefused();
    void minutesOutsideTheDayAreRefused_data();
    void minutesOutsideTheDayAreRefused();
    void dayForFollowsTheTask();
    void futureDayIsRefused();
    void presetTaskOfAnotherProjectIsNotChosen();
    void aDoubleSaveWritesOneEntry();
    void deleteThenUndoRestores();
    void aNewEntryHasNothingToDelete();
    void theTaskPickerOffersNoTaskThenTheProjectsTasks();

  private:
    // Changes only the time of day; the date stays kToday. The clock's lambda reads m_now at each
    // call, so the new time counts at once.
    void at(QTime time) { m_now = QDateTime(kToday, time); }
    // Stores an entry directly through the repo, without the sheet, so a test can open one whose
    // start and length it knows. It has the fixed uuid kEntry and no task, and it needs the store
    // that init() opened.
    void givenEntry(QDateTime start, qint64 seconds) {
        TimeEntry e;
        e.uuid = kEntry;
        e.projectUuid = kProject;
        e.startedAt = start;
        e.durationSeconds = seconds;
        timeEntriesRepoProvider().save(e);
    }
    std::unique_ptr<StoreFixture> m_store;
    QDateTime m_now;
};

void TestManualTime::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    at(QTime(14, 30, 10));
    // The lambda captures this and not a copy of the time, which is what lets at() move the clock
    // in the middle of a test.
    DeviceClock::setSourceForTesting([this] { return m_now; });
}

// The providers are dropped while the store and the test clock still exist, and the store goes
// last. The empty source takes away the lambda that points into this object.
void TestManualTime::cleanup() {
    Providers::resetForTesting();
    DeviceClock::setSourceForTesting({});
    m_store.reset();
}

// A new entry normally ends at the clock's time of day on the chosen day: 14:30:10 less 60 minutes
// gives 13:30:10. The rows after the first cover a length that does not fit before that time, a
// full day, and an earlier day.
void TestManualTime::newEntryStart_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QDateTime>("start");
    QTest::newRow("60 min at 14:30:10")
        << QTime(14, 30, 10) << 0 << qint64(60) << QDateTime(kToday, QTime(13, 30, 10));
    // Counting 60 minutes back from 00:20 would start on the day before. The entry is set to end
    // at 23:59:59 of the chosen day instead, so it starts at 22:59:59.
    QTest::newRow("60 min at 00:20 ends at 23:59:59")
        << QTime(0, 20) << 0 << qint64(60) << QDateTime(kToday, QTime(22, 59, 59));
    // A full day does not fit before 14:30:10 either, so it also ends at 23:59:59. Going back 24
    // hours from there puts the start at 23:59:59 of the previous day.
    QTest::newRow("1440 min") << QTime(14, 30, 10) << 0 << qint64(1440)
                              << QDateTime(kToday.addDays(-1), QTime(23, 59, 59));
    // The chosen day supplies the date and the clock the time: 10:00 less 90 minutes is 08:30,
    // three days back.
    QTest::newRow("90 min last Tuesday at 10:00")
        << QTime(10, 0) << 3 << qint64(90) << QDateTime(kToday.addDays(-3), QTime(8, 30));
}

void TestManualTime::newEntryStart() {
    QFETCH(QTime, now);
    QFETCH(int, daysBack);
    QFETCH(qint64, minutes);
    QFETCH(QDateTime, start);
    // The clock is set before the sheet opens, because the sheet takes its first date from it.
    at(now);
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    QCOMPARE(sheet.date(), kToday);
    // The date handed over is midnight of the day, yet the expected starts are worked out from the
    // clock's time, so the midnight must not leak into the entry.
    QVERIFY(sheet.chooseDate(QDateTime(kToday.addDays(-daysBack).startOfDay())));
    sheet.setMinutesText(QString::number(minutes));
    QVERIFY(sheet.save());
    const auto saved = timeEntriesRepoProvider().byUuid(sheet.entryUuid());
    QCOMPARE(saved->startedAt, start);
    QCOMPARE(saved->durationSeconds, minutes * 60);
    QCOMPARE(saved->projectUuid, kProject);
    QVERIFY(saved->billable);
}

// The entry under edit starts yesterday at 22:00. An edit keeps that start while the new length
// still ends within the day, and the clock's time plays no part.
void TestManualTime::existingEntryStart_data() {
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<int>("moveDays");
    QTest::addColumn<QDateTime>("start");
    const QDate day = kToday.addDays(-1);
    // From 22:00, 180 minutes would run to 01:00 the next day. The start moves back until the end
    // is 23:59:59, which gives 20:59:59.
    QTest::newRow("180 min moves back to end at 23:59:59")
        << qint64(180) << 0 << QDateTime(day, QTime(20, 59, 59));
    // Ending at 23:59:59 would push the start into the day before. For an existing entry the start
    // stops at midnight, unlike the new entry of the same length in newEntryStart_data.
    QTest::newRow("1440 min starts at midnight")
        << qint64(1440) << 0 << QDateTime(day, QTime(0, 0));
    // 60 minutes from 22:00 end at 23:00 and fit, so only the date changes.
    QTest::newRow("another day keeps the time")
        << qint64(60) << -2 << QDateTime(day.addDays(-2), QTime(22, 0));
}

void TestManualTime::existingEntryStart() {
    QFETCH(qint64, minutes);
    QFETCH(int, moveDays);
    QFETCH(QDateTime, start);
    givenEntry(QDateTime(kToday.addDays(-1), QTime(22, 0)), 1800);
    ManualTimeFormController sheet;
    sheet.open(kProject, kEntry, {});
    QVERIFY(!sheet.isNew());
    // Rows with 0 leave the date alone, so they also show that a save works without chooseDate
    // having been called.
    if (moveDays) QVERIFY(sheet.chooseDate(QDateTime(sheet.date().addDays(moveDays).startOfDay())));
    sheet.setMinutesText(QString::number(minutes));
    QVERIFY(sheet.save());
    // Still one entry: the save replaces the stored one under its own uuid and adds none.
    QCOMPARE(timeEntriesRepoProvider().items().size(), std::size_t(1));
    QCOMPARE(timeEntriesRepoProvider().byUuid(kEntry)->startedAt, start);
}

// Halves round up: 90 s is 1.5 minutes and opens as 2, 150 s is 2.5 and opens as 3, which rounding
// to the even number would make 2. 89 s falls just short of a half and opens as 1.
void TestManualTime::opensWithRoundedMinutes_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("90 s") << qint64(90) << "2";
    QTest::newRow("150 s") << qint64(150) << "3";
    QTest::newRow("89 s") << qint64(89) << "1";
}

void TestManualTime::opensWithRoundedMinutes() {
    QFETCH(qint64, seconds);
    QFETCH(QString, minutes);
    givenEntry(QDateTime(kToday, QTime(9, 0)), seconds);
    ManualTimeFormController sheet;
    sheet.open(kProject, kEntry, {});
    QCOMPARE(sheet.minutesText(), minutes);
}

// Under fa the minutes open in Persian digits, as the other whole-number
// fields, and what is typed in them is read back.
void TestManualTime::minutesAreWrittenInTheInterfacesDigits() {
    localizationProvider().setLanguage(QStringLiteral("fa"));
    // The guard puts English back even when a failed check returns early, so later tests do not
    // run under fa.
    const auto back = qScopeGuard([] { localizationProvider().setLanguage(QStringLiteral("en")); });
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    QCOMPARE(sheet.minutesText(), QStringLiteral("۶۰"));
    sheet.setMinutesText(QStringLiteral("۹۰"));
    QVERIFY(sheet.save());
    // The typed 90 minutes arrive as 5400 seconds, which shows that the Persian digits were read
    // as a number.
    QCOMPARE(timeEntriesRepoProvider().items().front().durationSeconds, qint64(90 * 60));
}

// "2.5" is refused as what it is, never read as 25 minutes.
void TestManualTime::aFractionOfAMinuteIsRefused() {
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    sheet.setMinutesText(QStringLiteral("2.5"));
    // The spy starts after the text is set, so the one failure counted below comes from save().
    QSignalSpy failed(&sheet, &ManualTimeFormController::failed);
    QVERIFY(!sheet.save());
    QVERIFY(timeEntriesRepoProvider().items().empty());
    QCOMPARE(failed.count(), 1);
    // The signal carries a localization key, not the translated text, so the check does not depend
    // on the language.
    QCOMPARE(failed.first().first().toString(), QStringLiteral("common.whole_number_only"));
}

// Whole minutes from 1 to 1440, one full day, are accepted, both ends included. The 23-digit
// number is beyond what 64 bits hold and has to be refused like the others, not wrap round to some
// valid value.
void TestManualTime::minutesOutsideTheDayAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saves");
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("1441") << "1441" << false;
    QTest::newRow("a huge number") << "99999999999999999999999" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1440") << "1440" << true;
}

void TestManualTime::minutesOutsideTheDayAreRefused() {
    QFETCH(QString, text);
    QFETCH(bool, saves);
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    sheet.setMinutesText(text);
    QSignalSpy failed(&sheet, &ManualTimeFormController::failed);
    QSignalSpy done(&sheet, &ManualTimeFormController::done);
    QCOMPARE(sheet.save(), saves);
    QCOMPARE(timeEntriesRepoProvider().items().size(), std::size_t(saves ? 1 : 0));
    // The sheet's view shows the one key reported.
    QSignalSpy& reported = saves ? done : failed;
    // A save reports exactly once, through either done or failed. Adding the two counts also
    // catches a save that would emit both.
    QCOMPARE(failed.count() + done.count(), 1);
    QCOMPARE(reported.at(0).at(0).toString(), saves ? QStringLiteral("timer.entry_saved")
                                                    : QStringLiteral("validation.minutes_invalid"));
}

void TestManualTime::dayForFollowsTheTask() {
    TaskItem done;
    done.uuid = kTask;
    // By title this task would come before "z open", so the order checked below can only come from
    // the status.
    done.title = QStringLiteral("b done");
    done.projectUuid = kProject;
    done.status = TaskStatus::done;
    done.doneAt = QDateTime(kToday.addDays(-3), QTime(16, 0));
    tasksRepoProvider().save(done);
    TaskItem open;
    open.uuid = QStringLiteral("99999999-9999-4999-8999-999999999999");
    open.title = QStringLiteral("z open");
    open.projectUuid = kProject;
    tasksRepoProvider().save(open);

    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    // Open tasks first, then done ones.
    QCOMPARE(sheet.tasks().front().uuid, open.uuid);
    // A done task suggests the day it was finished, here three days back; an open one suggests
    // today.
    sheet.chooseTask(kTask);
    QCOMPARE(sheet.date(), kToday.addDays(-3));
    sheet.chooseTask(open.uuid);
    QCOMPARE(sheet.date(), kToday);
    // The done task is chosen again first, to move the date away from today. Otherwise clearing
    // the task would have nothing to change.
    sheet.chooseTask(kTask);
    sheet.chooseTask({});
    QCOMPARE(sheet.date(), kToday);

    // An existing entry keeps its day whatever task is chosen.
    givenEntry(QDateTime(kToday.addDays(-1), QTime(9, 0)), 600);
    ManualTimeFormController edit;
    edit.open(kProject, kEntry, {});
    edit.chooseTask(kTask);
    QCOMPARE(edit.date(), kToday.addDays(-1));
}

void TestManualTime::futureDayIsRefused() {
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    QSignalSpy failed(&sheet, &ManualTimeFormController::failed);
    // The refused day leaves the sheet's date as it was, and today itself is still accepted. The
    // single failure counted at the end belongs to tomorrow alone.
    QVERIFY(!sheet.chooseDate(QDateTime(kToday.addDays(1).startOfDay())));
    QCOMPARE(sheet.date(), kToday);
    QVERIFY(sheet.chooseDate(QDateTime(kToday.startOfDay())));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("validation.date_in_future"));
}

void TestManualTime::presetTaskOfAnotherProjectIsNotChosen() {
    TaskItem t;
    t.uuid = kTask;
    t.title = QStringLiteral("elsewhere");
    t.projectUuid = QStringLiteral("66666666-6666-4666-8666-666666666666");
    tasksRepoProvider().save(t);
    ManualTimeFormController sheet;
    // The preset task exists in the store but belongs to another project, so the sheet opens with
    // no task chosen.
    sheet.open(kProject, {}, kTask);
    QCOMPARE(sheet.taskUuid(), QString());
}

void TestManualTime::theTaskPickerOffersNoTaskThenTheProjectsTasks() {
    ManualTimeFormController none;
    // This sheet opens while the store has no tasks, which is the case where there is nothing to
    // pick from.
    none.open(kProject, {}, {});
    QVERIFY(!none.hasTasks());

    TaskItem mine;
    mine.uuid = kTask;
    mine.title = QStringLiteral("Logo");
    mine.projectUuid = kProject;
    tasksRepoProvider().save(mine);
    // A copy with the same title, so that the project is what keeps it out of the list.
    TaskItem elsewhere = mine;
    elsewhere.uuid = QStringLiteral("66666666-6666-4666-8666-666666666666");
    elsewhere.projectUuid = QStringLiteral("77777777-7777-4777-8777-777777777777");
    tasksRepoProvider().save(elsewhere);
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    QVERIFY(sheet.hasTasks());
    const QVariantList options = sheet.taskOptions();
    // One row for no task and one for "Logo".
    QCOMPARE(options.size(), 2);
    // The picker reads a null value as no task, as the sheet's own value does.
    QVERIFY(options[0].toMap().value("value").isNull());
    QCOMPARE(options[0].toMap().value("label").toString(), Localization::text("timer.no_task"));
    QCOMPARE(options[1].toMap().value("value").toString(), kTask);
    QCOMPARE(options[1].toMap().value("label").toString(), mine.title);
}

void TestManualTime::aDoubleSaveWritesOneEntry() {
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    QVERIFY(sheet.save());
    // The same sheet refuses a second save once the first has gone through, so two quick taps
    // cannot add two entries.
    QVERIFY(!sheet.save());
    QCOMPARE(timeEntriesRepoProvider().items().size(), std::size_t(1));
}

void TestManualTime::deleteThenUndoRestores() {
    QQuickItem layer;
    // The snack that offers the undo needs a layer to appear on, so it is attached before anything
    // is deleted.
    snackHostProvider().attachLayer(&layer);
    givenEntry(QDateTime(kToday, QTime(9, 0)), 600);
    ManualTimeFormController sheet;
    sheet.open(kProject, kEntry, {});
    QSignalSpy confirmed(&sheet, &ManualTimeFormController::removeConfirmed);
    // The sheet's part here is to announce the uuid through removeConfirmed. The test then plays
    // the view and has Cascades delete the record.
    sheet.remove();
    QCOMPARE(confirmed.count(), 1);
    QCOMPARE(confirmed.at(0).at(0).toString(), kEntry);
    // What the sheet's view does with it.
    Cascades cascades;
    cascades.removeRecord(nullptr, QStringLiteral("time_entries"), kEntry);
    QVERIFY(!timeEntriesRepoProvider().byUuid(kEntry));
    auto *host = &snackHostProvider();
    QVERIFY(host->hasAction());
    // The action is addressed by the id of the current toast, and running it brings the entry
    // back.
    host->activateAction(host->toastId());
    QVERIFY(timeEntriesRepoProvider().byUuid(kEntry));
    // Clears any toast still showing before the local layer goes out of scope.
    host->dismiss(host->toastId());
}

void TestManualTime::aNewEntryHasNothingToDelete() {
    ManualTimeFormController sheet;
    sheet.open(kProject, {}, {});
    QSignalSpy confirmed(&sheet, &ManualTimeFormController::removeConfirmed);
    // A new entry has no stored record, so remove() must not ask the view to delete one.
    sheet.remove();
    QCOMPARE(confirmed.count(), 0);
}

KORVALT_TEST_MAIN(TestManualTime)

}  // namespace tst_manual_time
#include "tst_manual_time.moc"
