/*
 * Turns one project and its related lists into finished texts, money lines and term chips. A new
 * uuid or a repository change leads to rebuild, which takes a snapshot of the project, client name
 * and figures; the getters read that snapshot and rebuildLines derives both row models from it. A
 * language change keeps the snapshot and only makes the texts again. Deleting asks first, then
 * runs the cascade and hands over the undo before closing, while m_deleting turns away a second
 * run.
 */
#include "features/projects/project_detail_presenter.h"

#include "core/l10n/localization.h"
#include "core/labels/project_labels.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"
#include "core/widgets/delete_with_undo.h"
#include "features/projects/project_dossier.h"

#include <QPointer>

namespace {

// Green marks received money and the prepayment, amber what remains and the extra revision fee,
// blue the included revisions.
const QColor kGreen(0x1D, 0xB9, 0x54);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kBlue(0x3B, 0x82, 0xF6);

QString moneyText(qint64 amount) {
    return Formats::money(amount) + u' ' + Localization::text("common.toman");
}

}  // namespace

void ProjectLineRows::setLines(const QList<Line>& lines) {
    update(lines, [](const Line& l) {
        // An invalid colour becomes an empty QVariant, because a QVariant holding an invalid
        // QColor would still count as a value.
        return Row{l.key,
                   {l.key, l.label, l.value, l.color.isValid() ? QVariant(l.color) : QVariant()}};
    });
}

ProjectDetailPresenter::ProjectDetailPresenter(QObject *parent)
    : ScreenReporter(parent)
    , m_moneyLines(new ProjectLineRows(this))
    , m_termChips(new ProjectLineRows(this))
    , m_question(new ViewQuestion(this)) {
    const auto watch = [this](RecordRepoModel& repo) {
        connect(&repo, &RecordRepoModel::itemsChanged, this, &ProjectDetailPresenter::rebuild);
    };
    watch(projectsRepoProvider());
    watch(clientsRepoProvider());
    watch(tasksRepoProvider());
    watch(paymentRecordsRepoProvider());
    watch(timeEntriesRepoProvider());
    watch(scopeChangesRepoProvider());
    connect(&localizationProvider(), &Localization::languageChanged, this, [this] {
        // The snapshot holds untranslated data and stays valid. The signal makes the translated
        // getters be read again, while the lines store finished text and have to be rebuilt.
        emit changed();
        rebuildLines();
    });
}

void ProjectDetailPresenter::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &ProjectDetailPresenter::projectUuidChanged))
        return;
    // An unknown uuid empties the snapshot here, so the previous project does not stay on display.
    rebuild();
}

QString ProjectDetailPresenter::status() const {
    return m_project ? enumName(m_project->status) : QString();
}

QString ProjectDetailPresenter::statusLabel() const {
    return m_project ? projectStatusLabel(m_project->status) : QString();
}

QColor ProjectDetailPresenter::statusColor() const {
    return m_project ? projectStatusColor(m_project->status) : QColor();
}

QString ProjectDetailPresenter::dueText() const {
    if (!m_project || !m_project->dueDate) return {};
    return Localization::text("projects.due_date") + Formats::colon() +
           Formats::date(*m_project->dueDate);
}

QString ProjectDetailPresenter::description() const {
    return m_project ? m_project->description : QString();
}

QString ProjectDetailPresenter::progressText() const {
    return Formats::percent(m_figures.progressPercent());
}

bool ProjectDetailPresenter::showTerms() const {
    if (!m_project) return false;
    if (!m_project->scope.isEmpty()) return true;
    // Without a scope text a retainer has no terms to show, in line with rebuildLines, which makes
    // no chips for it. Other budgets need at least one included revision.
    return m_project->budgetType != BudgetType::retainer && m_project->revisionsIncluded >= 1;
}

void ProjectDetailPresenter::rebuild() {
    std::optional<Project> project = projectsRepoProvider().byUuid(m_projectUuid);
    QString clientName;
    ProjectFigures figures;
    if (project) {
        // A client that is not found leaves the name empty; the project is still shown.
        if (const auto client = clientsRepoProvider().byUuid(project->clientUuid))
            clientName = client->name;
        figures =
            projectFigures(*project,
                           {tasksRepoProvider().items(), paymentRecordsRepoProvider().items(),
                            timeEntriesRepoProvider().items(), scopeChangesRepoProvider().items()},
                           DateRanges::thisMonth());
    }
    // Compared before the move below, which leaves the local project unusable. The three values
    // cover all the data the getters read, so a change in another project's records emits nothing.
    const bool same = project == m_project && clientName == m_clientName && figures == m_figures;
    if (!same) {
        m_project = std::move(project);
        m_clientName = clientName;
        m_figures = figures;
        emit changed();
    }
    rebuildLines();
}

void ProjectDetailPresenter::rebuildLines() {
    QList<ProjectLineRows::Line> money;
    QList<ProjectLineRows::Line> chips;
    if (m_project) {
        const Project& p = *m_project;
        const ProjectFigures& f = m_figures;
        // The key serves as both the row key and the translation key, so each key is used only
        // once within a list.
        const auto line = [&money](const char *key, const QString& value, QColor color = {}) {
            money.append({QString::fromLatin1(key), Localization::text(key), value, color});
        };
        // A retainer is measured by the month, so its remaining amount is that of this month; the
        // other budgets are measured against the contract total.
        if (p.budgetType == BudgetType::retainer) {
            line("projects.monthly_fee", moneyText(p.monthlyFee));
            line("projects.received_this_month", moneyText(f.receivedThisMonth), kGreen);
            line("projects.remaining_this_month", moneyText(f.remainingThisMonth), kAmber);
            line("projects.received_total", moneyText(f.received));
        } else {
            line("projects.contract_total", moneyText(f.contractTotal));
            line("projects.received", moneyText(f.received), kGreen);
            line("projects.remaining", moneyText(f.remaining), kAmber);
        }
        line("projects.tracked_time", Formats::duration(f.tracked));
        if (p.budgetType == BudgetType::hourly) {
            // Shown only when it adds something: 10 hours tracked with 8 billable give two lines,
            // 10 of 10 give one.
            if (f.billable != f.tracked)
                line("projects.billable_time", Formats::duration(f.billable));
            line("projects.billable_value", moneyText(f.billableValue));
        }
        if (p.budgetType != BudgetType::retainer) {
            const auto chip = [&chips](const char *key, const QString& value, QColor color) {
                // The label already contains the value, as name, colon and value in one text; the
                // value is also passed on its own.
                chips.append({QString::fromLatin1(key),
                              Localization::text(key) + Formats::colon() + value, value, color});
            };
            // The included revisions are shown even at 0, while the fee and the prepayment need a
            // value above 0.
            chip("projects.revisions_included", Formats::number(p.revisionsIncluded), kBlue);
            if (p.extraRevisionFee > 0)
                chip("projects.extra_revision_fee", Formats::money(p.extraRevisionFee), kAmber);
            if (p.prepaymentPercent > 0)
                chip("projects.prepayment_percent", Formats::percent(p.prepaymentPercent), kGreen);
        }
    }
    // Without a project both lists are empty, which clears the lines shown before.
    m_moneyLines->setLines(money);
    m_termChips->setLines(chips);
}

void ProjectDetailPresenter::deleteProject() {
    ScreenCall::start(this, deleteTask(), "project delete");
}

QCoro::Task<bool> ProjectDetailPresenter::deleteTask() {
    // The flag is set before the first wait, so a second call made while the question is open
    // returns false at once.
    if (m_deleting || !m_project) co_return false;
    QPointer<ProjectDetailPresenter> self(this);
    // Copied because a rebuild during either wait can replace or empty m_project, and the cascade
    // itself removes the project.
    const QString uuid = m_project->uuid;
    m_deleting = true;
    try {
        const QString message = cascadeConfirmMessage(projectDeleteImpact(uuid));
        const bool yes = co_await m_question->ask(message, true);
        // The presenter may be gone once the answer arrives; nothing has been deleted yet, so the
        // task just ends.
        if (!self) co_return false;
        if (!yes) {
            m_deleting = false;
            co_return false;
        }
        DeletedBundle bundle = co_await deleteProjectCascade(uuid);
        // The deletion is complete at this point even if the presenter is gone. In that case no
        // signal is sent and no undo offered, but the result is still true.
        if (self) {
            m_deleting = false;
            emit deleted(new DeletionUndo(std::move(bundle)));
            emit closeRequested();
        }
        co_return true;
    } catch (...) {
        ScreenCall::logFailure("project delete", std::current_exception());
        if (self) {
            // Clearing the flag lets the user try again after a failure.
            m_deleting = false;
            emit failed(QStringLiteral("common.delete_failed"));
        }
        co_return false;
    }
}

void ProjectDetailPresenter::exportDossier() {
    if (!m_project) return;
    // The export stops caring once the page (and this model with it) is gone.
    ScreenCall::start(this, exportProjectDossier(QPointer<QObject>(this), *m_project),
                      "project dossier PDF export");
}

#include "moc_project_detail_presenter.cpp"
