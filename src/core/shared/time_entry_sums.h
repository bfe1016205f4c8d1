#pragma once

#include "core/models/models.h"
#include "core/repos/repos.h"

#include <QHash>
#include <QObject>
#include <QSet>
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
    struct Entry {
        QString task;
        qint64 seconds = 0;
    };
    void rebuild();
    // The entry index, made from the list the sums were last built from on
    // the first change after that: building the sums alone is a third of
    // the work, and most lists are never changed before the next reload.
    void indexEntries();
    // Rows are read through the model, which is right also in the middle of
    // a sync's merge; the entry's old value comes from m_entries.
    void take(int row, QSet<QString>& touched, QHash<QString, qint64>& before);
    void drop(const QString& entryUuid, QSet<QString>& touched, QHash<QString, qint64>& before);
    [[nodiscard]] qint64 sumFromEntries(const QString& taskUuid) const;
    void announce(const QHash<QString, qint64>& before, const QSet<QString>& touched);

    EntityRepo<TimeEntry>& m_repo;
    // entry uuid -> its task and seconds, for entries with a task; made
    // from m_unindexed when that is set.
    QHash<QString, Entry> m_entries;
    EntityRepo<TimeEntry>::List m_unindexed;
    QHash<QString, qint64> m_sums;
    QSet<QString> m_recount;
    // What rowsAboutToBeRemoved took away, announced once the rows are gone.
    QSet<QString> m_pendingTouched;
    QHash<QString, qint64> m_pendingBefore;
};

TimeEntrySums& timeEntrySumsProvider();
