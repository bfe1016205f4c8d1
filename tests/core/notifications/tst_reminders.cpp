/*
 * Checks how due tasks, invoices and ledger entries become planned local notifications, with a
 * fake standing in for the platform's notification service. Each test builds its items with the
 * small factories, hands them to one full planning pass through replan(), then looks in the fake's
 * plan under the id derived from the item's uuid. The clock is pinned to kNow, so expected times
 * are plain arithmetic on that date. init() and cleanup() reset the fake, the clock and the state
 * kept inside Reminders, so tests don't depend on one another's order.
 */
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminder_time.h"
#include "core/notifications/reminders.h"
#include "core/utils/device_clock.h"

#include "support/fake_local_notifications.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QtTest>

namespace tst_reminders {

namespace {

// Ten o'clock is chosen to lie after the nine o'clock reminder time: a reminder for today is
// already past, and the first one that can still fire is tomorrow's.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));
// Both the time that replan() passes in and the fallback that ReminderTime::decode() gives for bad
// text.
const ReminderTime kNine{9, 0};

// Expected texts come from the same lookup as the real ones, so the tests don't repeat
// translations. A comparison made this way can't show that a placeholder was filled in, so some
// tests also look for the inserted text itself.
QString t(const QString& key, std::initializer_list<std::pair<QString, QString>> args = {}) {
    return localizationProvider().t(key, args);
}

// The number fixes both uuid and title, so a test can find the result again with idFor(uuidOf(n)).
// Two items of different kinds with the same n would share a uuid and therefore a notification id.
TaskItem task(int n, const QDateTime& due, TaskStatus status = TaskStatus::todo,
              std::optional<QString> project = std::nullopt) {
    TaskItem item;
    item.uuid = uuidOf(n);
    item.title = QStringLiteral("Task %1").arg(n);
    item.status = status;
    item.dueAt = due;
    item.projectUuid = std::move(project);
    return item;
}

Invoice invoice(int n, InvoiceStatus status, const QDateTime& due) {
    Invoice item;
    item.uuid = uuidOf(n);
    item.number = QStringLiteral("INV-%1").arg(n);
    item.clientName = QStringLiteral("Client %1").arg(n);
    item.status = status;
    item.dueDate = due;
    return item;
}

// The advance is in days: 3 on an entry dated the 15th asks for a reminder on the 12th. The
// defaults give an unpaid expense, the kind that is reminded.
LedgerEntry entry(int n, const QDateTime& date, qint64 advance, bool paid = false,
                  LedgerKind kind = LedgerKind::expense) {
    LedgerEntry item;
    item.uuid = uuidOf(n);
    item.title = QStringLiteral("Entry %1").arg(n);
    item.date = date;
    item.remindDaysBefore = advance;
    item.paid = paid;
    item.kind = kind;
    return item;
}

// Local time on purpose, as people choose reminder times by their own clock. Planned times are
// held in UTC, so callers add toUTC() when they compare. An argument of 0 gives a moment one hour
// before kNow.
QDateTime dayAtNine(int daysFromToday) {
    return QDateTime(kNow.date().addDays(daysFromToday), QTime(9, 0));
}

// Runs one whole pass and waits for it, so the plan can be inspected on the next line. Kinds left
// out are passed as empty lists, which also means that reminders of those kinds planned earlier
// are pruned.
void replan(std::vector<TaskItem> tasks, std::vector<Invoice> invoices = {},
            std::vector<LedgerEntry> entries = {}, Reminders::ProjectName names = {}) {
    waitForTask(Reminders::rescheduleDueDates(kNine, std::move(tasks), std::move(invoices),
                                              std::move(entries), std::move(names)));
}

}  // namespace

class TestReminders : public QObject {
    Q_OBJECT

  private:
    // Set again by init() before each test, because a new fake is installed every time; don't keep
    // values from it across tests.
    FakeLocalNotifications *fake = nullptr;

  private slots:
    // Persian, whatever an earlier test in this program left saved: the
    // reminders' bodies are checked as a Persian sentence around a Latin number.
    void initTestCase() {
        localizationProvider().init();
        // Comes after init() so that this choice overrides whatever language init() settled on.
        localizationProvider().setLanguage(QStringLiteral("fa"));
    }

    void init() {
        fake = &FakeLocalNotifications::install();
        // Reminders remembers whether it was initialised and its last error. Without this reset,
        // the counts of initialise calls would depend on which tests ran before.
        Reminders::resetForTesting();
        DeviceClock::setSourceForTesting([] { return kNow; });
    }

    void cleanup() {
        // An empty source takes the pinned clock away again, so code that runs later in this
        // program doesn't keep seeing kNow.
        DeviceClock::setSourceForTesting({});
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
    }

    // The expected values are written out as constants because the ids must stay the same between
    // runs: a re-plan finds and replaces an earlier reminder by its id alone. All of them lie
    // below 0x40000000, the thirty-bit limit.
    void idIsTheThirtyBitHashOfTheUuid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        QTest::newRow("time") << "time" << 0x0F678E23;
        QTest::newRow("tasks") << "tasks" << 0x2F53DED1;
        QTest::newRow("invoices") << "invoices" << 0x0397EC93;
        // The empty text hashes to 0, which is not a valid id.
        QTest::newRow("empty") << "" << 1;
    }
    void idIsTheThirtyBitHashOfTheUuid() {
        QFETCH(QString, text);
        QFETCH(int, id);
        QCOMPARE(Reminders::idFor(text), id);
    }

    // One or two digits are accepted on each side of a single colon, with hours 0 to 23 and
    // minutes 0 to 59. Everything else falls back to 9:00 as a whole: "12:60" doesn't become 12:00
    // or 13:00, and "9:00:00" is refused for its third part although its start is valid.
    void reminderTimeDecodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("9:00") << "9:00" << 9 << 0;
        QTest::newRow("09:00") << "09:00" << 9 << 0;
        QTest::newRow("9:0") << "9:0" << 9 << 0;
        QTest::newRow("7:5") << "7:5" << 7 << 5;
        QTest::newRow("23:59") << "23:59" << 23 << 59;
        QTest::newRow("00:00") << "00:00" << 0 << 0;
        QTest::newRow("-1:00") << "-1:00" << 9 << 0;
        QTest::newRow("12:60") << "12:60" << 9 << 0;
        QTest::newRow("24:00") << "24:00" << 9 << 0;
        QTest::newRow("9") << "9" << 9 << 0;
        QTest::newRow("9:00:00") << "9:00:00" << 9 << 0;
        QTest::newRow("nine") << "nine" << 9 << 0;
    }
    void reminderTimeDecodes() {
        QFETCH(QString, text);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QCOMPARE(ReminderTime::decode(text), (ReminderTime{hour, minute}));
    }

    // Encoding pads to two digits, while decoding also takes "7:5". A missing setting decodes to
    // the default, and an encoded time decodes back to itself.
    void reminderTimeEncodesTwoDigits() {
        QCOMPARE((ReminderTime{7, 5}).encode(), QStringLiteral("07:05"));
        QCOMPARE(ReminderTime::decode(std::nullopt), kNine);
        QCOMPARE(ReminderTime::decode((ReminderTime{23, 59}).encode()), (ReminderTime{23, 59}));
    }

    // Only the day of the due time counts, not its hour: task 2 is due at 17:30 tomorrow and is
    // reminded at 09:00. Of the four tasks it alone survives, since the first one's moment has
    // passed, the third is done and the fourth has no due time.
    void taskRemindersFireAtTheChosenTimeOnTheirDay() {
        replan({task(1, QDateTime(kNow.date(), QTime(18, 0))),  // 09:00 today passed
                task(2, QDateTime(kNow.date().addDays(1), QTime(17, 30))),
                task(3, QDateTime(kNow.date().addDays(2), QTime(8, 0)), TaskStatus::done), [] {
                    TaskItem noDue = task(4, {});
                    noDue.dueAt.reset();
                    return noDue;
                }()});

        QCOMPARE(fake->plan.size(), size_t(1));
        const PlannedNotification *planned = fake->find(Reminders::idFor(uuidOf(2)));
        QVERIFY(planned);
        QCOMPARE(planned->at, dayAtNine(1).toUTC());
        // Checked apart from the time, because QDateTime compares instants: a local value for the
        // same moment would pass the line above.
        QCOMPARE(planned->at.timeSpec(), Qt::UTC);
        QCOMPARE(planned->title, t("reminders.task_due_title"));
        QCOMPARE(planned->body, QStringLiteral("Task 2"));
    }

    void taskBodyNamesItsProject_data() {
        QTest::addColumn<std::optional<QString>>("project");
        QTest::addColumn<QString>("body");
        QTest::newRow("known project")
            << std::optional<QString>(QStringLiteral("p1")) << QStringLiteral("Task 1 · Website");
        QTest::newRow("no project") << std::optional<QString>() << QStringLiteral("Task 1");
        QTest::newRow("deleted project")
            << std::optional<QString>(QStringLiteral("gone")) << QStringLiteral("Task 1");
        QTest::newRow("untitled project")
            << std::optional<QString>(QStringLiteral("blank")) << QStringLiteral("Task 1");
    }
    // The project's name comes from a callback, and an empty answer means that no separator is
    // added either. The lookup here gives an empty string both for a project it doesn't know and
    // for no project at all, as an empty optional never equals "p1".
    void taskBodyNamesItsProject() {
        QFETCH(std::optional<QString>, project);
        QFETCH(QString, body);
        replan({task(1, dayAtNine(1), TaskStatus::doing, project)}, {}, {},
               [](const std::optional<QString>& uuid) {
                   return uuid == QStringLiteral("p1") ? QStringLiteral("Website") : QString();
               });
        QCOMPARE(fake->find(Reminders::idFor(uuidOf(1)))->body, body);
    }

    void onlyTheThirtySoonestTasksArePlanned() {
        // Given 31 future tasks planned once with the soonest missing...
        std::vector<TaskItem> tasks;
        // Due days run backwards: task 1 is due in 31 days and task 31 tomorrow. A limit that
        // simply took the first thirty of the list would keep task 1 and drop task 31, and the
        // checks below would fail.
        for (int n = 1; n <= 31; ++n) tasks.push_back(task(n, dayAtNine(32 - n)));
        fake->plan[Reminders::idFor(uuidOf(1))] = {Reminders::idFor(uuidOf(1)), "old", "",
                                                   dayAtNine(31).toUTC()};
        // ...a re-plan keeps the 30 soonest and prunes the latest.
        replan(tasks);
        QCOMPARE(fake->plan.size(), size_t(30));
        QVERIFY(!fake->find(Reminders::idFor(uuidOf(1))));
        QVERIFY(fake->find(Reminders::idFor(uuidOf(31))));
        QCOMPARE(fake->planned().first().at, dayAtNine(1).toUTC());
    }

    void openInvoicesWithAFutureDueDayAreReminded_data() {
        QTest::addColumn<InvoiceStatus>("status");
        QTest::addColumn<bool>("reminded");
        QTest::newRow("draft") << InvoiceStatus::draft << false;
        QTest::newRow("sent") << InvoiceStatus::sent << true;
        QTest::newRow("partial") << InvoiceStatus::partial << true;
        QTest::newRow("paid") << InvoiceStatus::paid << false;
        QTest::newRow("overdue") << InvoiceStatus::overdue << true;
        QTest::newRow("voided") << InvoiceStatus::voided << false;
    }
    void openInvoicesWithAFutureDueDayAreReminded() {
        QFETCH(InvoiceStatus, status);
        QFETCH(bool, reminded);
        replan({}, {invoice(7, status, dayAtNine(3))});
        const PlannedNotification *planned = fake->find(Reminders::idFor(uuidOf(7)));
        QCOMPARE(bool(planned), reminded);
        // Nothing more to check for a status without a reminder, and the lines below would
        // dereference a null pointer.
        if (!planned) return;
        QCOMPARE(planned->at, dayAtNine(3).toUTC());
        QCOMPARE(planned->title, t("reminders.invoice_due_title"));
        // The number is kept whole and in order inside the Persian sentence.
        QCOMPARE(planned->body,
                 t("reminders.invoice_due_body",
                   {{"number", QStringLiteral("\u202AINV-7\u202C")}, {"client", "Client 7"}}));
        // The comparison above would also hold if the translation ignored its arguments, since
        // both sides use it. This proves that the number really reaches the text.
        QVERIFY(planned->body.contains(QStringLiteral("INV-7")));
    }

    // The limits apply to each kind separately. 25 invoices are cut to 20 and 15 entries to 10,
    // giving 30 in all; the last one kept and the first one dropped are checked on both sides.
    void atMostTwentyInvoicesAndTenLedgerEntries() {
        std::vector<Invoice> invoices;
        std::vector<LedgerEntry> entries;
        for (int n = 1; n <= 25; ++n)
            invoices.push_back(invoice(n, InvoiceStatus::sent, dayAtNine(n)));
        // Numbered from 101 so that no entry shares a uuid, and with it an id, with an invoice.
        // Entry 101 is due in one day, entry 110 in ten.
        for (int n = 101; n <= 115; ++n) entries.push_back(entry(n, dayAtNine(n - 100), 0));
        replan({}, invoices, entries);
        QCOMPARE(fake->plan.size(), size_t(30));
        QVERIFY(fake->find(Reminders::idFor(uuidOf(20))));
        QVERIFY(!fake->find(Reminders::idFor(uuidOf(21))));
        QVERIFY(fake->find(Reminders::idFor(uuidOf(110))));
        QVERIFY(!fake->find(Reminders::idFor(uuidOf(111))));
    }

    // The reminder day is the entry's date minus its advance: day 5 minus 3 gives day 2. An
    // advance of 0 fires on the day itself and takes the "due" title instead of the "soon" one.
    // Paid entries and income get no reminder.
    void ledgerExpensesAreRemindedAheadOfTheirDate() {
        replan({}, {},
               {entry(1, dayAtNine(5), 3), entry(2, dayAtNine(5), 0),
                entry(3, dayAtNine(5), 0, /*paid*/ true),
                entry(4, dayAtNine(5), 0, false, LedgerKind::income),
                entry(5, dayAtNine(2), 3)});  // its day minus 3 lies in the past

        QCOMPARE(fake->plan.size(), size_t(2));
        const PlannedNotification *soon = fake->find(Reminders::idFor(uuidOf(1)));
        QVERIFY(soon);
        QCOMPARE(soon->at, dayAtNine(2).toUTC());
        QCOMPARE(soon->title, t("reminders.ledger_soon_title"));
        QCOMPARE(soon->body, QStringLiteral("Entry 1"));
        const PlannedNotification *due = fake->find(Reminders::idFor(uuidOf(2)));
        QVERIFY(due);
        QCOMPARE(due->at, dayAtNine(5).toUTC());
        QCOMPARE(due->title, t("reminders.ledger_due_title"));
    }

    void blankLedgerTitleShowsTheCategory() {
        LedgerEntry blank = entry(1, dayAtNine(4), 0);
        blank.title = QStringLiteral("  ");
        blank.category = LedgerCategory::rent;
        replan({}, {}, {blank});
        QCOMPARE(fake->find(Reminders::idFor(uuidOf(1)))->body, t("ledger.cat_rent"));
        // Makes sure that the key exists in the English texts too, since the comparison above uses
        // the same key on both sides.
        QVERIFY(localizationProvider().hasKey("en", "ledger.cat_rent"));
    }

    // Pruning removes whatever the pass didn't plan, except the fixed ids 1 and 2, which belong to
    // no task, invoice or entry. Without that exception, each re-plan would cancel a running timer
    // check or a test notification.
    void replanKeepsTheFixedIdsAndPrunesTheRest() {
        fake->plan[1] = {1, "timer", "", kNow.addSecs(3600).toUTC()};
        fake->plan[2] = {2, "test", "", kNow.addSecs(5).toUTC()};
        fake->plan[Reminders::idFor(uuidOf(9))] = {Reminders::idFor(uuidOf(9)), "", "",
                                                   kNow.addDays(1).toUTC()};
        // The task was completed since the last plan.
        replan({task(9, dayAtNine(1), TaskStatus::done)});
        QCOMPARE(fake->plan.size(), size_t(2));
        QVERIFY(fake->find(1) && fake->find(2));
    }

    void aRefusedScheduleLeavesTheOthersPlanned() {
        fake->failScheduleFor.insert(Reminders::idFor(uuidOf(1)));
        // Besides hiding the expected line, ignoreMessage() fails the test if the message doesn't
        // appear, so this also checks that the refusal is logged.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^schedule reminder \\d+: ")));
        replan({task(1, dayAtNine(1)), task(2, dayAtNine(2))});
        QVERIFY(fake->find(Reminders::idFor(uuidOf(2))));
    }

    // Pruning needs the list of pending notifications, and here asking for it fails. The error is
    // logged rather than thrown to the caller, and the new reminder is planned all the same.
    void aFailedPruneEndsThePassQuietly() {
        fake->failPending = QStringLiteral("bus gone");
        QTest::ignoreMessage(QtDebugMsg, "prune reminders: bus gone");
        replan({task(1, dayAtNine(1))});
        QVERIFY(fake->find(Reminders::idFor(uuidOf(1))));
    }

    // A failed start isn't remembered as final: each call tries again until one succeeds, and from
    // then on the result is kept. The counter shows it: two failed calls make 2, the first success
    // makes 3, and the next call leaves it at 3.
    void failedInitialisationIsReportedAndRetried() {
        fake->failInitialise = QStringLiteral("no session bus");
        QTest::ignoreMessage(QtDebugMsg, "reminders unavailable: no session bus");
        QCOMPARE(waitForTask(Reminders::sendTest()), false);
        QCOMPARE(Reminders::lastError(), std::optional<QString>(QStringLiteral("no session bus")));
        QCOMPARE(waitForTask(Reminders::pendingCount()), 0);  // tried again, failed again
        QCOMPARE(fake->initialiseCalls, 2);

        fake->failInitialise.clear();
        QVERIFY(waitForTask(Reminders::sendTest()));
        // Success clears the earlier error, so an old message isn't shown once notifications work.
        QCOMPARE(Reminders::lastError(), std::nullopt);
        QCOMPARE(fake->initialiseCalls, 3);
        QCOMPARE(waitForTask(Reminders::pendingCount()), 1);
        QCOMPARE(fake->initialiseCalls, 3);  // once ready, never again
    }

    void testNotificationIsFiveSecondsAhead() {
        QVERIFY(waitForTask(Reminders::sendTest()));
        const PlannedNotification *test = fake->find(Reminders::kTestId);
        QVERIFY(test);
        QCOMPARE(test->at, kNow.addSecs(5).toUTC());
        QCOMPARE(test->title, t("reminders.test_title"));
        QCOMPARE(test->body, t("reminders.test_body"));
    }

    void permissionAnswers_data() {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << std::optional<bool>(true) << true;
        QTest::newRow("refused") << std::optional<bool>(false) << false;
        // A platform that gives no answer counts as granted. Only an explicit refusal stops
        // sendTest() and leaves the plan empty.
        QTest::newRow("no answer") << std::optional<bool>() << true;
    }
    void permissionAnswers() {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, granted);
        fake->permissionAnswer = answer;
        QCOMPARE(waitForTask(Reminders::requestPermission()), granted);
        QCOMPARE(waitForTask(Reminders::sendTest()), granted);
        QCOMPARE(bool(fake->find(Reminders::kTestId)), granted);
    }

    // Unlike a plain refusal, a request that fails is logged and its text kept in lastError(),
    // though the caller gets the same false.
    void failedPermissionRequestKeepsItsError() {
        fake->failPermission = QStringLiteral("denied by policy");
        QTest::ignoreMessage(QtDebugMsg, "notification permission: denied by policy");
        QCOMPARE(waitForTask(Reminders::requestPermission()), false);
        QCOMPARE(Reminders::lastError(),
                 std::optional<QString>(QStringLiteral("denied by policy")));
    }

    void timerCheckIsIdOneAfterTheDelay() {
        waitForTask(
            Reminders::scheduleTimerCheck(std::chrono::minutes(90), QStringLiteral("Logo")));
        const PlannedNotification *check = fake->find(Reminders::kTimerCheckId);
        QVERIFY(check);
        // 90 minutes are 5400 seconds, so the check falls at 11:30 on the pinned day.
        QCOMPARE(check->at, kNow.addSecs(90 * 60).toUTC());
        QCOMPARE(check->title, t("reminders.timer_title"));
        QCOMPARE(check->body, t("reminders.timer_body", {{"name", "Logo"}}));
        QVERIFY(check->body.contains(QStringLiteral("Logo")));

        waitForTask(Reminders::cancelTimerCheck());
        QVERIFY(!fake->find(Reminders::kTimerCheckId));
    }
};

KORVALT_TEST_GUILESS_MAIN(TestReminders)

}  // namespace tst_reminders
#include "tst_reminders.moc"
