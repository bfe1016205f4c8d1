/*
 * Keeps the scope-change rows of one project and carries out approving, rejecting and removing
 * them. A change in either repository or in the language leads to rebuild, which reads the project
 * and its changes again, makes a row of each and sets the warning flag. Approving saves the new
 * status first and may then ask whether to push the due date. That wait can outlast the model, so
 * the coroutine checks a guarded pointer before it touches a member again. m_acting holds the
 * uuids whose approval is under way.
 */
#include "features/projects/scope_changes_model.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/device_clock.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"

#include <QPointer>

#include <algorithm>

// The time of day is dropped: 10 March 17:30 plus 3 days gives the start of 13 March. startOfDay
// finds the first moment that exists, which is later than 00:00 where a clock change skips
// midnight.
std::optional<QDateTime> pushedDueDate(const QDateTime& due, qint64 extraDays) {
    const QDate day = due.date().addDays(extraDays);
    if (!day.isValid()) return std::nullopt;
    const QDateTime at = day.startOfDay();
    if (!at.isValid()) return std::nullopt;
    return at;
}

std::vector<ScopeChange> sortedScopeChanges(const QString& projectUuid,
                                            const std::vector<ScopeChange>& all) {
    std::vector<ScopeChange> out;
    for (const ScopeChange& c : all) {
        if (c.projectUuid == projectUuid) out.push_back(c);
    }
    // Changes with the same createdAt compare as equal, and the stable sort leaves them in input
    // order, so they do not trade places when the same list is sorted again.
    std::stable_sort(out.begin(), out.end(), [](const ScopeChange& a, const ScopeChange& b) {
        return a.createdAt > b.createdAt;
    });
    return out;
}

ScopeChangesModel::ScopeChangesModel(QObject *parent)
    : ProjectPartRows({{UuidRole, "uuid"},
                       {TitleRole, "title"},
                       {DescriptionRole, "description"},
                       {StatusLabelRole, "statusLabel"},
                       {StatusColorRole, "statusColor"},
                       {CostTextRole, "costText"},
                       {DaysTextRole, "daysText"},
                       {ProposedRole, "proposed"}},
                      parent) {
    // Projects are watched as well, because m_project supplies the due date for approve. Rows hold
    // translated text, so a new language means making them again.
    connect(&scopeChangesRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &ScopeChangesModel::rebuild);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this,
            &ScopeChangesModel::rebuild);
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &ScopeChangesModel::rebuild);
}

void ScopeChangesModel::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &ScopeChangesModel::projectUuidChanged)) return;
    // The former project's rows go first, so rebuild starts from an empty list instead of updating
    // one project's rows into another's.
    reset({});
    rebuild();
}

QString ScopeChangesModel::statusLabel(ScopeStatus status) {
    switch (status) {
        case ScopeStatus::approved:
            return Localization::text("scope.status_approved");
        case ScopeStatus::rejected:
            return Localization::text("scope.status_rejected");
        case ScopeStatus::proposed:
            break;
    }
    // Proposed leaves the switch by break and shares this return with a value outside the enum.
    // With no default case, a compiler can warn when a new status is not handled.
    return Localization::text("scope.status_proposed");
}

QColor ScopeChangesModel::statusColor(ScopeStatus status) {
    switch (status) {
        case ScopeStatus::approved:
            return QColor(0x1D, 0xB9, 0x54);
        case ScopeStatus::rejected:
            return QColor(0x64, 0x74, 0x8B);
        case ScopeStatus::proposed:
            break;
    }
    return QColor(0xF5, 0x9E, 0x0B);
}

void ScopeChangesModel::rebuild() {
    m_project = projectsRepoProvider().byUuid(m_projectUuid);
    const auto list = sortedScopeChanges(m_projectUuid, scopeChangesRepoProvider().items());
    bool warning = false;
    // The lambda both makes the row and collects the warning by reference, so one pass serves
    // both; one proposed change is enough to set it.
    update(list, [&warning](const ScopeChange& c) {
        const bool proposed = c.status == ScopeStatus::proposed;
        warning = warning || proposed;
        // Under right to left each sign stays before its digits.
        const QString cost = c.extraCost >= 1
                                 ? Formats::bidiSafe(u'+' + Formats::money(c.extraCost) + u' ' +
                                                     Localization::text("common.toman"))
                                 : QString();
        // Zero or fewer days leave the text empty, as with the cost. For 3 days it is a plus sign,
        // the formatted 3, a space and the counted word.
        const QString days =
            c.extraDays >= 1 ? Formats::bidiSafe(u'+' + Formats::number(c.extraDays) + u' ' +
                                                 Localization::counted("common.days", c.extraDays))
                             : QString();
        return Row{c.uuid,
                   {c.uuid, c.title, c.description, statusLabel(c.status), statusColor(c.status),
                    cost, days, proposed}};
    });
    updateProperty(m_warning, warning, this, &ScopeChangesModel::showWarningChanged);
}

void ScopeChangesModel::reject(const QString& uuid) {
    // Nothing here suspends, so reject only reads m_acting and never adds to it.
    if (m_acting.contains(uuid)) return;
    try {
        auto& repo = scopeChangesRepoProvider();
        const auto current = repo.byUuid(uuid);
        if (!current || current->status != ScopeStatus::proposed) return;
        repo.save(current->copyWith({.status = ScopeStatus::rejected}));
    } catch (...) {
        ScreenCall::logFailure("scope change reject", std::current_exception());
        emit failed(QStringLiteral("common.error_failed"));
    }
}

void ScopeChangesModel::approve(const QString& uuid) {
    ScreenCall::start(this, approveTask(uuid), "scope change approve");
}

// The uuid is taken by value: the coroutine outlives the call that started it, and a reference
// could dangle after the first wait.
QCoro::Task<void> ScopeChangesModel::approveTask(QString uuid) {
    if (m_acting.contains(uuid)) co_return;
    QPointer<ScopeChangesModel> self(this);
    // Entered before any wait, so a second tap while the question is open returns at once. Each
    // way out with the model still alive must remove it, or the change could not be acted on
    // again.
    m_acting.insert(uuid);
    try {
        auto& repo = scopeChangesRepoProvider();
        const auto current = repo.byUuid(uuid);
        if (!current || current->status != ScopeStatus::proposed) {
            m_acting.remove(uuid);
            co_return;
        }
        // Saved before the question, so answering no leaves the change approved and only the due
        // date as it was.
        repo.save(current->copyWith({.status = ScopeStatus::approved}));
        // A copy, since rebuild may replace m_project while the question is open.
        const std::optional<QDateTime> due = m_project ? m_project->dueDate : std::nullopt;
        const qint64 days = current->extraDays;
        // With no extra days or no due date there is nothing to push, and the approval ends
        // without a question.
        if (days > 0 && due) {
            const QString message = Localization::counted("scope.push_due_confirm", days,
                                                          {{"days", Formats::number(days)}});
            const bool yes = co_await question()->ask(message);
            // The model may have been destroyed during the wait; m_acting went with it, so there
            // is nothing to clear.
            if (!self) co_return;
            if (yes) {
                auto& projects = projectsRepoProvider();
                // A project deleted while the question was open stays deleted.
                const auto project = projects.byUuid(m_projectUuid);
                const auto moved = pushedDueDate(*due, days);
                if (!moved) {
                    qCDebug(lcUi).noquote()
                        << "due date push skipped:" << days << "days leave the calendar";
                } else if (project) {
                    projects.save(project->copyWith({.dueDate = setTo(moved)}));
                }
            }
        }
        m_acting.remove(uuid);
    } catch (...) {
        ScreenCall::logFailure("scope change approve", std::current_exception());
        // An exception can also arrive after the wait, so the set and the signal are used only
        // while the model exists.
        if (self) {
            m_acting.remove(uuid);
            emit failed(QStringLiteral("common.error_failed"));
        }
    }
}

// The removed record is moved into a bundle for the caller; when there was none to remove, the
// result is empty.
std::optional<DeletedBundle> ScopeChangesModel::removeRecord(const QString& uuid) {
    auto record = removeFrom(scopeChangesRepoProvider(), uuid);
    if (!record) return std::nullopt;
    DeletedBundle bundle;
    bundle.changes.push_back(std::move(*record));
    return bundle;
}

#include "moc_scope_changes_model.cpp"
