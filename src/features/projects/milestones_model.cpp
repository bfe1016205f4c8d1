/*
 * Keeps the milestone rows of one project in step with the milestone, project and scope change
 * repositories, and turns user actions into writes. A repository change leads to rebuild, which
 * replaces m_shown, the rows and the sum check together. A drag rearranges only the rows through
 * previewMove, while m_shown stays the order that reorder and cancelMove start from. advanceTask
 * raises a status by one step and may then wait for an answer, with m_advancing holding the uuids
 * in progress.
 */
#include "features/projects/milestones_model.h"

#include "core/finance/invoice_money.h"
#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"
#include "features/projects/project_figures.h"

#include <QPointer>

#include <algorithm>

std::vector<Milestone> sortedMilestones(const QString& projectUuid,
                                        const std::vector<Milestone>& all) {
    std::vector<Milestone> out;
    for (const Milestone& m : all) {
        if (m.projectUuid == projectUuid) out.push_back(m);
    }
    std::stable_sort(out.begin(), out.end(), [](const Milestone& a, const Milestone& b) {
        return a.sort != b.sort ? a.sort < b.sort : a.uuid < b.uuid;
    });
    return out;
}

qint64 nextMilestoneSort(const QString& projectUuid, const std::vector<Milestone>& all) {
    // Starting at -1 gives 0 for a project without milestones. Gaps are not filled: sorts 0, 1 and
    // 5 give 6.
    qint64 top = -1;
    for (const Milestone& m : all) {
        if (m.projectUuid == projectUuid) top = std::max(top, m.sort);
    }
    // At the largest qint64 adding 1 would overflow, so the same value is returned again; the uuid
    // then decides the order of the two equal sorts.
    return top == std::numeric_limits<qint64>::max() ? top : top + 1;
}

MilestonesModel::MilestonesModel(QObject *parent)
    : ProjectPartRows({{UuidRole, "uuid"},
                       {TitleRole, "title"},
                       {NumberRole, "number"},
                       {StatusRole, "status"},
                       {StatusLabelRole, "statusLabel"},
                       {StatusColorRole, "statusColor"},
                       {AmountTextRole, "amountText"},
                       {DueTextRole, "dueText"},
                       {CanAdvanceRole, "canAdvance"}},
                      parent) {
    // The casts give the braced list one common pointer type, without which the loop could not
    // deduce it. Projects and scope changes are watched because the budget and the approved extras
    // make up the total.
    for (RecordRepoModel *repo : {static_cast<RecordRepoModel *>(&milestonesRepoProvider()),
                                  static_cast<RecordRepoModel *>(&projectsRepoProvider()),
                                  static_cast<RecordRepoModel *>(&scopeChangesRepoProvider())})
        connect(repo, &RecordRepoModel::itemsChanged, this, &MilestonesModel::rebuild);
    // The rows hold translated text and must be made again. rebuild signals only when a figure
    // changes, so the extra sumChanged makes sumText be read in the new language.
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        rebuild();
        emit sumChanged();
    });
}

void MilestonesModel::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &MilestonesModel::projectUuidChanged)) return;
    // Emptying the rows first lets rebuild start from nothing instead of updating the previous
    // project's rows.
    m_shown.clear();
    reset({});
    rebuild();
}

QString MilestonesModel::sumText() const {
    // Both figures are 0 while the check is hidden, so this text is returned then too;
    // showSumCheck tells whether it applies.
    if (sumOk()) return Localization::text("milestones.sum_ok");
    return Localization::text("milestones.sum_mismatch",
                              {{"sum", Formats::money(m_sum)}, {"total", Formats::money(m_total)}});
}

QList<RowListModel::Row> MilestonesModel::rowsFor(const std::vector<Milestone>& list) const {
    QList<Row> rows;
    rows.reserve(qsizetype(list.size()));
    int position = 0;
    for (const Milestone& m : list) {
        const QString amount =
            m.amount > 0 ? Formats::money(m.amount) + u' ' + Localization::text("common.toman")
                         : QString();
        // The uuid is the row's key and also the first value. The values follow the role order
        // given to the constructor, so a new role needs its value at the same place. The number
        // counts positions from 1: sorts 0, 4 and 9 show as 1, 2 and 3.
        rows.append(Row{m.uuid,
                        {m.uuid, m.title, Formats::number(++position), enumName(m.status),
                         milestoneStatusLabel(m.status), milestoneStatusColor(m.status), amount,
                         m.dueDate ? Formats::shortDate(*m.dueDate) : QString(),
                         m.status != MilestoneStatus::paid}});
    }
    return rows;
}

void MilestonesModel::rebuild() {
    m_shown = sortedMilestones(m_projectUuid, milestonesRepoProvider().items());
    // This also overwrites the preview of a drag that is still going on.
    update(rowsFor(m_shown));
    const auto project = projectsRepoProvider().byUuid(m_projectUuid);
    const bool show = project && project->budgetType == BudgetType::fixed && !m_shown.empty();
    qint64 sum = 0;
    qint64 total = 0;
    if (show) {
        for (const Milestone& m : m_shown) sum = InvoiceMoney::addSaturating(sum, m.amount);
        // With a budget of 1000 and extras of 200 the total is 1200: milestones of 700 and 500
        // match it, 700 and 400 give a mismatch of 1100 against 1200.
        total = InvoiceMoney::addSaturating(
            project->budgetAmount,
            approvedExtrasOf(m_projectUuid, scopeChangesRepoProvider().items()));
    }
    // All three fields are set before the one signal they share, so a listener reads figures that
    // belong together.
    if (show != m_showSum || sum != m_sum || total != m_total) {
        m_showSum = show;
        m_sum = sum;
        m_total = total;
        emit sumChanged();
    }
}

void MilestonesModel::previewMove(int from, int to) {
    QList<Row> next = rows();
    if (from < 0 || to < 0 || from >= next.size() || to >= next.size() || from == to) return;
    // Both indexes refer to the rows as displayed, with earlier previews applied, whereas reorder
    // takes from as an index into m_shown.
    next.move(from, to);
    update(std::move(next));
}

void MilestonesModel::cancelMove() {
    update(rowsFor(m_shown));
}

void MilestonesModel::reorder(int from, int to) {
    const int size = int(m_shown.size());
    if (from < 0 || to < 0 || from >= size || to >= size) {
        cancelMove();
        return;
    }
    // The loop works on its own copy, since a repository signal can replace m_shown through
    // rebuild.
    std::vector<Milestone> order = m_shown;
    Milestone moved = order[std::size_t(from)];
    // Erasing before inserting makes to the final index: moving 0 to 2 in A, B, C gives B, C, A.
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
    auto& repo = milestonesRepoProvider();
    try {
        for (std::size_t i = 0; i < order.size(); ++i) {
            // With sorts 0 to 3, moving index 2 to 1 writes only the two milestones that changed
            // places.
            if (order[i].sort == qint64(i)) continue;
            // The shown copy may be stale; a milestone deleted meanwhile stays gone.
            const auto current = repo.byUuid(order[i].uuid);
            if (!current) continue;
            if (current->sort == qint64(i)) continue;
            // Building on the current record keeps other fields that were changed since m_shown
            // was read.
            repo.save(current->copyWith({.sort = qint64(i)}));
        }
    } catch (...) {
        // A failure ends the loop, but the sorts saved before it stay saved.
        ScreenCall::logFailure("milestone reorder", std::current_exception());
        emit failed(QStringLiteral("common.error_failed"));
    }
    cancelMove();
}

void MilestonesModel::advance(const QString& uuid) {
    ScreenCall::start(this, advanceTask(uuid), "milestone advance");
}

QCoro::Task<void> MilestonesModel::advanceTask(QString uuid) {
    // A repeated call for the same uuid is dropped while the first one waits for its answer; other
    // milestones can still advance.
    if (m_advancing.contains(uuid)) co_return;
    QPointer<MilestonesModel> self(this);
    m_advancing.insert(uuid);
    try {
        auto& repo = milestonesRepoProvider();
        const auto current = repo.byUuid(uuid);
        if (!current || current->status == MilestoneStatus::paid) {
            m_advancing.remove(uuid);
            co_return;
        }
        // One step is the next enumerator value, so this depends on the order of MilestoneStatus.
        // A paid milestone has already been turned away above.
        const auto next = MilestoneStatus(int(current->status) + 1);
        // Saved before the question is asked, so answering no skips the income form but leaves the
        // milestone paid.
        repo.save(current->copyWith({.status = next}));
        if (next == MilestoneStatus::paid && current->amount != 0) {
            const bool yes =
                co_await question()->ask(Localization::text("milestones.record_payment_confirm"));
            // The model can be destroyed while the question is open, so no member may be touched
            // before this check.
            if (!self) co_return;
            if (yes) emit incomeFormRequested(m_projectUuid);
        }
        m_advancing.remove(uuid);
    } catch (...) {
        ScreenCall::logFailure("milestone advance", std::current_exception());
        if (self) {
            m_advancing.remove(uuid);
            emit failed(QStringLiteral("common.error_failed"));
        }
    }
}

std::optional<DeletedBundle> MilestonesModel::removeRecord(const QString& uuid) {
    auto record = removeFrom(milestonesRepoProvider(), uuid);
    if (!record) return std::nullopt;
    DeletedBundle bundle;
    bundle.milestones.push_back(std::move(*record));
    return bundle;
}

#include "moc_milestones_model.cpp"
