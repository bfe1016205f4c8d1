#pragma once

#include "core/models/models.h"
#include "core/repos/repos.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <limits>

// Tracked time is summed like money: 64-bit, checked, and pinned at the
// ends instead of wrapping (synced records may hold anything).
[[nodiscard]] inline qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

[[nodiscard]] inline qint64 saturatingMul(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min()
                              : std::numeric_limits<qint64>::max();
}

// Task uuid -> seconds of its time entries, kept in step with the time-entry
// repository row by row, so one entry saved or removed touches one sum and
// only that task's watchers hear of it.
class TimeEntrySums : public QObject {
    Q_OBJECT

  public:
    explicit TimeEntrySums(EntityRepo<TimeEntry>& repo, QObject *parent = nullptr);

    // 0 for a task without entries.
    [[nodiscard]] qint64 sum(const QString& taskUuid) const { return m_sums.value(taskUuid, 0); }
    [[nodiscard]] qsizetype taskCount() const { return m_sums.size(); }

  signals:
    // Only for a task whose sum really changed.
    void sumChanged(const QString& taskUuid);

  private:
    void rebuild();
    void take(const TimeEntry& entry, QSet<QString>& touched);
    void drop(const QString& entryUuid, QSet<QString>& touched);
    void resum(const QSet<QString>& touched);

    EntityRepo<TimeEntry>& m_repo;
    // entry uuid -> (task uuid, seconds), for entries with a task.
    QHash<QString, std::pair<QString, qint64>> m_entries;
    // task uuid -> its entries' uuids
    QHash<QString, QSet<QString>> m_byTask;
    QHash<QString, qint64> m_sums;
    QSet<QString> m_removing;
};

TimeEntrySums& timeEntrySumsProvider();
