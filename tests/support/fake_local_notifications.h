#pragma once

#include "core/platform/local_notifications.h"

#include <QSet>

#include <map>

// The notification facility in memory: what is planned, and failures on demand.
class FakeLocalNotifications final : public LocalNotifications {
  public:
    QCoro::Task<void> initialise() override;
    QCoro::Task<std::optional<bool>> requestPermission() override;
    QCoro::Task<void> schedule(PlannedNotification notification) override;
    QCoro::Task<QList<PlannedNotification>> pending() override;
    QCoro::Task<void> cancel(int id) override;
    QCoro::Task<void> cancelAll() override;
    bool openSystemSettings() override { return settingsOpenable; }

    // The plan ordered by instant (ties by id), for assertions.
    [[nodiscard]] QList<PlannedNotification> planned() const;
    [[nodiscard]] const PlannedNotification *find(int id) const;

    // Installs a fresh fake as the app's facility and gives it.
    static FakeLocalNotifications& install();

    std::map<int, PlannedNotification> plan;
    int initialiseCalls = 0;
    int scheduleCalls = 0;
    int cancelCalls = 0;
    int cancelAllCalls = 0;

    QString failInitialise;  // non-empty: initialise throws this text
    QString failPermission;
    QString failPending;
    QSet<int> failScheduleFor;
    std::optional<bool> permissionAnswer = true;
    bool settingsOpenable = false;
};
