#include "features/projects/project_templates_model.h"

#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"

#include <QLocale>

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
                         // The unit alone, without the blank a duration puts before it.
                         Localization::text("common.hour_short").trimmed());
            break;
        case BudgetType::retainer:
            parts.append(Formats::money(item.monthlyFee) + u' ' + toman);
            break;
    }
    if (item.budgetType != BudgetType::retainer) {
        // The label, capitalised on its own, reads in lower case after the
        // count, in its one form for one.
        const QString label =
            Localization::counted("projects.revisions_included", item.revisionsIncluded);
        const QLocale locale(localizationProvider().language());
        parts.append(Formats::number(item.revisionsIncluded) + u' ' +
                     locale.toLower(label.left(1)) + label.mid(1));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

ProjectTemplatesModel::ProjectTemplatesModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"}, {NameRole, "name"}, {SummaryRole, "summary"}}, parent) {
    auto& repo = projectTemplatesRepoProvider();
    m_entries = entriesFor(repo.items());
    reset(m_entries, [](const Entry& e) { return Row{e.uuid, {e.uuid, e.name, e.summary}}; });
    m_watch = connect(&repo, &RecordRepoModel::itemsChanged, this, &ProjectTemplatesModel::refresh);
}

ProjectTemplatesModel::~ProjectTemplatesModel() {
    disconnect(m_watch);
}

std::vector<ProjectTemplatesModel::Entry> ProjectTemplatesModel::entriesFor(
    const std::vector<ProjectTemplate>& items) {
    std::vector<const ProjectTemplate *> sorted;
    sorted.reserve(items.size());
    for (const auto& item : items) sorted.push_back(&item);
    // QString's < compares code units: no collation, letter case counts.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto *a, const auto *b) { return a->name < b->name; });
    std::vector<Entry> entries;
    entries.reserve(sorted.size());
    for (const auto *item : sorted)
        entries.push_back({item->uuid, item->name, projectTemplateSummary(*item)});
    return entries;
}

void ProjectTemplatesModel::refresh() {
    m_entries = entriesFor(projectTemplatesRepoProvider().items());
    // Keyed by uuid: a deletion or an undo is the one row that went or came back.
    update(m_entries, [](const Entry& e) { return Row{e.uuid, {e.uuid, e.name, e.summary}}; });
}

#include "moc_project_templates_model.cpp"
