/*
 * Tests how recurring ledger rules become one dated entry per Jalali month, and how far a rule
 * with an end has progressed. A scheduler test usually fixes today's date, saves a rule through
 * the rules repository, runs materialise() and reads the result from the entries repository. The
 * date must be set before the run, because it decides the last month that gets an entry. Each test
 * has its own store, while the clock and the providers are shared and are reset in cleanup(). An
 * entry's uuid is derived from the rule's uuid and the month, so repeated runs and separate
 * devices arrive at the same one.
 */
#include "core/accounts/ledger.h"
#include "core/db/local_store.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/jalali.h"
#include "core/utils/provider_registry.h"

#include "support/ledger_records.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QUuid>
#include <QtTest>

namespace tst_ledger_scheduler {

namespace {

// The literal entry uuid expected for month 5 of 1403 is derived from this value, so changing it
// breaks those comparisons.
const QString kRuleUuid = QStringLiteral("3f2a9c4e-1b7d-4e8a-9c61-5d0f2e7b8a13");

// Holds the clock at ten hours past the given date until the next call or cleanup(). The lambda
// captures the time by value, so it outlives this function.
void givenTodayIs(int y, int m, int d) {
    const QDateTime now = jalali(y, m, d).addSecs(10 * 3600);
    DeviceClock::setSourceForTesting([now] { return now; });
}

// Leaves active at its default, which the tests that expect entries rely on. The day is not
// limited here, so tests can pass 0 or 31 to reach the clamping.
LedgerRule rule(const QDateTime& start, std::optional<QDateTime> end = std::nullopt,
                qint64 day = 5) {
    LedgerRule r;
    r.uuid = kRuleUuid;
    r.kind = LedgerKind::expense;
    r.title = QStringLiteral("Rent");
    r.amount = 12'000'000;
    r.category = LedgerCategory::rent;
    r.dayOfMonth = day;
    r.startDate = start;
    r.endDate = std::move(end);
    r.remindDaysBefore = 3;
    r.note = QStringLiteral("flat");
    return r;
}

// Blocks until the task is done and returns how many entries this run made, not how many are
// stored.
int materialise() {
    return waitForTask(LedgerScheduler::materialise());
}

// The Jalali dates of the stored entries, in date order.
QList<JalaliDate> entryDates() {
    QList<JalaliDate> dates;
    // Sorts a copy, so the date checks do not depend on the order in which items() lists the
    // entries.
    std::vector<LedgerEntry> list = ledgerEntriesRepoProvider().items();
    std::sort(list.begin(), list.end(),
              [](const LedgerEntry& a, const LedgerEntry& b) { return a.date < b.date; });
    for (const LedgerEntry& e : list) dates << Jalali::fromGregorian(e.date.date());
    return dates;
}

}  // namespace

class TestLedgerScheduler : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<StoreFixture> store;

    // When called again within a test, the new fixture is constructed first, then the old one is
    // destroyed, and only then is the new one opened.
    void openStore() {
        store = std::make_unique<StoreFixture>();
        store->open();
    }

  private slots:
    void init() { openStore(); }
    // The providers are reset while the store still exists, since their repositories work on it.
    // Passing an empty source keeps a fixed date from reaching the next test.
    void cleanup() {
        Providers::resetForTesting();
        DeviceClock::setSourceForTesting({});
        store.reset();
    }

    void versionFiveUuidsFollowTheStandard() {
        // RFC 4122's DNS namespace and the widely published vector for it.
        const QUuid dns = QUuid::fromString(u"6ba7b810-9dad-11d1-80b4-00c04fd430c8");
        QCOMPARE(QUuid::createUuidV5(dns, QStringLiteral("www.example.com"))
                     .toString(QUuid::WithoutBraces),
                 QStringLiteral("2ed6657d-e927-568b-95e1-2665a8aea6a2"));
        // With Qt's own function checked above, it can serve as the reference: the rule's uuid is
        // the namespace and the name is year and month with a two-digit month, "1403-05".
        QCOMPARE(
            LedgerScheduler::entryUuid(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"),
                                       LedgerScheduler::monthIndex(1403, 5)),
            QUuid::createUuidV5(dns, QStringLiteral("1403-05")).toString(QUuid::WithoutBraces));
        // Worked out independently for this rule and month.
        QCOMPARE(LedgerScheduler::entryUuid(kRuleUuid, LedgerScheduler::monthIndex(1403, 5)),
                 QStringLiteral("bfe9b02d-65a8-571f-8816-05a9c4ee4d76"));
    }

    void monthIndexRoundTrips() {
        // Months are numbered without a gap at the year end, so month 12 of 1403 plus one is month
        // 1 of 1404.
        QCOMPARE(LedgerScheduler::monthIndex(1403, 12) + 1, LedgerScheduler::monthIndex(1404, 1));
        QCOMPARE(LedgerScheduler::monthIndexOf(jalali(1403, 5, 31)),
                 LedgerScheduler::monthIndex(1403, 5));
        // Month 12 is the edge when an index is turned back into a date: an off-by-one would land
        // in the next year.
        const LedgerEntry e = LedgerScheduler::entryFor(rule(jalali(1403, 1, 1)),
                                                        LedgerScheduler::monthIndex(1403, 12));
        QCOMPARE(Jalali::fromGregorian(e.date.date()), (JalaliDate{1403, 12, 5}));
    }

    // The rule always asks for day 31, and the day column holds what is left after clamping: 31 in
    // months 1 to 6, 30 in months 7 to 11, and 29 or 30 in month 12.
    void dayIsClampedToTheMonthLength_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("Farvardin") << 1403 << 1 << 31;
        QTest::newRow("Shahrivar") << 1403 << 6 << 31;
        QTest::newRow("Mehr") << 1403 << 7 << 30;
        QTest::newRow("Bahman") << 1403 << 11 << 30;
        QTest::newRow("Esfand, leap 1403") << 1403 << 12 << 30;
        QTest::newRow("Esfand, 1404") << 1404 << 12 << 29;
    }
    void dayIsClampedToTheMonthLength() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        // The row that expects day 30 in month 12 of 1403 holds only if that year is a leap year.
        QCOMPARE(Jalali::isLeapYear(1403), true);
        const LedgerEntry e = LedgerScheduler::entryFor(rule(jalali(1400, 1, 1), {}, 31),
                                                        LedgerScheduler::monthIndex(year, month));
        QCOMPARE(Jalali::fromGregorian(e.date.date()), (JalaliDate{year, month, day}));
        QCOMPARE(e.date.time(), QTime(0, 0));
    }

    void dayBelowOneIsTheFirst() {
        const LedgerEntry e = LedgerScheduler::entryFor(rule(jalali(1400, 1, 1), {}, 0),
                                                        LedgerScheduler::monthIndex(1403, 7));
        QCOMPARE(Jalali::fromGregorian(e.date.date()), (JalaliDate{1403, 7, 1}));
    }

    void entryCarriesTheRule() {
        givenTodayIs(1403, 5, 10);
        ledgerRulesRepoProvider().save(rule(jalali(1403, 5, 20)));
        // The start month gets its entry though its day (5) is before the start day (20).
        QCOMPARE(materialise(), 1);
        const LedgerEntry e = ledgerEntriesRepoProvider().items().front();
        QCOMPARE(e.uuid, QStringLiteral("bfe9b02d-65a8-571f-8816-05a9c4ee4d76"));
        QCOMPARE(e.kind, LedgerKind::expense);
        QCOMPARE(e.title, QStringLiteral("Rent"));
        QCOMPARE(e.amount, 12'000'000);
        QCOMPARE(e.category, LedgerCategory::rent);
        QCOMPARE(e.paid, false);
        QCOMPARE(e.ruleUuid, std::optional<QString>(kRuleUuid));
        QCOMPARE(e.remindDaysBefore, 3);
        QCOMPARE(e.note, QStringLiteral("flat"));
        QCOMPARE(Jalali::fromGregorian(e.date.date()), (JalaliDate{1403, 5, 5}));
        QVERIFY(LocalStore::record("ledger_entries", e.uuid)->dirty);
    }

    // The current month counts in full: today is day 3 of month 2, yet the entry for day 31 of
    // that month is already made. Months 11 and 12 of 1403 and 1 and 2 of 1404 give the four.
    void entriesRunAcrossTheYearEndUpToThisMonth() {
        givenTodayIs(1404, 2, 3);
        ledgerRulesRepoProvider().save(rule(jalali(1403, 11, 15), {}, 31));
        QCOMPARE(materialise(), 4);
        QCOMPARE(entryDates(),
                 (QList<JalaliDate>{{1403, 11, 30}, {1403, 12, 30}, {1404, 1, 31}, {1404, 2, 31}}));
        QCOMPARE(materialise(), 0);  // a second run finds every month made
    }

    // The start falls in month 12 of 1402, but a run reaches back only twelve months before the
    // current one. From month 8 of 1403 to month 8 of 1404 makes thirteen, and the older months
    // stay empty.
    void aLongAbsenceFillsInThirteenMonths() {
        givenTodayIs(1404, 8, 1);
        ledgerRulesRepoProvider().save(rule(jalali(1404, 8, 1).addMonths(-20)));
        QCOMPARE(materialise(), 13);
        const QList<JalaliDate> dates = entryDates();
        QCOMPARE(dates.first(), (JalaliDate{1403, 8, 5}));
        QCOMPARE(dates.last(), (JalaliDate{1404, 8, 5}));
    }

    // The end is compared by month, not by day: the rule ends on day 2 of month 3, and the entry
    // for day 5 of that month is still made.
    void nothingAfterTheEndMonth() {
        givenTodayIs(1404, 6, 1);
        ledgerRulesRepoProvider().save(rule(jalali(1404, 1, 10), jalali(1404, 3, 2)));
        QCOMPARE(materialise(), 3);
        QCOMPARE(entryDates().last(), (JalaliDate{1404, 3, 5}));
    }

    void aRuleStartingLaterMakesNothingYet() {
        givenTodayIs(1404, 6, 1);
        ledgerRulesRepoProvider().save(rule(jalali(1404, 7, 1)));
        QCOMPARE(materialise(), 0);
    }

    void inactiveOrZeroRulesMakeNothing_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("amount");
        // The casts are needed because Qt Test requires a streamed value to have exactly the
        // column's type, here qint64.
        QTest::newRow("paused") << false << qint64(500);
        QTest::newRow("amount 0") << true << qint64(0);
        QTest::newRow("negative") << true << qint64(-5);
    }
    void inactiveOrZeroRulesMakeNothing() {
        QFETCH(bool, active);
        QFETCH(qint64, amount);
        givenTodayIs(1404, 6, 1);
        // This rule would otherwise have six months due, 1 to 6, so a result of 0 comes from the
        // row's values alone.
        LedgerRule r = rule(jalali(1404, 1, 1));
        r.active = active;
        r.amount = amount;
        ledgerRulesRepoProvider().save(r);
        QCOMPARE(materialise(), 0);
        QVERIFY(ledgerEntriesRepoProvider().items().empty());
    }

    // "rent" does not parse as a uuid, so it cannot be the namespace for entry uuids; the rule
    // yields nothing.
    void aRuleWithoutAUuidKeyMakesNothing() {
        givenTodayIs(1404, 2, 1);
        LedgerRule r = rule(jalali(1404, 1, 1));
        r.uuid = QStringLiteral("rent");
        ledgerRulesRepoProvider().save(r);
        QCOMPARE(materialise(), 0);
    }

    void pauseAndResumeFillsTheGap() {
        givenTodayIs(1404, 2, 1);
        LedgerRule r = rule(jalali(1404, 1, 1));
        ledgerRulesRepoProvider().save(r);
        QCOMPARE(materialise(), 2);

        r.active = false;
        ledgerRulesRepoProvider().save(r);
        givenTodayIs(1404, 4, 1);
        QCOMPARE(materialise(), 0);

        // Months that passed during the pause are made up on resuming. Months 1 and 2 already have
        // entries, so only 3 and 4 are new.
        r.active = true;
        ledgerRulesRepoProvider().save(r);
        QCOMPARE(materialise(), 2);  // Khordad and Tir
        QCOMPARE(entryDates().size(), 4);
    }

    void aDeletedOrChangedEntryIsNotMadeAgain() {
        givenTodayIs(1404, 3, 1);
        ledgerRulesRepoProvider().save(rule(jalali(1404, 1, 1)));
        QCOMPARE(materialise(), 3);
        auto& entries = ledgerEntriesRepoProvider();
        // Copied, because the uuid is still needed after the entry has been removed.
        const LedgerEntry first = entries.items().front();
        entries.remove(first.uuid);
        LedgerEntry changed = entries.items().front();
        changed.amount = 1;
        entries.save(changed);

        QCOMPARE(materialise(), 0);
        QCOMPARE(entries.items().size(), size_t(2));
        // Removal leaves the record in the store marked as deleted, while items() drops from three
        // to two. The run above did not make that month again.
        QVERIFY(LocalStore::record("ledger_entries", first.uuid)->deleted);
        QCOMPARE(entries.byUuid(changed.uuid)->amount, 1);
    }

    void twoDevicesMakeTheIdenticalEntries() {
        givenTodayIs(1404, 3, 20);
        const LedgerRule r = rule(jalali(1404, 1, 1), {}, 31);
        ledgerRulesRepoProvider().save(r);
        QCOMPARE(materialise(), 3);
        // Copied before the providers are reset, so the first device's entries remain for
        // comparison. The fixed date stays in force for the second device too.
        std::vector<LedgerEntry> first = ledgerEntriesRepoProvider().items();

        // A second device: another store, the same synced rule.
        Providers::resetForTesting();
        openStore();
        ledgerRulesRepoProvider().save(r);
        QCOMPARE(materialise(), 3);
        std::vector<LedgerEntry> second = ledgerEntriesRepoProvider().items();
        QCOMPARE(second.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            QCOMPARE(second[i].uuid, first[i].uuid);
            // Compares the whole serialised entry, so a random value in any stored field would
            // show up as a difference between devices.
            QCOMPARE(second[i].toMap().dump(), first[i].toMap().dump());
        }
    }

    // The rule covers months 1 to 12 of 1404. The current position is held within 1 to 12, so a
    // date three months before the start still gives 1 and one after the end gives 12.
    void progressOfARuleWithAnEnd_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("remaining");
        QTest::newRow("month 4") << jalali(1404, 4, 15) << 4 << 8;
        QTest::newRow("before the start") << jalali(1403, 10, 1) << 1 << 11;
        QTest::newRow("after the end") << jalali(1405, 3, 1) << 12 << 0;
    }
    void progressOfARuleWithAnEnd() {
        QFETCH(QDateTime, now);
        QFETCH(int, current);
        QFETCH(int, remaining);
        LedgerRule r = rule(jalali(1404, 1, 10), jalali(1404, 12, 1));
        r.amount = 1000;
        const auto progress = LedgerProgress::of(r, now);
        QVERIFY(progress);
        QCOMPARE(progress->total, 12);
        QCOMPARE(progress->current, current);
        QCOMPARE(progress->remaining, remaining);
        // Remaining leaves out the current month: in month 4 it is 12 - 4 = 8, which makes 8000 at
        // 1000 a month.
        QCOMPARE(progress->remainingAmount, 1000 * remaining);
    }

    // Without an end there is no total to measure against, and an end in month 2 before a start in
    // month 3 leaves no months at all; both give an empty result.
    void noProgressWithoutAnEndOrWithTheEndFirst() {
        QVERIFY(!LedgerProgress::of(rule(jalali(1404, 1, 1)), jalali(1404, 2, 1)));
        QVERIFY(
            !LedgerProgress::of(rule(jalali(1404, 3, 1), jalali(1404, 2, 28)), jalali(1404, 2, 1)));
    }
};

KORVALT_TEST_GUILESS_MAIN(TestLedgerScheduler)

}  // namespace tst_ledger_scheduler
#include "tst_ledger_scheduler.moc"
