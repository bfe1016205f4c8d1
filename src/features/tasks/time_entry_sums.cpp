#include "features/tasks/time_entry_sums.h"

#include "core/providers/provider_registry.h"

#include <memory>

TimeEntrySums::TimeEntrySums(EntityRepo<TimeEntry>& repo, QObject *parent)
    : QObject(parent), m_repo(repo) {
    rebuild();
    connect(&repo, &QAbstractItemModel::modelReset, this, &TimeEntrySums::rebuild);
    connect(&repo, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                QSet<QString> touched;
                for (int row = first; row <= last; ++row)
                    take(m_repo.items()[std::size_t(row)], touched);
                resum(touched);
            });
    connect(&repo, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                QSet<QString> touched;
                for (int row = from.row(); row <= to.row(); ++row) {
                    const TimeEntry& entry = m_repo.items()[std::size_t(row)];
                    drop(entry.uuid, touched);
                    take(entry, touched);
                }
                resum(touched);
            });
    // The removed rows can only be read before they go.
    connect(&repo, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row)
                    m_removing.insert(m_repo.items()[std::size_t(row)].uuid);
            });
    connect(&repo, &QAbstractItemModel::rowsRemoved, this, [this] {
        QSet<QString> touched;
        for (const QString& uuid : std::as_const(m_removing)) drop(uuid, touched);
        m_removing.clear();
        resum(touched);
    });
}

void TimeEntrySums::take(const TimeEntry& entry, QSet<QString>& touched) {
    if (!entry.taskUuid) return;
    m_entries.insert(entry.uuid, {*entry.taskUuid, entry.durationSeconds});
    m_byTask[*entry.taskUuid].insert(entry.uuid);
    touched.insert(*entry.taskUuid);
}

void TimeEntrySums::drop(const QString& entryUuid, QSet<QString>& touched) {
    const auto it = m_entries.constFind(entryUuid);
    if (it == m_entries.cend()) return;
    const QString task = it->first;
    m_entries.erase(it);
    auto byTask = m_byTask.find(task);
    if (byTask != m_byTask.end()) {
        byTask->remove(entryUuid);
        if (byTask->isEmpty()) m_byTask.erase(byTask);
    }
    touched.insert(task);
}

void TimeEntrySums::resum(const QSet<QString>& touched) {
    QStringList changed;
    for (const QString& task : touched) {
        // Summed afresh: a saturated total cannot be taken apart again.
        qint64 total = 0;
        for (const QString& entry : m_byTask.value(task))
            total = saturatingAdd(total, m_entries.value(entry).second);
        const qint64 old = m_sums.value(task, 0);
        if (total == 0 && !m_byTask.contains(task))
            m_sums.remove(task);
        else
            m_sums.insert(task, total);
        if (total != old) changed.append(task);
    }
    for (const QString& task : std::as_const(changed)) emit sumChanged(task);
}

void TimeEntrySums::rebuild() {
    const QHash<QString, qint64> old = m_sums;
    m_entries.clear();
    m_byTask.clear();
    m_sums.clear();
    const auto& items = m_repo.items();
    m_entries.reserve(qsizetype(items.size()));
    for (const TimeEntry& entry : items) {
        if (!entry.taskUuid) continue;
        // A duplicated entry uuid counts once, as the list's first wins elsewhere.
        if (m_entries.contains(entry.uuid)) continue;
        m_entries.insert(entry.uuid, {*entry.taskUuid, entry.durationSeconds});
        m_byTask[*entry.taskUuid].insert(entry.uuid);
        qint64& sum = m_sums[*entry.taskUuid];
        sum = saturatingAdd(sum, entry.durationSeconds);
    }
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
