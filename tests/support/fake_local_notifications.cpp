/*
 * Keeps scheduled notifications in a map by id and counts the calls that tests check. Failures are
 * switched on through public fields and surface as a NotificationError from the awaited call.
 */
#include "support/fake_local_notifications.h"

#include <algorithm>

QCoro::Task<void> FakeLocalNotifications::initialise() {
    // Counted before the failure check, so failed attempts show in the count.
    ++initialiseCalls;
    if (!failInitialise.isEmpty()) throw NotificationError(failInitialise.toStdString());
    co_return;
}

QCoro::Task<std::optional<bool>> FakeLocalNotifications::requestPermission() {
    if (!failPermission.isEmpty()) throw NotificationError(failPermission.toStdString());
    co_return permissionAnswer;
}

QCoro::Task<void> FakeLocalNotifications::schedule(PlannedNotification notification) {
    ++scheduleCalls;
    // A refused call leaves an earlier plan under the same id untouched.
    if (failScheduleFor.contains(notification.id)) throw NotificationError("schedule refused");
    // Scheduling an id again replaces its entry.
    plan[notification.id] = std::move(notification);
    co_return;
}

QCoro::Task<QList<PlannedNotification>> FakeLocalNotifications::pending() {
    if (!failPending.isEmpty()) throw NotificationError(failPending.toStdString());
    QList<PlannedNotification> list;
    for (const auto& [id, planned] : plan) list.append(planned);
    co_return list;
}

QCoro::Task<void> FakeLocalNotifications::cancel(int id) {
    ++cancelCalls;
    // An unknown id changes nothing in the plan but is still counted.
    plan.erase(id);
    co_return;
}

QCoro::Task<void> FakeLocalNotifications::cancelAll() {
    ++cancelAllCalls;
    plan.clear();
    co_return;
}

QList<PlannedNotification> FakeLocalNotifications::planned() const {
    QList<PlannedNotification> list;
    for (const auto& [id, p] : plan) list.append(p);
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.at != b.at ? a.at < b.at : a.id < b.id;
    });
    return list;
}

// The pointer holds until that entry is cancelled or the plan cleared.
const PlannedNotification *FakeLocalNotifications::find(int id) const {
    const auto it = plan.find(id);
    return it == plan.end() ? nullptr : &it->second;
}

FakeLocalNotifications& FakeLocalNotifications::install() {
    auto fake = std::make_unique<FakeLocalNotifications>();
    // Taken before ownership moves to LocalNotifications; the reference is good only while this
    // fake stays installed.
    auto& ref = *fake;
    LocalNotifications::setInstance(std::move(fake));
    return ref;
}
