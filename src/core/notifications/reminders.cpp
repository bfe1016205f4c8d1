/*
 * Turns tasks, open invoices and unpaid expenses into local notifications at one chosen time of
 * day, and also plans a timer check and a test notification. The calls that plan, cancel or count
 * first await a shared initialisation, whose outcome is kept in static flags. A re-plan works out
 * the whole list in memory, hands it over one notification at a time, and only then cancels
 * pending ones that are no longer wanted. Provider failures are caught here and mostly logged, so
 * callers see false, zero or nothing rather than an exception.
 */
#include "core/notifications/reminders.h"

#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/platform/local_notifications.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// The chosen time of day on d's calendar day: never the record's own time.
QDateTime dayAt(const QDateTime& d, const ReminderTime& time) {
    // The local conversion has to come before the date is taken. A due time of 22:30 UTC is 00:30
    // the next day at UTC+2, so a 09:00 reminder belongs to that next day.
    return QDateTime(d.toLocalTime().date(), QTime(time.hour, time.minute));
}

template <class T>
struct Due {
    // Borrowed from the caller's list, which must outlive this and not be resized meanwhile.
    const T *record;
    QDateTime when;
};

// The soonest `limit` of the candidates still ahead of now.
template <class T>
std::vector<Due<T>> soonest(std::vector<Due<T>> candidates, const QDateTime& now, int limit) {
    // A time equal to now counts as past. Past candidates go before the limit is applied, so they
    // take no places from coming ones.
    std::erase_if(candidates, [&](const Due<T>& d) { return !(d.when > now); });
    // Records due on the same day share the same time, so ties are common. The stable sort keeps
    // them in list order, which decides who is cut at the limit.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Due<T>& a, const Due<T>& b) { return a.when < b.when; });
    if (int(candidates.size()) > limit) candidates.resize(size_t(limit));
    return candidates;
}

QString ledgerBody(const LedgerEntry& entry) {
    // Trimming serves only the test: a title of nothing but spaces falls back to the category
    // text, any other is returned with its spaces.
    if (!entry.title.trimmed().isEmpty()) return entry.title;
    return Localization::text(QLatin1String("ledger.cat_") + enumName(entry.category));
}

QString timerBody(const QString& name) {
    return Localization::text(QStringLiteral("reminders.timer_body"),
                              {{QStringLiteral("name"), name}});
}

QString invoiceBody(const Invoice& invoice) {
    return Localization::text(QStringLiteral("reminders.invoice_due_body"),
                              {{QStringLiteral("number"), Formats::bidiSafe(invoice.number)},
                               {QStringLiteral("client"), invoice.clientName}});
}

}  // namespace

QCoro::Task<bool> Reminders::ensureInitialised() {
    // A call that overlaps the first initialisation gets false rather than waiting.
    if (s_started) co_return s_ready;
    // Set before the await, so that an overlapping call cannot start a second initialisation.
    s_started = true;
    try {
        co_await localNotificationsProvider().initialise();
        s_ready = true;
        s_lastError.reset();
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << "reminders unavailable:" << errorText(e);
        s_ready = false;
        s_lastError = errorText(e);
        // Lets the next call try again; after a success the flag stays set and later calls return
        // at once.
        s_started = false;
    }
    co_return s_ready;
}

QCoro::Task<bool> Reminders::requestPermission() {
    if (!co_await ensureInitialised()) co_return false;
    try {
        // An empty answer counts as granted; only an explicit false or an exception is a refusal.
        const std::optional<bool> answer =
            co_await localNotificationsProvider().requestPermission();
        co_return answer.value_or(true);
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << "notification permission:" << errorText(e);
        s_lastError = errorText(e);
        co_return false;
    }
}

QCoro::Task<void> Reminders::schedule(int id, QString title, QString body, QDateTime when) {
    // Checked again here because time passes while earlier notifications of a plan are awaited.
    // Callers must have initialised already.
    if (!(when > DeviceClock::now())) co_return;
    try {
        // Plans carry local times; this is where they become UTC.
        PlannedNotification notification{id, std::move(title), std::move(body), at(when)};
        co_await localNotificationsProvider().schedule(std::move(notification));
    } catch (const std::exception& e) {
        // Swallowed, so that one failing notification does not stop the rest of a re-plan.
        qCDebug(lcNotifications).noquote()
            << QString::fromLatin1("schedule reminder %1:").arg(id) << errorText(e);
    }
}

QCoro::Task<void> Reminders::scheduleTimerCheck(std::chrono::milliseconds delay, QString name) {
    if (!co_await ensureInitialised()) co_return;
    // Texts are made before the await: GCC 12 mishandles temporaries around co_await.
    QString title = Localization::text(QLatin1String("reminders.timer_title"));
    QString body = timerBody(name);
    // Counted from after the initialisation, so waiting for that does not shorten the delay. A
    // negative delay gives a past time, which schedule() drops.
    const QDateTime when = DeviceClock::now().addMSecs(delay.count());
    co_await schedule(kTimerCheckId, std::move(title), std::move(body), when);
}

QCoro::Task<void> Reminders::cancelTimerCheck() {
    if (!co_await ensureInitialised()) co_return;
    try {
        co_await localNotificationsProvider().cancel(kTimerCheckId);
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> Reminders::cancelAll() {
    if (!co_await ensureInitialised()) co_return;
    try {
        // Takes the two fixed ids as well, unlike pruneReminders().
        co_await localNotificationsProvider().cancelAll();
    } catch (const std::exception&) {
    }
}

QCoro::Task<int> Reminders::pendingCount() {
    // Zero can also mean that reminders are unavailable or that the query failed, not just that
    // none are planned.
    if (!co_await ensureInitialised()) co_return 0;
    try {
        co_return int((co_await localNotificationsProvider().pending()).size());
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << "pending reminders:" << errorText(e);
        co_return 0;
    }
}

bool Reminders::openSystemSettings() {
    try {
        // Does not depend on ensureInitialised(), so the settings can be asked for even after
        // initialisation failed.
        return localNotificationsProvider().openSystemSettings();
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << "open notification settings:" << errorText(e);
        return false;
    }
}

QCoro::Task<bool> Reminders::sendTest() {
    if (!co_await ensureInitialised()) co_return false;
    if (!co_await requestPermission()) co_return false;
    // "Sent" would be a lie when nothing on the desktop can show it.
    if (!localNotificationsProvider().canShowNow()) {
        qCDebug(lcNotifications).noquote() << "test reminder: no notification service answers";
        co_return false;
    }
    QString title = Localization::text(QLatin1String("reminders.test_title"));
    QString body = Localization::text(QLatin1String("reminders.test_body"));
    const QDateTime when = DeviceClock::now().addSecs(5);
    co_await schedule(kTestId, std::move(title), std::move(body), when);
    co_return true;
}

QCoro::Task<void> Reminders::rescheduleDueDates(ReminderTime time, std::vector<TaskItem> tasks,
                                                std::vector<Invoice> invoices,
                                                std::vector<LedgerEntry> ledgerEntries,
                                                ProjectName projectName) {
    // Not a coroutine itself: the lists move into shared pointers that the other overload holds as
    // its own parameters, so they stay alive across its awaits.
    return rescheduleDueDates(
        time, std::make_shared<const std::vector<TaskItem>>(std::move(tasks)),
        std::make_shared<const std::vector<Invoice>>(std::move(invoices)),
        std::make_shared<const std::vector<LedgerEntry>>(std::move(ledgerEntries)),
        std::move(projectName));
}

QCoro::Task<void> Reminders::rescheduleDueDates(ReminderTime time, SharedList<TaskItem> tasks,
                                                SharedList<Invoice> invoices,
                                                SharedList<LedgerEntry> ledgerEntries,
                                                ProjectName projectName) {
    if (!co_await ensureInitialised()) co_return;
    // Every notification is made up front and then handed over one at a time:
    // GCC's coroutines mishandle temporaries and brace lists around co_await.
    const QDateTime now = DeviceClock::now();
    // The plan owns its texts and ids and keeps no pointers into the lists, which is why these can
    // be released before the first schedule().
    const std::vector<PlannedNotification> plan =
        dueDatePlan(time, now, *tasks, *invoices, *ledgerEntries, projectName);
    // The lists are not needed past the plan.
    tasks.reset();
    invoices.reset();
    ledgerEntries.reset();
    // Seeded with the fixed ids, or a re-plan would cancel a waiting timer check.
    QSet<int> keep{kTimerCheckId, kTestId};
    for (const PlannedNotification& notification : plan) {
        keep.insert(notification.id);
        co_await schedule(notification.id, notification.title, notification.body, notification.at);
    }
    // Last on purpose: a record that stays in the plan keeps its reminder throughout, with no gap
    // between cancelling and planning.
    co_await pruneReminders(std::move(keep));
}

std::vector<PlannedNotification> Reminders::dueDatePlan(
    const ReminderTime& time, const QDateTime& now, const std::vector<TaskItem>& tasks,
    const std::vector<Invoice>& invoices, const std::vector<LedgerEntry>& ledgerEntries,
    const ProjectName& projectName) {
    // Each kind has its own limit, so many tasks cannot crowd out invoices. With 30, 20 and 10
    // places the plan holds at most 60 entries.
    std::vector<PlannedNotification> plan;

    std::vector<Due<TaskItem>> dueTasks;
    for (const TaskItem& task : tasks)
        if (task.status != TaskStatus::done && task.dueAt)
            dueTasks.push_back({&task, dayAt(*task.dueAt, time)});
    const QString taskTitle = Localization::text(QStringLiteral("reminders.task_due_title"));
    for (const Due<TaskItem>& due : soonest(std::move(dueTasks), now, kMaxTasks)) {
        QString body = due.record->title;
        // The callback may be empty. A task "Call back" in project "Site" reads "Call back ·
        // Site"; without a project name the body is the title alone.
        const QString project = projectName ? projectName(due.record->projectUuid) : QString();
        if (!project.isEmpty()) body += QStringLiteral(" · ") + project;
        plan.push_back({idFor(due.record->uuid), taskTitle, body, due.when});
    }

    std::vector<Due<Invoice>> dueInvoices;
    for (const Invoice& invoice : invoices) {
        if (MoneyRules::isOpen(invoice.status) && invoice.dueDate)
            dueInvoices.push_back({&invoice, dayAt(*invoice.dueDate, time)});
    }
    const QString invoiceTitle = Localization::text(QStringLiteral("reminders.invoice_due_title"));
    for (const Due<Invoice>& due : soonest(std::move(dueInvoices), now, kMaxInvoices))
        plan.push_back({idFor(due.record->uuid), invoiceTitle, invoiceBody(*due.record), due.when});

    std::vector<Due<LedgerEntry>> dueEntries;
    for (const LedgerEntry& entry : ledgerEntries)
        if (entry.kind == LedgerKind::expense && !entry.paid)
            dueEntries.push_back({&entry, dayAt(entry.remindOn(), time)});
    for (const Due<LedgerEntry>& due : soonest(std::move(dueEntries), now, kMaxLedgerEntries)) {
        // Zero days before gives the "due" title, 3 days before the "soon" title.
        const QString title = Localization::text(
            due.record->remindDaysBefore < 1 ? QStringLiteral("reminders.ledger_due_title")
                                             : QStringLiteral("reminders.ledger_soon_title"));
        plan.push_back({idFor(due.record->uuid), title, ledgerBody(*due.record), due.when});
    }
    return plan;
}

QCoro::Task<void> Reminders::pruneReminders(QSet<int> keep) {
    try {
        // Held in a local list, so cancelling does not disturb the loop over it.
        const QList<PlannedNotification> planned = co_await localNotificationsProvider().pending();
        for (qsizetype i = 0; i < planned.size(); ++i) {
            const int id = planned[i].id;
            if (!keep.contains(id)) co_await localNotificationsProvider().cancel(id);
        }
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << "prune reminders:" << errorText(e);
    }
}

int Reminders::idFor(const QString& uuid) {
    // Jenkins' one-at-a-time hash over UTF-16 code units, cut to 30 bits, so
    // every device and run gives a record the same id.
    quint32 h = 0;
    // Unsigned arithmetic wraps at 32 bits, which the hash relies on. The text "a" ends as
    // 0xCA2E9442 and the mask below cuts it to 0x0A2E9442.
    for (const QChar c : uuid) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // The largest result is 1073741823, so the id is positive as an int. Changing any step would
    // give records new ids, and reminders already planned would no longer match them.
    h &= 0x3FFFFFFFu;
    if (h == 0) h = 1;
    return int(h & 0x7FFFFFFFu);
}

void Reminders::resetForTesting() {
    // With this cleared, the next call initialises again instead of returning the old result.
    s_started = false;
    s_ready = false;
    s_lastError.reset();
}
