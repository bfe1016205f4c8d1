/*
 * Keeps a running total of seconds per task and says which totals changed. A full pass over the
 * repository's list builds the totals; after that each inserted, changed or removed row is added
 * or subtracted on its own. Each row handler notes a task's total before touching it, applies the
 * rows, then lets announce compare old with new. m_seen holds the list as last counted, since a
 * change signal arrives when the repository already has the new values.
 */
#include "features/tasks/time_entry_sums.h"

#include "core/providers/provider_registry.h"

#include <QSet>

#include <limits>
#include <memory>

namespace {

// A total that lands exactly on an end counts as pinned too; that costs only a recount.
bool saturated(qint64 sum) {
    return sum == std::numeric_limits<qint64>::max() || sum == std::numeric_limits<qint64>::min();
}

}  // namespace

TimeEntrySums::TimeEntrySums(EntityRepo<TimeEntry>& repo, QObject *parent)
    : QObject(parent), m_repo(repo) {
    // Runs before the connections so that m_seen is set by the time a changed row is looked up in
    // it.
    rebuild();
    connect(&repo, &QAbstractItemModel::modelReset, this, &TimeEntrySums::rebuild);
    connect(&repo, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                QHash<QString, qint64> before;
                QSet<QString> touched;
                for (int row = first; row <= last; ++row) {
                    const TimeEntry& entry = m_repo.items()[std::size_t(row)];
                    // Only the first sight of a task is noted: a later row of the same batch would
                    // read a total already changed.
                    if (entry.taskUuid && !before.contains(*entry.taskUuid))
                        before.insert(*entry.taskUuid, sum(*entry.taskUuid));
                    add(entry, touched);
                }
                m_seen = m_repo.list();
                announce(before, touched);
            });
    connect(&repo, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                QHash<QString, qint64> before;
                QSet<QString> touched;
                for (int row = from.row(); row <= to.row(); ++row) {
                    const TimeEntry& old = (*m_seen)[std::size_t(row)];
                    const TimeEntry& now = m_repo.items()[std::size_t(row)];
                    // An entry may move from one task to another, so both totals are noted before
                    // either is altered.
                    for (const auto& task : {old.taskUuid, now.taskUuid})
                        if (task && !before.contains(*task)) before.insert(*task, sum(*task));
                    subtract(old, touched);
                    add(now, touched);
                }
                m_seen = m_repo.list();
                announce(before, touched);
            });
    // Removed rows are still in the list at this point.
    connect(&repo, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                QHash<QString, qint64> before;
                QSet<QString> touched;
                for (int row = first; row <= last; ++row) {
                    const TimeEntry& old = m_repo.items()[std::size_t(row)];
                    if (old.taskUuid && !before.contains(*old.taskUuid))
                        before.insert(*old.taskUuid, sum(*old.taskUuid));
                    subtract(old, touched);
                }
                // The totals are already lowered here, but the announcement waits for rowsRemoved,
                // as a recount must read a list without these rows.
                m_pending = {before, touched};
            });
    connect(&repo, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_seen = m_repo.list();
        // Emptied before announcing, so a removal started by a listener finds no leftovers.
        auto [before, touched] = std::move(m_pending);
        m_pending = {};
        announce(before, touched);
    });
}

void TimeEntrySums::add(const TimeEntry& entry, QSet<QString>& touched) {
    if (!entry.taskUuid) return;
    qint64& total = m_sums[*entry.taskUuid];
    total = saturatingAdd(total, entry.durationSeconds);
    touched.insert(*entry.taskUuid);
}

void TimeEntrySums::subtract(const TimeEntry& entry, QSet<QString>& touched) {
    if (!entry.taskUuid) return;
    touched.insert(*entry.taskUuid);
    auto it = m_sums.find(*entry.taskUuid);
    // Negating the smallest qint64 overflows, hence its place beside pinned totals. With entries
    // of max and 10 the total is pinned at max; taking 10 off would give max - 10, though max is
    // what remains.
    if (it == m_sums.end()) return;
    // A pinned sum cannot be taken apart: it is summed afresh (rare).
    if (saturated(*it) || entry.durationSeconds == std::numeric_limits<qint64>::min())
        m_recount.insert(*entry.taskUuid);
    else
        *it = saturatingAdd(*it, -entry.durationSeconds);
}

qint64 TimeEntrySums::sumFromList(const QString& taskUuid) const {
    qint64 total = 0;
    for (const TimeEntry& entry : m_repo.items())
        if (entry.taskUuid == taskUuid) total = saturatingAdd(total, entry.durationSeconds);
    return total;
}

void TimeEntrySums::announce(const QHash<QString, qint64>& before, const QSet<QString>& touched) {
    for (const QString& task : touched) {
        qint64& total = m_sums[task];
        // Recounting replaces whatever subtract and add left in the total, in the same list order
        // that rebuild uses.
        if (m_recount.contains(task) || saturated(total)) total = sumFromList(task);
        if (total != before.value(task, 0)) emit sumChanged(task);
    }
    m_recount.clear();
}

void TimeEntrySums::rebuild() {
    const QHash<QString, qint64> old = m_sums;
    m_seen = m_repo.list();
    m_sums.clear();
    m_sums.reserve(old.size() > 0 ? old.size() : qsizetype(m_seen->size() / 4 + 1));
    for (const TimeEntry& entry : *m_seen) {
        if (!entry.taskUuid) continue;
        qint64& total = m_sums[*entry.taskUuid];
        total = saturatingAdd(total, entry.durationSeconds);
    }
    // Changes are collected first and emitted last, so listeners read finished totals. A missing
    // task counts as 0: one that appears or vanishes with a total of 0 is not announced.
    QStringList changed;
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        if (old.value(it.key(), 0) != it.value()) changed.append(it.key());
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (!m_sums.contains(it.key()) && it.value() != 0) changed.append(it.key());
    }
    for (const QString& task : std::as_const(changed)) emit sumChanged(task);
}

TimeEntrySums& timeEntrySumsProvider() {
    static std::unique_ptr<TimeEntrySums> slot;
    return Providers::instance(
        slot, [] { return std::make_unique<TimeEntrySums>(timeEntriesRepoProvider()); });
}
