/*
 * Keeps the tracked seconds of each task as running totals beside the time-entry repository. A
 * model reset adds everything up in one pass; inserted, changed and removed rows instead take an
 * entry's old seconds off its task and add the new ones. Each such batch notes a task's sum before
 * first touching it, and announce compares the two at the end, so listeners hear once per task and
 * only of a real difference. The entry index needed for this is built from the last summed list
 * when the first row change arrives.
 */
#include "core/shared/time_entry_sums.h"

#include "core/utils/provider_registry.h"

#include <QMetaMethod>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// A sum at either end may have lost seconds to pinning, so it no longer tells what its entries add
// up to.
bool saturated(qint64 sum) {
    return sum == std::numeric_limits<qint64>::max() || sum == std::numeric_limits<qint64>::min();
}

// The 128 bits of a uuid written as 36 lower-case hex digits and dashes, or
// false for any other text (which keeps its own key as text).
bool uuidBits(const QString& text, quint64& high, quint64& low) {
    if (text.size() != 36) return false;
    const char16_t *c = reinterpret_cast<const char16_t *>(text.utf16());
    quint64 parts[2] = {0, 0};
    int digits = 0;
    for (int i = 0; i < 36; ++i) {
        const char16_t ch = c[i];
        // Upper-case digits are refused further down, so two different texts never yield the same
        // bits and the bits can stand for the text.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (ch != u'-') return false;
            continue;
        }
        quint64 v = 0;
        if (ch >= u'0' && ch <= u'9')
            v = ch - u'0';
        else if (ch >= u'a' && ch <= u'f')
            v = ch - u'a' + 10;
        else
            return false;
        // The 36 characters less 4 dashes leave 32 digits: 0 to 15 fill the high half and 16 to 31
        // the low one.
        quint64& part = parts[digits++ / 16];
        part = (part << 4) | v;
    }
    high = parts[0];
    low = parts[1];
    return true;
}

// Seconds per task while the sums are first added up: a uuid's bits find
// its total in a flat table, so no entry's task is hashed or compared as
// text; other task keys go to a table by text.
class SumsByTask {
  public:
    // The capacity must be a power of two, as find wraps with a mask. For 100 expected tasks it
    // goes 64, 128, 256, the first to reach 200.
    explicit SumsByTask(std::size_t expected) {
        std::size_t capacity = 64;
        while (capacity < 2 * expected) capacity *= 2;
        m_slots.assign(capacity, Slot{});
    }

    void add(const QString& task, qint64 seconds) {
        quint64 high = 0;
        quint64 low = 0;
        if (!uuidBits(task, high, low)) {
            qint64& total = m_byText[task];
            total = saturatingAdd(total, seconds);
            return;
        }
        // Grown before find, whose reference would dangle afterwards. With 64 slots and 32 tasks
        // held, the next add doubles the table; staying at most half full guarantees the empty
        // slot that ends a search.
        if (2 * (m_totals.size() + 1) > m_slots.size()) grow();
        Slot& slot = find(high, low);
        if (slot.total < 0) {
            slot = {high, low, qint32(m_totals.size())};
            // Only the address of the text is kept, so the entries passed in must stay alive and
            // in place until take has run.
            m_totals.push_back({&task, 0});
        }
        qint64& total = m_totals[std::size_t(slot.total)].second;
        total = saturatingAdd(total, seconds);
    }

    // Empties m_byText, so it is for one use at the end. The two tables cannot share a key, since
    // a text is either readable as a uuid or not, and no insert overwrites a total.
    [[nodiscard]] QHash<QString, qint64> take(qsizetype reserve) {
        QHash<QString, qint64> out = std::move(m_byText);
        out.reserve(std::max(reserve, out.size() + qsizetype(m_totals.size())));
        for (const auto& [task, total] : m_totals) out.insert(*task, total);
        return out;
    }

  private:
    struct Slot {
        quint64 high = 0;
        quint64 low = 0;
        // Into m_totals; -1 for an empty slot.
        qint32 total = -1;
    };

    // Walks on from the hashed place to the slot with these bits or, failing that, to the empty
    // one where they belong; the caller tells them apart by total.
    Slot& find(quint64 high, quint64 low) {
        const std::size_t mask = m_slots.size() - 1;
        // The low half ends in the uuid's random bits.
        std::size_t at = std::size_t((low ^ (high >> 7)) * 0x9E3779B97F4A7C15ull >> 20) & mask;
        while (m_slots[at].total >= 0 && (m_slots[at].high != high || m_slots[at].low != low))
            at = (at + 1) & mask;
        return m_slots[at];
    }

    // Places depend on the table's size, so each filled slot is searched for anew. The indexes
    // into m_totals stay valid.
    void grow() {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
        for (const Slot& slot : old) {
            if (slot.total >= 0) find(slot.high, slot.low) = slot;
        }
    }

    std::vector<Slot> m_slots;
    // The first entry's task text and its total, in the order first seen.
    std::vector<std::pair<const QString *, qint64>> m_totals;
    QHash<QString, qint64> m_byText;
};

}  // namespace

TimeEntrySums::TimeEntrySums(EntityRepo<TimeEntry>& repo, QObject *parent)
    : QObject(parent), m_repo(repo) {
    rebuild();
    connect(&repo, &QAbstractItemModel::modelReset, this, &TimeEntrySums::rebuild);
    // Inserted and changed rows are treated alike, because take first drops whatever was known of
    // the entry. Telling waits until the whole range is in, so a task with several changed rows is
    // announced once.
    const auto takeRows = [this](int first, int last) {
        QHash<QString, qint64> before;
        QSet<QString> touched;
        for (int row = first; row <= last; ++row) take(row, touched, before);
        announce(before, touched);
    };
    connect(&repo, &QAbstractItemModel::rowsInserted, this,
            [takeRows](const QModelIndex&, int first, int last) { takeRows(first, last); });
    connect(&repo, &QAbstractItemModel::dataChanged, this,
            [takeRows](const QModelIndex& from, const QModelIndex& to) {
                takeRows(from.row(), to.row());
            });
    // Removed rows can only be read before they go.
    connect(&repo, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    drop(m_repo.get(row).value(QStringLiteral("uuid")).toString(), m_pendingTouched,
                         m_pendingBefore);
            });
    connect(&repo, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Emptied before announcing, so the next removal starts with a clean record.
        const QHash<QString, qint64> before = std::exchange(m_pendingBefore, {});
        const QSet<QString> touched = std::exchange(m_pendingTouched, {});
        announce(before, touched);
    });
}

void TimeEntrySums::take(int row, QSet<QString>& touched, QHash<QString, qint64>& before) {
    // Before anything is replaced, as the old value has to come from the list that was summed.
    indexEntries();
    const QVariantMap map = m_repo.get(row);
    const QString uuid = map.value(QStringLiteral("uuid")).toString();
    // Without this an entry edited from 60 to 90 seconds would count as 150. It also settles an
    // entry that lost its task, which returns just below with nothing added.
    drop(uuid, touched, before);
    const QVariant task = map.value(QStringLiteral("task_uuid"));
    if (task.isNull() || !task.isValid()) return;
    Entry entry{task.toString(), map.value(QStringLiteral("duration_seconds")).toLongLong()};
    // Only the first touch in a batch is noted; drop may have done so already. An entry moved from
    // one task to another leaves both noted.
    if (!before.contains(entry.task)) before.insert(entry.task, sum(entry.task));
    qint64& total = m_sums[entry.task];
    total = saturatingAdd(total, entry.seconds);
    touched.insert(entry.task);
    m_entries.insert(uuid, std::move(entry));
}

// Takes an entry out of the index and its seconds off the task; an unknown uuid, such as a new
// entry or one without a task, changes nothing. The task's key stays in m_sums, even at 0, until
// the next rebuild.
void TimeEntrySums::drop(const QString& entryUuid, QSet<QString>& touched,
                         QHash<QString, qint64>& before) {
    indexEntries();
    const auto it = m_entries.constFind(entryUuid);
    if (it == m_entries.cend()) return;
    // Copied, because erasing ends the iterator.
    const Entry entry = *it;
    m_entries.erase(it);
    if (!before.contains(entry.task)) before.insert(entry.task, sum(entry.task));
    touched.insert(entry.task);
    // The lowest qint64 has no positive counterpart, so negating it would overflow; such an entry
    // goes to the recount as well.
    qint64& total = m_sums[entry.task];
    // A pinned sum cannot be taken apart: it is summed afresh (rare).
    if (saturated(total) || entry.seconds == std::numeric_limits<qint64>::min())
        m_recount.insert(entry.task);
    else
        total = saturatingAdd(total, -entry.seconds);
}

void TimeEntrySums::indexEntries() {
    if (!m_unindexed) return;
    // The exchange clears the member, so the index is built once per rebuild.
    const EntityRepo<TimeEntry>::List list = std::exchange(m_unindexed, {});
    m_entries.reserve(qsizetype(list->size()));
    for (const TimeEntry& entry : *list) {
        // The first of a uuid kept twice, as the sums count it once.
        if (entry.taskUuid && !m_entries.contains(entry.uuid))
            m_entries.insert(entry.uuid, Entry{*entry.taskUuid, entry.durationSeconds});
    }
}

// Walks the whole index, which must be built by then; meant for the few sums that cannot be
// adjusted by a difference.
qint64 TimeEntrySums::sumFromEntries(const QString& taskUuid) const {
    qint64 total = 0;
    for (const Entry& entry : m_entries)
        if (entry.task == taskUuid) total = saturatingAdd(total, entry.seconds);
    return total;
}

void TimeEntrySums::announce(const QHash<QString, qint64>& before, const QSet<QString>& touched) {
    for (const QString& task : touched) {
        auto it = m_sums.find(task);
        // Recounting here, after all rows of the batch, reads the index in its final state and
        // replaces the provisional total left by take or drop.
        if (m_recount.contains(task) || (it != m_sums.end() && saturated(*it)))
            it = m_sums.insert(task, sumFromEntries(task));
        if (sum(task) != before.value(task, 0)) emit sumChanged(task);
    }
    m_recount.clear();
}

void TimeEntrySums::rebuild() {
    // Kept to find out afterwards which sums changed.
    const QHash<QString, qint64> old = m_sums;
    m_entries.clear();
    m_sums.clear();
    m_unindexed = m_repo.list();
    const auto& items = *m_unindexed;
    // A uuid kept twice counts once, as its removal takes it once. A list in
    // strict key order (as a load leaves it) has no uuid twice; any other
    // keeps a set of the uuids seen.
    bool inKeyOrder = m_repo.listedInKeyOrder();
    if (!inKeyOrder) {
        inKeyOrder = true;
        for (std::size_t i = 1; i < items.size() && inKeyOrder; ++i)
            inKeyOrder = items[i - 1].uuid < items[i].uuid;
    }
    QSet<QString> seen;
    if (!inKeyOrder) seen.reserve(qsizetype(items.size()));
    // The number of tasks is a guess: the last count or a quarter of the entries, whichever is
    // larger. With 8000 entries and 500 earlier tasks that is 2000, giving 4096 slots.
    SumsByTask sums(std::max(std::size_t(old.size()), items.size() / 4));
    for (const TimeEntry& entry : items) {
        if (!entry.taskUuid) continue;
        if (!inKeyOrder) {
            // An unchanged size means the uuid was there already, which saves a separate lookup.
            const qsizetype before = seen.size();
            seen.insert(entry.uuid);
            if (seen.size() == before) continue;
        }
        sums.add(*entry.taskUuid, entry.durationSeconds);
    }
    m_sums = sums.take(std::max(old.size(), qsizetype(items.size() / 4)));
    // Nobody listening: nothing to tell.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TimeEntrySums::sumChanged))) return;
    // Collected first, so no slot runs while m_sums is being walked.
    QStringList changed;
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        if (old.value(it.key(), 0) != it.value()) changed.append(it.key());
    }
    // Tasks that lost all their entries are missing from the new sums and now read as 0; one that
    // was 0 before has not changed.
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (!m_sums.contains(it.key()) && it.value() != 0) changed.append(it.key());
    }
    for (const QString& task : std::as_const(changed)) emit sumChanged(task);
}

// The sums hold the repository by reference, so it has to outlive them.
TimeEntrySums& timeEntrySumsProvider() {
    static std::unique_ptr<TimeEntrySums> slot;
    return Providers::instance(
        slot, [] { return std::make_unique<TimeEntrySums>(timeEntriesRepoProvider()); });
}

#include "moc_time_entry_sums.cpp"
