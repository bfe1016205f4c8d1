/*
 * Keeps planned notifications in memory, keyed by id, and shows each one when the device clock
 * reaches its time. Changes to the plan end in arm(), which sets a single timer for the soonest
 * entry; the timer runs showDue(), which takes out what is due, presents it and arms again. The
 * default presenter sends a D-Bus call without waiting for the answer. One process-wide instance
 * is created on first use, unless another was installed before.
 */
#include "core/platform/local_notifications.h"

#include "core/utils/device_clock.h"
#include "core/utils/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>
#include <limits>

namespace {
std::unique_ptr<LocalNotifications>& installedFacility() {
    static std::unique_ptr<LocalNotifications> facility;
    return facility;
}

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

// The reference holds until setInstance() replaces the facility or the application object is
// destroyed.
LocalNotifications& localNotificationsProvider() {
    auto& facility = installedFacility();
    if (!facility) {
        facility = std::make_unique<DesktopNotifications>();
        // Its timer must go while the application object still exists.
        qAddPostRoutine([] { installedFacility().reset(); });
    }
    return *facility;
}

void LocalNotifications::setInstance(std::unique_ptr<LocalNotifications> facility) {
    installedFacility() = std::move(facility);
}

// An empty presenter means D-Bus. The wait is at least 1 ms: a zero limit would make the timer
// spin until the next entry is due, and a negative one would break the clamp in arm().
DesktopNotifications::DesktopNotifications(Presenter presenter, int longestWaitMs, QObject *parent)
    : QObject(parent)
    , m_presenter(presenter ? std::move(presenter) : Presenter(&notifyOverDBus))
    , m_longestWaitMs(std::max(1, longestWaitMs)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DesktopNotifications::showDue);
}

// The exception is kept in the task and reaches the caller when it is awaited.
QCoro::Task<void> DesktopNotifications::initialise() {
    if (!QDBusConnection::sessionBus().isConnected())
        throw NotificationError("no D-Bus session bus");
    co_return;
}

QCoro::Task<std::optional<bool>> DesktopNotifications::requestPermission() {
    // The desktop asks nobody: any app on the session bus may notify.
    co_return true;
}

// A time already past is not refused: arm() then waits 0 ms and the notification shows on the next
// pass of the event loop.
QCoro::Task<void> DesktopNotifications::schedule(PlannedNotification notification) {
    notification.at = notification.at.toUTC();
    m_plan[notification.id] = std::move(notification);
    arm();
    co_return;
}

// A copy of the plan in order of id, not of time.
QCoro::Task<QList<PlannedNotification>> DesktopNotifications::pending() {
    QList<PlannedNotification> list;
    for (const auto& [id, planned] : m_plan) list.append(planned);
    co_return list;
}

// An unknown id is harmless. The timer is armed anew because the cancelled entry may have been the
// soonest.
QCoro::Task<void> DesktopNotifications::cancel(int id) {
    m_plan.erase(id);
    arm();
    co_return;
}

QCoro::Task<void> DesktopNotifications::cancelAll() {
    m_plan.clear();
    arm();
    co_return;
}

bool DesktopNotifications::openSystemSettings() {
    // Desktops keep their notification settings in different places, with no
    // common way to open them.
    return false;
}

// Asks the bus synchronously, so the caller blocks until it answers. A failed query counts as no
// server. An activatable name is enough, since the bus starts that server on the first call.
bool DesktopNotifications::canShowNow() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kService).value() ||
           bus.interface()->activatableServiceNames().value().contains(kService);
}

// Due entries leave the plan before any is presented, so a presenter may schedule or cancel
// without disturbing the loop over the map.
void DesktopNotifications::showDue() {
    const QDateTime now = DeviceClock::now().toUTC();
    std::vector<PlannedNotification> due;
    for (auto it = m_plan.begin(); it != m_plan.end();) {
        if (it->second.at <= now) {
            due.push_back(std::move(it->second));
            it = m_plan.erase(it);
        } else {
            ++it;
        }
    }
    // After a suspend several may be due at once; they show oldest first, and equal times keep the
    // id order of the map.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    for (const auto& notification : due) m_presenter(notification);
    arm();
}

// The full length of the armed wait, not the time left of it.
int DesktopNotifications::msUntilNextCheck() const {
    return m_timer.isActive() ? m_timer.interval() : -1;
}

// With the default limit, an entry 150 s away is reached in waits of 60, 60 and 30 s; showDue()
// finds nothing due at the first two and just arms again.
void DesktopNotifications::arm() {
    m_timer.stop();
    if (m_plan.empty()) return;
    const auto soonest =
        std::min_element(m_plan.begin(), m_plan.end(),
                         [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
    const qint64 wait = DeviceClock::now().toUTC().msecsTo(soonest->second.at);
    // A long single wait would drift through a suspend (the timer does not
    // count the time asleep) and overflow after about 24.8 days; waiting in
    // short steps and asking the clock each time avoids both.
    m_timer.start(int(std::clamp<qint64>(wait, 0, m_longestWaitMs)));
}

void DesktopNotifications::notifyOverDBus(const PlannedNotification& notification) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The casts matter: D-Bus matches arguments by type, and the method takes an unsigned id to
    // replace (0 for none) and a signed expiry (-1 leaves it to the server).
    call << QStringLiteral("Korvalt") << uint(0) << QString() << notification.title
         << notification.body << QStringList() << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    // Copied, because the notification may be gone when the answer arrives.
    const int id = notification.id;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [id](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<uint> reply = *w;
                         // A failure is only logged. The entry has already left the plan, so it is
                         // not tried again.
                         if (reply.isError())
                             qCDebug(lcPlatform).noquote()
                                 << "show notification" << id << ":" << reply.error().message();
                         w->deleteLater();
                     });
}

#include "moc_local_notifications.cpp"
