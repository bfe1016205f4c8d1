#include "core/accounts/ledger.h"

#include "core/db/local_store.h"
#include "core/repos/repos.h"
#include "core/utils/jalali.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <vector>

namespace {
int yearOf(int index) {
    // Floor division: the index of a year before 1 is negative.
    return index >= 0 ? index / 12 : -((-index + 11) / 12);
}
int monthOf(int index) {
    return index - yearOf(index) * 12 + 1;
}
}  // namespace

int LedgerScheduler::monthIndexOf(const QDateTime& time) {
    const JalaliDate jalali = Jalali::fromGregorian(time.date());
    return monthIndex(jalali.year, jalali.month);
}

QString LedgerScheduler::entryUuid(const QString& ruleUuid, int monthIndex) {
    const QString name = QStringLiteral("%1-%2")
                             .arg(yearOf(monthIndex))
                             .arg(monthOf(monthIndex), 2, 10, QLatin1Char('0'));
    return QUuid::createUuidV5(QUuid::fromString(ruleUuid), name).toString(QUuid::WithoutBraces);
}

LedgerEntry LedgerScheduler::entryFor(const LedgerRule& rule, int monthIndex) {
    const int year = yearOf(monthIndex);
    const int month = monthOf(monthIndex);
    const int day = int(std::clamp<qint64>(rule.dayOfMonth, 1, Jalali::monthLength(year, month)));
    LedgerEntry entry;
    entry.uuid = entryUuid(rule.uuid, monthIndex);
    entry.kind = rule.kind;
    entry.title = rule.title;
    entry.amount = rule.amount;
    entry.category = rule.category;
    entry.date = QDateTime(Jalali::toGregorian(year, month, day), QTime(0, 0));
    entry.paid = false;
    entry.ruleUuid = rule.uuid;
    entry.remindDaysBefore = rule.remindDaysBefore;
    entry.note = rule.note;
    return entry;
}

QCoro::Task<int> LedgerScheduler::materialise(EntityRepo<LedgerEntry>& entries,
                                              EntityRepo<LedgerRule>& rules) {
    const int current = monthIndexOf(DeviceClock::now());
    const QString collection = QString::fromLatin1(LedgerEntry::kCollection);
    // Saving entries never changes the rules' list; hold it anyway.
    const auto ruleList = rules.list();
    // Listed at once: a save each would walk the list once per entry.
    std::vector<LedgerEntry> made;
    // A key made here is stored only at the end; a rule listed twice makes it once.
    QSet<QString> madeKeys;
    for (const LedgerRule& rule : *ruleList) {
        if (!rule.active || rule.amount < 1) continue;
        // A key that is not a uuid would make the nil namespace, shared by
        // every such rule: their entries would collide month by month.
        if (!LocalStore::isSyncableUuid(rule.uuid)) continue;
        const int first = std::max(monthIndexOf(rule.startDate), current - kMonthsBack);
        int last = current;
        if (rule.endDate) last = std::min(last, monthIndexOf(*rule.endDate));
        for (int index = first; index <= last; ++index) {
            const QString key = entryUuid(rule.uuid, index);
            // A tombstone counts: what the user deleted stays deleted.
            if (madeKeys.contains(key) || LocalStore::record(collection, key)) continue;
            madeKeys.insert(key);
            made.push_back(entryFor(rule, index));
        }
    }
    entries.saveAll(made);
    co_return int(made.size());
}

QCoro::Task<int> LedgerScheduler::materialise() {
    co_return co_await materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider());
}

std::optional<LedgerProgress> LedgerProgress::of(const LedgerRule& rule, const QDateTime& now) {
    if (!rule.endDate) return std::nullopt;
    const int start = LedgerScheduler::monthIndexOf(rule.startDate);
    const int total = LedgerScheduler::monthIndexOf(*rule.endDate) - start + 1;
    if (total <= 0) return std::nullopt;
    const int sofar = std::max(1, LedgerScheduler::monthIndexOf(now) - start + 1);
    LedgerProgress progress;
    progress.total = total;
    progress.current = std::min(sofar, total);
    progress.remaining = total - progress.current;
    // Saturates: a wrapped product would show an absurd amount as negative.
    if (__builtin_mul_overflow(rule.amount, qint64(progress.remaining),
                               &progress.remainingAmount)) {
        progress.remainingAmount = rule.amount < 0 ? std::numeric_limits<qint64>::min()
                                                   : std::numeric_limits<qint64>::max();
    }
    return progress;
}
