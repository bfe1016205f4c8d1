#pragma once

#include "core/models/models.h"
#include "core/notifications/reminder_time.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QQmlEngine;
class QJSEngine;

// What a re-plan of the reminders is made from, read at one moment.
struct ReminderInputs {
    bool enabled = true;
    ReminderTime time;
    bool signedIn = false;
    std::shared_ptr<const std::vector<TaskItem>> tasks;
    std::shared_ptr<const std::vector<Invoice>> invoices;
    std::shared_ptr<const std::vector<Project>> projects;
    std::shared_ptr<const std::vector<LedgerEntry>> ledgerEntries;
};

// Re-plans the due-date reminders 1 s after the last of a burst of changes
// (the switch, the time, the sign-in state, tasks, invoices, projects, ledger
// entries), and at once on flush(). A re-plan always uses the latest values.
class ReminderScheduler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int runs READ runs NOTIFY runsChanged)

  public:
    static constexpr int kDelayMs = 1000;

    using Source = std::function<ReminderInputs()>;
    using Job = std::function<QCoro::Task<void>()>;

    static ReminderScheduler *create(QQmlEngine *, QJSEngine *);

    // A scheduler over any source; call rebuild() whenever one of its values changes.
    explicit ReminderScheduler(Source source, QObject *parent = nullptr);

    // Reads the source again and restarts the 1 s wait (or drops the job
    // while reminders are off or nobody is signed in).
    void rebuild();
    // Re-plans now from the latest values; nothing while no job is pending.
    QCoro::Task<void> flush();
    // For views and app-state hooks: flush() without waiting.
    Q_INVOKABLE void flushNow();

    // Re-plans armed so far.
    [[nodiscard]] int runs() const { return m_runs; }
    [[nodiscard]] bool waiting() const { return m_timer.isActive(); }
    [[nodiscard]] bool hasPendingJob() const { return bool(m_pending); }

  signals:
    void runsChanged();

  private:
    friend ReminderScheduler& reminderSchedulerProvider();
    static QCoro::Task<void> run(Job job);

    Source m_source;
    int m_runs = 0;
    QTimer m_timer;
    Job m_pending;
};

// The app's scheduler, watching the app's holders and repositories.
ReminderScheduler& reminderSchedulerProvider();
