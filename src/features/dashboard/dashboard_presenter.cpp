/*
 * Supplies the dashboard page with finished texts, two row models and the sync state. Record,
 * session and language changes are gathered into one queued recompute, which reads the
 * repositories, stores the calculator's result, refills both models, rearms the timer and only
 * then announces the data. The figure texts are formatted from that stored result on each read,
 * while the sync texts read the engine directly and have their own signal. A sync runs as a
 * coroutine and ends in a done or failed report.
 */
#include "features/dashboard/dashboard_presenter.h"

#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"

#include <QPointer>

#include <QCoroSignal>

#include <algorithm>

namespace {

QString iconOf(DeadlineKind kind) {
    switch (kind) {
        case DeadlineKind::Project:
            return QStringLiteral("folder_open");
        case DeadlineKind::Milestone:
            return QStringLiteral("outlined_flag");
        case DeadlineKind::Invoice:
            return QStringLiteral("receipt_long");
    }
    // Every enumerator returns above, so this serves only a value outside the enum. Without a
    // default case, compilers can warn when a new kind is not handled.
    return {};
}

std::optional<QString> signedInFirstName() {
    const auto& user = sessionProvider().state().user;
    // Without a user there is no name, and the greeting then loses its trailing comma.
    if (!user) return std::nullopt;
    return user->firstName;
}

}  // namespace

DashboardDeadlineModel::DashboardDeadlineModel(QObject *parent)
    : RowListModel({{KeyRole, "key"},
                    {TitleRole, "title"},
                    {DateTextRole, "dateText"},
                    {OverdueRole, "overdue"},
                    {IconRole, "iconName"}},
                   parent) {}

void DashboardDeadlineModel::setDeadlines(const std::vector<DashboardDeadline>& deadlines,
                                          const QDateTime& today) {
    // Only the rows are cut to five; the presenter's data keeps the full list.
    const auto shown =
        std::min<std::size_t>(deadlines.size(), DashboardCalculator::kShownDeadlines);
    QList<Row> rows;
    for (std::size_t i = 0; i < shown; ++i) {
        const DashboardDeadline& d = deadlines[i];
        // The key identifies the row and is also its first value. The values follow the order of
        // the roles in the constructor. Overdue uses the same midnight by which the calculator
        // split the list.
        rows.append({d.key,
                     {d.key, Formats::bidiSafe(d.title), Formats::shortDate(d.due), d.due < today,
                      iconOf(d.kind)}});
    }
    update(std::move(rows));
}

DashboardRetainerModel::DashboardRetainerModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"}, {TitleRole, "title"}, {SubRole, "sub"}}, parent) {}

void DashboardRetainerModel::setRetainers(const std::vector<DashboardRetainer>& retainers) {
    // The translated words are baked into the row, so a new language reaches it only through
    // another recompute.
    update(retainers, [](const DashboardRetainer& r) {
        const QString sub = Formats::money(r.monthlyFee) + u' ' +
                            Localization::text("common.toman") + QStringLiteral(" · ") +
                            Localization::text("dashboard.retainer_unbilled_sub");
        return Row{r.projectUuid, {r.projectUuid, r.title, sub}};
    });
}

DashboardPresenter::DashboardPresenter(QObject *parent) : ScreenReporter(parent) {
    const auto watch = [this](RecordRepoModel& repo) {
        connect(&repo, &RecordRepoModel::itemsChanged, this, &DashboardPresenter::schedule);
    };
    watch(projectsRepoProvider());
    watch(tasksRepoProvider());
    watch(invoicesRepoProvider());
    watch(paymentRecordsRepoProvider());
    watch(timeEntriesRepoProvider());
    watch(milestonesRepoProvider());
    connect(&sessionProvider(), &SessionController::stateChanged, this,
            &DashboardPresenter::schedule);
    // The greeting, the invoice deadline titles and the retainer lines hold translated text, so
    // they have to be built again.
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &DashboardPresenter::schedule);
    connect(&syncEngineProvider(), &SyncEngine::infoChanged, this,
            &DashboardPresenter::syncChanged);
    // The sync line is translated on each read, so announcing it is enough and no recompute is
    // needed.
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &DashboardPresenter::syncChanged);
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &DashboardPresenter::recompute);
    // Called directly, so the getters have data as soon as the object exists; this also starts the
    // timer for the first time.
    recompute();
}

// The flag folds a burst of changes into one pass: three repositories changing in a row queue a
// single recompute.
void DashboardPresenter::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    // Queued on this object, so it runs once control is back in the event loop, and Qt drops it if
    // the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct recompute in the meantime, such as the timer's, has cleared the flag and
            // already read the newer records.
            if (m_scheduled) recompute();
        },
        Qt::QueuedConnection);
}

// At 11:59:30 the next change is 30,000 ms away, so the timer waits 31,000 ms. The clamp holds the
// wait between one second and one day, 86,400,000 ms, which fits the int passed on. The timer is
// single-shot, so each recompute has to arm it again.
void DashboardPresenter::armTurn() {
    const QDateTime now = DeviceClock::now();
    const qint64 ms = now.msecsTo(DashboardCalculator::nextGreetingChange(now));
    // A second's margin, so that the clock has surely passed the hour.
    m_turn.start(int(std::clamp<qint64>(ms + 1000, 1000, 24LL * 3600 * 1000)));
}

void DashboardPresenter::recompute() {
    // Cleared first, so that a change signalled during this pass queues another one.
    m_scheduled = false;
    // Holds references to lists, so it must not outlive this call.
    const DashboardInputs inputs{
        projectsRepoProvider().items(),    tasksRepoProvider().items(),
        invoicesRepoProvider().items(),    paymentRecordsRepoProvider().items(),
        timeEntriesRepoProvider().items(), milestonesRepoProvider().items()};
    m_data = DashboardCalculator::compute(inputs, signedInFirstName(), DeviceClock::now());
    // Both models are filled before dataChanged goes out, so whoever then reads hasDeadlines finds
    // the rows in place.
    m_deadlines.setDeadlines(m_data.deadlines, m_data.today);
    m_retainers.setRetainers(m_data.retainers);
    armTurn();
    emit dataChanged();
}

QString DashboardPresenter::dueTodayText() const {
    return Formats::number(m_data.tasksDueToday);
}
QString DashboardPresenter::overdueText() const {
    return Formats::number(m_data.overdueTasks);
}
QString DashboardPresenter::activeText() const {
    return Formats::number(m_data.activeProjects);
}
QString DashboardPresenter::unpaidText() const {
    return Formats::money(m_data.unpaid);
}
// Unlike unpaidText, this includes the currency word.
QString DashboardPresenter::incomeText() const {
    return Formats::money(m_data.incomeThisMonth) + u' ' + Localization::text("common.toman");
}
QString DashboardPresenter::weekText() const {
    return Formats::duration(m_data.weekSeconds);
}
QString DashboardPresenter::todayText() const {
    return Localization::text("dashboard.hours_today") + Formats::colon() +
           Formats::duration(m_data.todaySeconds);
}

bool DashboardPresenter::syncing() const {
    return syncEngineProvider().syncing();
}

bool DashboardPresenter::syncPending() const {
    return syncEngineProvider().pendingCount() > 0;
}

QString DashboardPresenter::syncLine() const {
    const SyncInfo& info = syncEngineProvider().info();
    // Waiting changes come before the time of the last sync: with 3 pending the line gives that
    // count, even if a sync ended a minute ago.
    if (info.pendingCount >= 1)
        return Localization::counted("dashboard.pending_changes", info.pendingCount);
    if (!info.lastSyncAt) return Localization::text("dashboard.never_synced");
    return Localization::text(
        "dashboard.last_sync",
        {{QStringLiteral("time"), Formats::time(info.lastSyncAt->toLocalTime())}});
}

// Gives a number at zero as well; badgeVisible is false then.
QString DashboardPresenter::badgeText() const {
    return Formats::number(syncEngineProvider().pendingCount());
}

void DashboardPresenter::setRefreshing(bool refreshing) {
    if (m_refreshing == refreshing) return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}

void DashboardPresenter::sync() {
    ScreenCall::start(this, syncTask(), "dashboard sync");
}

void DashboardPresenter::pull() {
    // The flag covers only syncs started through this object. When the engine is busy for another
    // reason, a pull still goes ahead and syncTask waits for that run.
    if (!m_refreshing) sync();
}

QCoro::Task<bool> DashboardPresenter::syncTask() {
    // The presenter may be destroyed while the coroutine is suspended, so the guard is taken
    // before the first co_await.
    QPointer<DashboardPresenter> self(this);
    // Kept as a local, so the waiting below touches no member of this object.
    SyncEngine& engine = syncEngineProvider();
    setRefreshing(true);
    // Has to be read before our own request, after which the two runs could not be told apart.
    const bool wasSyncing = engine.syncing();
    bool ok = co_await engine.sync();
    // A sync was running: ours only asked it to run again, which is no
    // failure. Its outcome is the one to report.
    if (wasSyncing) {
        while (engine.syncing()) co_await qCoro(&engine, &SyncEngine::infoChanged);
        ok = !engine.lastFailed();
    }
    // With the presenter gone there is no flag to reset and nobody to signal; the caller still
    // gets the result.
    if (!self) co_return ok;
    setRefreshing(false);
    if (ok)
        emit done(QStringLiteral("dashboard.sync_done"));
    else
        emit failed(QStringLiteral("dashboard.sync_failed"));
    co_return ok;
}

QVariantMap DashboardPresenter::deadlineTarget(int row) const {
    if (row < 0 || row >= m_deadlines.count()) return {};
    // Goes from the shown row by its key to the full entry, which holds the uuids the row lacks.
    const QString key = m_deadlines.rows()[row].key;
    const auto it = std::find_if(m_data.deadlines.begin(), m_data.deadlines.end(),
                                 [&key](const DashboardDeadline& d) { return d.key == key; });
    if (it == m_data.deadlines.end()) return {};
    // The calculator never fills both uuids, so the order of these two tests does not matter.
    if (it->invoiceUuid) {
        if (!invoicesRepoProvider().byUuid(it->invoiceUuid)) return {};
        return {{QStringLiteral("kind"), QStringLiteral("invoice")},
                {QStringLiteral("uuid"), *it->invoiceUuid}};
    }
    if (it->projectUuid) {
        // Milestone rows come here too: what must still exist is their project, and the milestone
        // itself is not looked up.
        if (!projectsRepoProvider().byUuid(it->projectUuid)) return {};
        return {{QStringLiteral("kind"), QStringLiteral("project")},
                {QStringLiteral("uuid"), *it->projectUuid}};
    }
    return {};
}

// An empty target has no such entry, and the invalid QVariant it yields turns into an empty
// string.
QString DashboardPresenter::deadlineKind(int row) const {
    return deadlineTarget(row).value(QStringLiteral("kind")).toString();
}

QString DashboardPresenter::deadlineUuid(int row) const {
    return deadlineTarget(row).value(QStringLiteral("uuid")).toString();
}

void DashboardPresenter::openTasks() {
    HomeNav::toTasks();
}
void DashboardPresenter::openProjects() {
    HomeNav::toProjects();
}
void DashboardPresenter::openUnpaid() {
    HomeNav::toFinance(FinanceTab::Summary);
}
void DashboardPresenter::openIncome() {
    HomeNav::toFinance(FinanceTab::Incomes);
}

#include "moc_dashboard_presenter.cpp"
