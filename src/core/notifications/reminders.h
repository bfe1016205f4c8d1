#pragma once

#include "core/models/models.h"
#include "core/notifications/reminder_time.h"
#include "core/platform/local_notifications.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The user's deadlines as local notifications of the system. Every due-date
// reminder carries the id of its record, so a re-plan replaces or prunes it;
// two ids are fixed.
class Reminders {
  public:
    static constexpr int kTimerCheckId = 1;
    static constexpr int kTestId = 2;
    static constexpr int kMaxTasks = 30;
    static constexpr int kMaxInvoices = 20;
    static constexpr int kMaxLedgerEntries = 10;

    using ProjectName = std::function<QString(const std::optional<QString>& projectUuid)>;

    // True when the system lets the app show alerts.
    static QCoro::Task<bool> requestPermission();
    static QCoro::Task<void> scheduleTimerCheck(std::chrono::milliseconds delay, QString name);
    static QCoro::Task<void> cancelTimerCheck();
    // Plans the soonest due-date reminders at `time` on their day and cancels
    // every other planned one except the fixed ids.
    static QCoro::Task<void> rescheduleDueDates(ReminderTime time, std::vector<TaskItem> tasks,
                                                std::vector<Invoice> invoices,
                                                std::vector<LedgerEntry> ledgerEntries,
                                                ProjectName projectName);
    // As above over lists that are never changed once made (a repository's):
    // held while the plan is made, not copied.
    template <class T>
    using SharedList = std::shared_ptr<const std::vector<T>>;
    static QCoro::Task<void> rescheduleDueDates(ReminderTime time, SharedList<TaskItem> tasks,
                                                SharedList<Invoice> invoices,
                                                SharedList<LedgerEntry> ledgerEntries,
                                                ProjectName projectName);
    static QCoro::Task<void> cancelAll();
    static QCoro::Task<int> pendingCount();
    static bool openSystemSettings();
    // A test notification five seconds ahead; true when planned.
    static QCoro::Task<bool> sendTest();

    // The last failure to initialise or to get the permission, if any.
    [[nodiscard]] static std::optional<QString> lastError() { return s_lastError; }

    // The notification id of a record: a 30-bit hash of its uuid text.
    [[nodiscard]] static int idFor(const QString& uuid);

    // Forgets the facility's state (tests install a fresh facility first).
    static void resetForTesting();

  private:
    static QCoro::Task<bool> ensureInitialised();
    static QCoro::Task<void> schedule(int id, QString title, QString body, QDateTime when);
    static QCoro::Task<void> pruneReminders(QSet<int> keep);
    // The due-date notifications a re-plan makes, soonest first per kind.
    [[nodiscard]] static std::vector<PlannedNotification> dueDatePlan(
        const ReminderTime& time, const QDateTime& now, const std::vector<TaskItem>& tasks,
        const std::vector<Invoice>& invoices, const std::vector<LedgerEntry>& ledgerEntries,
        const ProjectName& projectName);
    [[nodiscard]] static QDateTime at(const QDateTime& when) { return when.toUTC(); }

    static inline bool s_started = false;
    static inline bool s_ready = false;
    static inline std::optional<QString> s_lastError;
};
