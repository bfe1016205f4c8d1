/*
 * Feeds the task filter card from the shared filter controller and the client and project repos,
 * and writes the user's choices back to the controller. The presenter keeps no copy of the filter:
 * getters read it afresh, and changed tells the view to read again. Filter and repo signals all
 * lead to refresh, which also notices a stored id that no longer fits and schedules its removal.
 * The choose methods run through ScreenCall::now, and what they set comes back as a filter signal.
 */
#include "features/tasks/task_filter_bar.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/widgets/option_filter.h"
#include "core/widgets/picker_options.h"
#include "features/tasks/task_filter_controller.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace {

QVariant valueOf(const std::optional<QString>& uuid) {
    return uuid ? QVariant(*uuid) : QVariant();
}

// A value that does not convert, null included, throws before it can reach the filter, so a date
// cannot be cleared through the choose methods.
QDateTime dateOf(const QVariant& value) {
    const QDateTime date = value.toDateTime();
    if (!date.isValid()) throw std::invalid_argument("not a date");
    return date;
}

const TaskFilter& filter() {
    return taskFilterProvider().filter();
}

}  // namespace

TaskFilterBarPresenter::TaskFilterBarPresenter(QObject *parent) : ScreenReporter(parent) {
    connect(&taskFilterProvider(), &TaskFilterController::filterChanged, this,
            &TaskFilterBarPresenter::refresh);
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &TaskFilterBarPresenter::refresh);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &TaskFilterBarPresenter::refresh);
    // A language change alters texts but no ids, so it goes straight to changed without the stale
    // check.
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &TaskFilterBarPresenter::changed);
    refresh();
}

std::optional<QString> TaskFilterBarPresenter::effectiveClient() const {
    const auto& uuid = filter().clientUuid;
    return clientsRepoProvider().byUuid(uuid) ? uuid : std::nullopt;
}

// A project is dropped when it is gone or when it belongs to another client than the effective
// one. A stale client does not count here, so it cannot make a valid project look stale.
std::optional<QString> TaskFilterBarPresenter::effectiveProject() const {
    const auto& uuid = filter().projectUuid;
    const auto project = projectsRepoProvider().byUuid(uuid);
    if (!project) return std::nullopt;
    const auto client = effectiveClient();
    if (client && project->clientUuid != client) return std::nullopt;
    return uuid;
}

// Notifies first, so the view already shows the effective values while the filter still holds the
// stale id. Clearing waits for the event loop because this often runs inside a signal of the
// filter or a repo; the pending flag folds several signals into one cleanup.
void TaskFilterBarPresenter::refresh() {
    emit changed();
    const bool clientStale = effectiveClient() != filter().clientUuid;
    const bool projectStale = effectiveProject() != filter().projectUuid;
    if ((!clientStale && !projectStale) || m_cleanupPending) return;
    m_cleanupPending = true;
    // After this turn, and only while the bar still lives.
    QTimer::singleShot(0, this, [this] {
        // Reset before the filter is touched, so a signal raised by the changes below can schedule
        // another cleanup if one is needed.
        m_cleanupPending = false;
        ScreenCall::now(
            nullptr,
            [this] {
                auto& controller = taskFilterProvider();
                // Worked out again rather than captured, since the filter or the repos may have
                // changed since the timer was set.
                const auto client = effectiveClient();
                const auto project = effectiveProject();
                if (client != controller.filter().clientUuid)
                    controller.setClient(client, projectsRepoProvider().items());
                // Reads the stored project after setClient has run, so any change that call made
                // to it is taken into account.
                if (project != controller.filter().projectUuid) controller.setProject(std::nullopt);
            },
            failingWithToast("clearing a stale task filter"));
    });
}

int TaskFilterBarPresenter::period() const {
    return int(filter().period);
}

// The position in the list is the enum's value, which choosePeriod takes back as its index. The
// loop ends at custom, so a period added after it would not be offered.
QVariantList TaskFilterBarPresenter::periodLabels() {
    QVariantList out;
    for (int p = 0; p <= int(TaskPeriod::custom); ++p) out.append(taskPeriodLabel(TaskPeriod(p)));
    return out;
}

bool TaskFilterBarPresenter::custom() const {
    return filter().period == TaskPeriod::custom;
}

QString TaskFilterBarPresenter::customStartText() const {
    const auto& date = filter().customStart;
    return date ? Formats::date(*date) : Localization::text("reports.from_date");
}

QString TaskFilterBarPresenter::customEndText() const {
    const auto& date = filter().customEnd;
    return date ? Formats::date(*date) : Localization::text("reports.to_date");
}

QVariant TaskFilterBarPresenter::customStart() const {
    const auto& date = filter().customStart;
    return date ? QVariant(*date) : QVariant();
}

QVariant TaskFilterBarPresenter::customEnd() const {
    const auto& date = filter().customEnd;
    return date ? QVariant(*date) : QVariant();
}

QVariantList TaskFilterBarPresenter::clientOptions() const {
    return PickerOptions()
        .none(Localization::text("reports.all_clients"))
        .records(clientsRepoProvider().items(), [](const Client& c) { return c.name; })
        .list();
}

// While a client is in effect, only its own projects are offered; projects without a client are
// left out too. A stale client does not narrow the list.
QVariantList TaskFilterBarPresenter::projectOptions() const {
    PickerOptions out;
    out.none(Localization::text("reports.all_projects"));
    const auto client = effectiveClient();
    for (const Project& project : projectsRepoProvider().items()) {
        if (client && project.clientUuid != client) continue;
        out.add(project.uuid, project.title);
    }
    return out.list();
}

QVariant TaskFilterBarPresenter::client() const {
    return valueOf(effectiveClient());
}

QVariant TaskFilterBarPresenter::project() const {
    return valueOf(effectiveProject());
}

// Counts the ids stored in the filter, so a stale one is included until the cleanup has run,
// although client() or project() already shows none.
int TaskFilterBarPresenter::activeCount() const {
    return filter().activeCount();
}

void TaskFilterBarPresenter::choosePeriod(int period) {
    ScreenCall::now(
        this,
        [period] {
            // Checked before the cast, so an index outside 0 to 5 never becomes a TaskPeriod.
            if (period < 0 || period > int(TaskPeriod::custom))
                throw std::invalid_argument("no such period");
            taskFilterProvider().setPeriod(TaskPeriod(period));
        },
        failingWithToast("choosing a task period"));
}

void TaskFilterBarPresenter::chooseCustomStart(const QVariant& date) {
    ScreenCall::now(
        this, [date] { taskFilterProvider().setCustomStart(dateOf(date)); },
        failingWithToast("choosing a start date"));
}

void TaskFilterBarPresenter::chooseCustomEnd(const QVariant& date) {
    ScreenCall::now(
        this, [date] { taskFilterProvider().setCustomEnd(dateOf(date)); },
        failingWithToast("choosing an end date"));
}

void TaskFilterBarPresenter::chooseClient(const QVariant& uuid) {
    ScreenCall::now(
        this,
        [uuid] {
            // The controller also gets the current projects, as it does in the stale cleanup,
            // since the choice of client bears on which project fits.
            taskFilterProvider().setClient(chosenUuid(uuid), projectsRepoProvider().items());
        },
        failingWithToast("choosing a client"));
}

void TaskFilterBarPresenter::chooseProject(const QVariant& uuid) {
    ScreenCall::now(
        this, [uuid] { taskFilterProvider().setProject(chosenUuid(uuid)); },
        failingWithToast("choosing a project"));
}

void TaskFilterBarPresenter::clear() {
    ScreenCall::now(
        this, [] { taskFilterProvider().clear(); }, failingWithToast("clearing the task filter"));
}

#include "moc_task_filter_bar.cpp"
