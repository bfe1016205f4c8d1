#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

// One planned notification: shown once at an absolute instant.
struct PlannedNotification {
    int id = 0;
    QString title;
    QString body;
    QDateTime at;  // UTC

    bool operator==(const PlannedNotification&) const = default;
};

// A failure of the system's notification facility.
class NotificationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The system's local-notification facility: one-shot notifications keyed by a
// 32-bit id at absolute instants. Scheduling an id that is already planned
// replaces it. Every operation may throw NotificationError.
class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;

    virtual QCoro::Task<void> initialise() = 0;
    // nullopt when the facility gives no answer.
    virtual QCoro::Task<std::optional<bool>> requestPermission() = 0;
    virtual QCoro::Task<void> schedule(PlannedNotification notification) = 0;
    virtual QCoro::Task<QList<PlannedNotification>> pending() = 0;
    virtual QCoro::Task<void> cancel(int id) = 0;
    virtual QCoro::Task<void> cancelAll() = 0;
    // Opens the system's notification settings; false when that is not possible.
    virtual bool openSystemSettings() = 0;
    // Whether anything is there to show a notification now.
    virtual bool canShowNow() { return true; }

    // Tests install a fake; null goes back to the desktop's.
    static void setInstance(std::unique_ptr<LocalNotifications> facility);

  private:
    friend LocalNotifications& localNotificationsProvider();
};

// The app's facility: the desktop's, unless one was installed.
LocalNotifications& localNotificationsProvider();

// Linux has no scheduler for notifications that outlives the app, so the plan
// is kept here and each notification is handed to the session's notification
// server (org.freedesktop.Notifications) when it falls due. Reminders therefore
// arrive only while the app runs.
class DesktopNotifications final : public QObject, public LocalNotifications {
    Q_OBJECT

  public:
    using Presenter = std::function<void(const PlannedNotification&)>;

    // presenter shows a due notification (default: over D-Bus); longest is the
    // longest single wait before the plan is checked against the clock again.
    explicit DesktopNotifications(Presenter presenter = {}, int longestWaitMs = 60'000,
                                  QObject *parent = nullptr);

    QCoro::Task<void> initialise() override;
    QCoro::Task<std::optional<bool>> requestPermission() override;
    QCoro::Task<void> schedule(PlannedNotification notification) override;
    QCoro::Task<QList<PlannedNotification>> pending() override;
    QCoro::Task<void> cancel(int id) override;
    QCoro::Task<void> cancelAll() override;
    bool openSystemSettings() override;
    // False when no notification server runs or can be started on the session bus.
    bool canShowNow() override;

    // Shows everything that is due now and waits for the next one.
    void showDue();
    // The wait armed at the last change or check; -1 when nothing is planned.
    [[nodiscard]] int msUntilNextCheck() const;

    // Sends one notification to the session's notification server.
    static void notifyOverDBus(const PlannedNotification& notification);

  private:
    void arm();

    Presenter m_presenter;
    int m_longestWaitMs;
    std::map<int, PlannedNotification> m_plan;
    QTimer m_timer;
};
