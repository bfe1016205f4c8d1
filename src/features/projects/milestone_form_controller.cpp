/*
 * Edits one milestone's name, amount and due date, and writes them to the milestones repository.
 * The amount stays as typed text until save() parses it, and refusal() turns away fractions before
 * the base class makes its own checks. The due date is optional, and its text for display shares
 * the date's change signal.
 */
#include "features/projects/milestone_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"
#include "features/projects/milestones_model.h"

MilestoneFormController::MilestoneFormController(QObject *parent)
    : ProjectPartFormController("milestone save", parent) {}

void MilestoneFormController::load(const QString& uuid) {
    const auto m = milestonesRepoProvider().byUuid(uuid);
    if (!m) return;
    setProjectUuid(m->projectUuid);
    setName(m->title);
    setAmount(MoneyInputFormatter::initialFor(m->amount));
    m_dueDate = m->dueDate;
    emit dueDateChanged();
}

void MilestoneFormController::setAmount(const QString& value) {
    updateProperty(m_amount, value, this, &MilestoneFormController::amountChanged);
}

QVariant MilestoneFormController::dueDate() const {
    return m_dueDate ? QVariant(*m_dueDate) : QVariant();
}

void MilestoneFormController::setDueDate(const QVariant& date) {
    std::optional<QDateTime> next;
    if (date.isValid() && !date.isNull()) {
        const QDateTime at = date.toDateTime();
        // Only the day counts: 14:30 on 5 March becomes the start of 5 March, so picking another
        // time on that day compares equal below and emits nothing.
        if (at.isValid()) next = at.date().startOfDay();
    }
    if (next == m_dueDate) return;
    m_dueDate = next;
    emit dueDateChanged();
}

QString MilestoneFormController::dueText() const {
    return m_dueDate ? Formats::shortDate(*m_dueDate) : Localization::text("common.select");
}

const char *MilestoneFormController::refusal() const {
    // "1500.5" is refused as it stands, never read as 15,005.
    if (MoneyInputFormatter::holdsFraction(m_amount)) return "common.whole_number_only";
    return ProjectPartFormController::refusal();
}

bool MilestoneFormController::save() {
    return saveWith([this] {
        auto& repo = milestonesRepoProvider();
        Milestone base;
        if (isNew()) {
            base.uuid = newUuid();
            base.projectUuid = projectUuid();
            base.status = MilestoneStatus::pending;
            base.sort = nextMilestoneSort(projectUuid(), repo.items());
        } else {
            // Read again at save time, so what the form does not edit, such as status and sort,
            // keeps its stored value. A milestone deleted meanwhile gives Gone and is not written
            // back.
            const auto current = repo.byUuid(existing());
            if (!current) return Written::Gone;
            base = *current;
        }
        // New and existing milestones share this step: the edited fields are laid over the base
        // chosen above.
        repo.save(base.copyWith({.title = name().trimmed(),
                                 .amount = MoneyInputFormatter::parse(m_amount),
                                 .dueDate = setTo(m_dueDate)}));
        return Written::Saved;
    });
}

#include "moc_milestone_form_controller.cpp"
