/*
 * Turns project, budget and milestone enumerations into translated words and colours. The switches
 * yield a translation key or a colour, and the free functions pass the keys through
 * Localization::text. ProjectVocab offers the same answers to views: it converts a stored name to
 * its enumerator first, then calls the free function of the same name. ProjectStatusRows lists the
 * statuses as model rows, where the row number is the enumerator's value, and tracks which one is
 * current.
 */
#include "core/labels/project_labels.h"

#include <QQmlEngine>
#include "core/l10n/localization.h"

namespace {

// The switch has no default, so a compiler that checks switches can point out a newly added
// status. The return after it serves a value outside the enumeration, such as a bad cast, and
// gives it the active text.
const char *statusKey(ProjectStatus status) {
    switch (status) {
        case ProjectStatus::lead:
            return "projects.status_lead";
        case ProjectStatus::active:
            return "projects.status_active";
        case ProjectStatus::paused:
            return "projects.status_paused";
        case ProjectStatus::review:
            return "projects.status_review";
        case ProjectStatus::done:
            return "projects.status_done";
        case ProjectStatus::canceled:
            return "projects.status_canceled";
    }
    return "projects.status_active";
}

// An out-of-range value falls through to the fixed budget's key, so the caller gets a usable key
// and no null pointer.
const char *budgetKey(BudgetType type) {
    switch (type) {
        case BudgetType::fixed:
            return "projects.budget_fixed";
        case BudgetType::hourly:
            return "projects.budget_hourly";
        case BudgetType::retainer:
            return "projects.budget_retainer";
    }
    return "projects.budget_fixed";
}

// Works like statusKey; here the fallback is the pending key, in step with the pending grey that
// milestoneStatusColor falls back to.
const char *milestoneKey(MilestoneStatus status) {
    switch (status) {
        case MilestoneStatus::pending:
            return "milestones.status_pending";
        case MilestoneStatus::inProgress:
            return "milestones.status_in_progress";
        case MilestoneStatus::delivered:
            return "milestones.status_delivered";
        case MilestoneStatus::approved:
            return "milestones.status_approved";
        case MilestoneStatus::paid:
            return "milestones.status_paid";
    }
    return "milestones.status_pending";
}

// Collects the names in the order enumValues yields them. The same names are what enumFromName
// takes in the ProjectVocab methods, so a view can hand an entry of these lists straight back.
template <RecordEnum E>
QStringList namesOf() {
    QStringList names;
    for (E value : enumValues<E>()) names.append(enumName(value));
    return names;
}

}  // namespace

QString projectStatusLabel(ProjectStatus status) {
    return Localization::text(statusKey(status));
}

QString budgetTypeLabel(BudgetType type) {
    return Localization::text(budgetKey(type));
}

QString milestoneStatusLabel(MilestoneStatus status) {
    return Localization::text(milestoneKey(status));
}

// Keep the fallback after the switch equal to the active colour: statusKey falls back to the
// active text, and the two must describe the same status.
QColor projectStatusColor(ProjectStatus status) {
    switch (status) {
        case ProjectStatus::lead:
            return QColor(0x8B, 0x5C, 0xF6);
        case ProjectStatus::active:
            return QColor(0x1D, 0xB9, 0x54);
        case ProjectStatus::paused:
            return QColor(0x64, 0x74, 0x8B);
        case ProjectStatus::review:
            return QColor(0xF5, 0x9E, 0x0B);
        case ProjectStatus::done:
            return QColor(0x3B, 0x82, 0xF6);
        case ProjectStatus::canceled:
            return QColor(0xC2, 0x41, 0x0C);
    }
    return QColor(0x1D, 0xB9, 0x54);
}

QColor milestoneStatusColor(MilestoneStatus status) {
    switch (status) {
        case MilestoneStatus::pending:
            return QColor(0x64, 0x74, 0x8B);
        case MilestoneStatus::inProgress:
            return QColor(0x3B, 0x82, 0xF6);
        case MilestoneStatus::delivered:
            return QColor(0xF5, 0x9E, 0x0B);
        case MilestoneStatus::approved:
            return QColor(0x8B, 0x5C, 0xF6);
        case MilestoneStatus::paid:
            return QColor(0x1D, 0xB9, 0x54);
    }
    return QColor(0x64, 0x74, 0x8B);
}

// Tests for the two closed statuses, so a status added to the enumeration counts as open until it
// is named here.
bool isOpenStatus(ProjectStatus status) {
    return status != ProjectStatus::done && status != ProjectStatus::canceled;
}

// ---- ProjectVocab ----

ProjectVocab *ProjectVocab::create(QQmlEngine *, QJSEngine *) {
    // Stateless, so one instance serves every engine for the whole run.
    static ProjectVocab *vocab = new ProjectVocab;
    // An engine takes ownership of a singleton that create returns unless told otherwise. It would
    // then delete the object on shutdown, and the static pointer would dangle for the next engine.
    QQmlEngine::setObjectOwnership(vocab, QQmlEngine::CppOwnership);
    return vocab;
}

QStringList ProjectVocab::projectStatuses() {
    return namesOf<ProjectStatus>();
}

QStringList ProjectVocab::budgetTypes() {
    return namesOf<BudgetType>();
}

// The leading :: is needed: inside the class the plain name finds this member, which takes a
// string, and hides the free function that takes the enumerator.
QString ProjectVocab::projectStatusLabel(const QString& status) {
    return ::projectStatusLabel(enumFromName<ProjectStatus>(status));
}

QString ProjectVocab::budgetTypeLabel(const QString& type) {
    return ::budgetTypeLabel(enumFromName<BudgetType>(type));
}

QString ProjectVocab::milestoneStatusLabel(const QString& status) {
    return ::milestoneStatusLabel(enumFromName<MilestoneStatus>(status));
}

QColor ProjectVocab::projectStatusColor(const QString& status) {
    return ::projectStatusColor(enumFromName<ProjectStatus>(status));
}

QColor ProjectVocab::milestoneStatusColor(const QString& status) {
    return ::milestoneStatusColor(enumFromName<MilestoneStatus>(status));
}

// ---- ProjectStatusRows ----

ProjectStatusRows::ProjectStatusRows(QObject *parent) : QAbstractListModel(parent) {}

int ProjectStatusRows::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, meaning one of the rows, has no children. Only the
    // invalid root index reports the statuses.
    return parent.isValid() ? 0 : int(EnumInfo<ProjectStatus>::count);
}

QVariant ProjectStatusRows::data(const QModelIndex& index, int role) const {
    // The range check must come before the cast below, which would accept a number that stands for
    // no status.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // The cast relies on the enumerators running from 0 without gaps, so that row 0 is the value
    // 0. setCurrent makes the opposite conversion with int(*changed).
    const auto status = static_cast<ProjectStatus>(index.row());
    switch (role) {
        case StatusRole:
            return enumName(status);
        case LabelRole:
            return ::projectStatusLabel(status);
        case ColorRole:
            return ::projectStatusColor(status);
        case CurrentRole:
            // While m_current is empty it equals no status, so this is false for every row and
            // nothing is marked.
            return m_current == status;
        default:
            return {};
    }
}

QHash<int, QByteArray> ProjectStatusRows::roleNames() const {
    return {{StatusRole, "status"},
            {LabelRole, "label"},
            {ColorRole, "color"},
            {CurrentRole, "current"}};
}

// Moving the mark from lead to done signals two rows, lead's and then done's. Setting the same
// status again returns early and signals nothing.
void ProjectStatusRows::setCurrent(std::optional<ProjectStatus> status) {
    if (m_current == status) return;
    // Keeps the old status for the loop, because m_current must already hold the new one when
    // dataChanged goes out: a view may call data from inside the signal.
    const auto before = m_current;
    m_current = status;
    for (const auto& changed : {before, status}) {
        // Either end may be empty: with no earlier mark just the new row is signalled, and on
        // clearing just the old one.
        if (!changed) continue;
        const QModelIndex at = index(int(*changed));
        emit dataChanged(at, at, {CurrentRole});
    }
}

#include "moc_project_labels.cpp"
