#pragma once

#include "core/db/store_events.h"
#include "core/models/stored_record.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Where the app's thread spent its processor time in the last sync, in ms:
// sending the requests and receiving their replies, reading the replies'
// text, applying what they hold to the store, and handing what was stored
// to the repositories. For the benchmarks; nothing decides on it.
struct SyncSpent {
    double requestsMs = 0;
    double readMs = 0;
    double storeMs = 0;
    double reposMs = 0;
};

// The published sync status.
struct SyncInfo {
    bool syncing = false;
    std::optional<QDateTime> lastSyncAt;
    bool lastFailed = false;
    int pendingCount = 0;

    [[nodiscard]] SyncInfo copyWith(std::optional<bool> newSyncing,
                                    std::optional<bool> newLastFailed = std::nullopt,
                                    std::optional<int> newPendingCount = std::nullopt) const {
        return {newSyncing.value_or(syncing), lastSyncAt, newLastFailed.value_or(lastFailed),
                newPendingCount.value_or(pendingCount)};
    }
    bool operator==(const SyncInfo&) const = default;
};

// Keeps the local store in step with the account on the server: one POST
// "sync" sends what changed here and brings back what changed there; further
// passes pull the rest while the server has more. Starts itself 6 s after the
// last local change, repeats a sync asked for while one ran, retries a failed
// one after 120 s, and applies nothing of a reply that arrives after a sign-out
// began. The repositories take what a whole sync stored at once, when it ends.
class SyncEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool syncing READ syncing NOTIFY infoChanged)
    Q_PROPERTY(bool lastFailed READ lastFailed NOTIFY infoChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY infoChanged)
    Q_PROPERTY(QDateTime lastSyncAt READ lastSyncAtOrNull NOTIFY infoChanged)

  public:
    using Ms = std::chrono::milliseconds;
    struct Timings {
        Ms debounce{6'000};
        Ms repeat{2'000};
        Ms retry{120'000};
        // The retry gives way to a sync that started this recently.
        Ms retryMinInterval{10'000};
    };
    static constexpr int kBatchLimit = 500;
    static constexpr Ms kStaleInterval{30'000};

    // No default: the QML engine would take it over create() and make a
    // second, unparented holder of its own.
    explicit SyncEngine(QObject *parent);
    static SyncEngine *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const SyncInfo& info() const { return m_info; }
    [[nodiscard]] bool syncing() const { return m_info.syncing; }
    [[nodiscard]] bool lastFailed() const { return m_info.lastFailed; }
    [[nodiscard]] int pendingCount() const { return m_info.pendingCount; }
    [[nodiscard]] QDateTime lastSyncAtOrNull() const {
        return m_info.lastSyncAt.value_or(QDateTime());
    }

    // True when a whole sync finished; false when one was running already,
    // nobody is signed in, it failed, or the session changed meanwhile.
    QCoro::Task<bool> sync();
    // sync(), unless one started less than minInterval ago (device clock).
    QCoro::Task<bool> syncIfStale(Ms minInterval = kStaleInterval);
    // After every local save or removal.
    void noteLocalChange();
    void resetForLogout();

    // Fire-and-forget sync for views and timers.
    Q_INVOKABLE void requestSync();
    // Fire-and-forget syncIfStale() with the default interval (the app's return).
    Q_INVOKABLE void requestSyncIfStale();

    void setTimings(const Timings& timings) { m_timings = timings; }
    [[nodiscard]] const Timings& timings() const { return m_timings; }
    [[nodiscard]] const QTimer& debounceTimer() const { return m_debounce; }
    [[nodiscard]] const QTimer& retryTimer() const { return m_retry; }
    [[nodiscard]] const SyncSpent& lastSpent() const { return m_spent; }

  signals:
    void infoChanged();

  private:
    QCoro::Task<bool> runSync();
    // Applies one reply's text, noting what it stored in `stored`; gives
    // has_more. Throws on a reply it cannot trust.
    bool applyReply(
        const QByteArray& text,
        const std::vector<std::pair<QString, std::vector<std::pair<QString, std::int64_t>>>>& sent,
        StoredCollections& stored);
    void publish(SyncInfo info);
    void scheduleRetry();
    void startDebounce(Ms interval);
    void fail();

    SyncInfo m_info;
    SyncSpent m_spent;
    Timings m_timings;
    std::optional<QDateTime> m_lastAttempt;
    QTimer m_debounce;
    QTimer m_retry;
    bool m_again = false;
    // Which sync owns the syncing flag: a stale one must not clear a newer one's.
    quint64 m_run = 0;
};

SyncEngine& syncEngineProvider();
