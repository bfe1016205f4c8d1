#include "features/projects/project_templates_model.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "features/projects/project_common.h"

#include <algorithm>

QString projectTemplateSummary(const ProjectTemplate& item) {
    const QString toman = Localization::text("common.toman");
    QStringList parts{budgetTypeLabel(item.budgetType)};
    switch (item.budgetType) {
        case BudgetType::fixed:
            parts.append(Formats::money(item.budgetAmount) + u' ' + toman);
            break;
        case BudgetType::hourly:
            parts.append(Formats::money(item.hourlyRate) + u' ' + toman + u'/' +
                         Localization::text("common.hour_short"));
            break;
        case BudgetType::retainer:
            parts.append(Formats::money(item.monthlyFee) + u' ' + toman);
            break;
    }
    if (item.budgetType != BudgetType::retainer) {
        parts.append(Formats::number(item.revisionsIncluded) + u' ' +
                     Localization::text("projects.revisions_included"));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

ProjectTemplatesModel::ProjectTemplatesModel(QObject *parent) : QAbstractListModel(parent) {
    auto& repo = projectTemplatesRepoProvider();
    m_rows = rowsFor(repo.items());
    m_watch = connect(&repo, &RecordRepoModel::itemsChanged, this, &ProjectTemplatesModel::refresh);
}

ProjectTemplatesModel::~ProjectTemplatesModel() {
    disconnect(m_watch);
}

std::vector<ProjectTemplatesModel::Row> ProjectTemplatesModel::rowsFor(
    const std::vector<ProjectTemplate>& items) {
    std::vector<const ProjectTemplate *> sorted;
    sorted.reserve(items.size());
    for (const auto& item : items) sorted.push_back(&item);
    // QString's < compares code units: no collation, letter case counts.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto *a, const auto *b) { return a->name < b->name; });
    std::vector<Row> rows;
    rows.reserve(sorted.size());
    for (const auto *item : sorted)
        rows.push_back({item->uuid, item->name, projectTemplateSummary(*item)});
    return rows;
}

int ProjectTemplatesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ProjectTemplatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
        case UuidRole:
            return row.uuid;
        case NameRole:
            return row.name;
        case SummaryRole:
            return row.summary;
        default:
            return {};
    }
}

QHash<int, QByteArray> ProjectTemplatesModel::roleNames() const {
    return {{UuidRole, "uuid"}, {NameRole, "name"}, {SummaryRole, "summary"}};
}

namespace {

// The one row that `longer` has beyond `shorter`, or -1 when they differ
// in any other way.
int singleExtraRow(const auto& longer, const auto& shorter) {
    if (longer.size() != shorter.size() + 1) return -1;
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) ++i;
    for (std::size_t j = i; j < shorter.size(); ++j) {
        if (!(longer[j + 1] == shorter[j])) return -1;
    }
    return int(i);
}

}  // namespace

void ProjectTemplatesModel::refresh() {
    auto next = rowsFor(projectTemplatesRepoProvider().items());
    const int before = count();
    if (next.size() == m_rows.size()) {
        bool sameKeys = true;
        for (std::size_t i = 0; i < next.size() && sameKeys; ++i)
            sameKeys = next[i].uuid == m_rows[i].uuid;
        if (sameKeys) {
            for (std::size_t i = 0; i < next.size(); ++i) {
                if (next[i] == m_rows[i]) continue;
                m_rows[i] = next[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
            return;
        }
    }
    if (const int removed = singleExtraRow(m_rows, next); removed >= 0) {
        beginRemoveRows({}, removed, removed);
        m_rows = std::move(next);
        endRemoveRows();
    } else if (const int added = singleExtraRow(next, m_rows); added >= 0) {
        beginInsertRows({}, added, added);
        m_rows = std::move(next);
        endInsertRows();
    } else {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    }
    if (count() != before) emit countChanged();
}
