/*
 * Holds the state of the form that creates or edits a project, as typed text and picked values,
 * until it is saved. setProjectUuid() or applyTemplate() fills the fields, refusal() tells which
 * rule they break, and write() merges them through recordFrom() into a freshly read project or a
 * new one. When the save would close an open project that still has loose ends, write() is
 * suspended in askToClose() until answerConfirm() delivers the answer. The form can be destroyed
 * during that wait, so both coroutines keep a QPointer to it and check it before touching members.
 */
#include "features/projects/project_form_controller.h"

#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/repos/project_templates.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/timer/running_timer.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/int_input_formatter.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/picker_options.h"

#include <QCoroSignal>

namespace {

// Amounts below 1 open as an empty field.
QString moneyInputText(qint64 amount) {
    return MoneyInputFormatter::initialFor(amount);
}

// Counts digits alone and cuts before the first one over the limit; other characters stay, so
// refusal() can still see a separator. With a limit of 3, "12.345" would become "12.3".
QString cappedDigits(const QString& text) {
    const QString latin = Digits::latinDigits(text);
    qsizetype digits = 0;
    for (qsizetype i = 0; i < latin.size(); ++i) {
        if (latin[i].isDigit() && ++digits > ProjectFormController::kMaxWholeDigits)
            return latin.left(i);
    }
    return latin;
}

// An invalid or null variant and one that does not convert to a valid date all mean "no date".
std::optional<QDateTime> dateFrom(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QDateTime date = value.toDateTime();
    if (!date.isValid()) return std::nullopt;
    return date;
}

// The reverse of dateFrom(): no date becomes an invalid QVariant, which dateFrom() reads back as
// no date.
QVariant dateValue(const std::optional<QDateTime>& date) {
    return date ? QVariant(*date) : QVariant();
}

QString dateButtonText(const std::optional<QDateTime>& date) {
    return date ? Formats::date(*date) : Localization::text("common.select");
}

}  // namespace

ProjectFormController::ProjectFormController(QObject *parent)
    : RecordFormController("project save", parent), m_statusRows(new ProjectStatusRows(this)) {
    m_statusRows->setCurrent(m_status);
    m_revisions = Formats::faDigitsIfFa(m_revisions);
    m_prepayment = Formats::faDigitsIfFa(m_prepayment);
    // A change in the clients can alter both the picker's list and the chosen client, as
    // clientValue() hides a client that is gone. Passing this as the context ends the connection
    // with the form.
    connect(&clientsRepoProvider(), &RecordRepoModel::itemsChanged, this, [this] {
        emit clientOptionsChanged();
        emit clientChanged();
    });
}

void ProjectFormController::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &ProjectFormController::projectUuidChanged))
        return;
    // A copy of the project as it was on opening. It fills the fields and gives
    // closesOpenProject() the earlier status; write() reads the record anew. For an unknown uuid
    // it stays empty, the fields keep their values and write() takes the path for a new project.
    m_opened = projectsRepoProvider().byUuid(uuid);
    if (!m_opened) return;
    const Project& p = *m_opened;
    setTitle(p.title);
    setDescription(p.description);
    // Formatted once, here, in the language the page opens in.
    setBudgetAmount(moneyInputText(p.budgetAmount));
    setHourlyRate(moneyInputText(p.hourlyRate));
    setMonthlyFee(moneyInputText(p.monthlyFee));
    setScope(p.scope);
    // In the interface's digits, as the amounts beside them; read back in any.
    updateProperty(m_revisions, Formats::faDigitsIfFa(QString::number(p.revisionsIncluded)), this,
                   &ProjectFormController::revisionsChanged);
    setRevisionFee(moneyInputText(p.extraRevisionFee));
    // Set past setPrepayment(), like the revisions above, so that cappedDigits() does not shorten
    // a stored number.
    updateProperty(m_prepayment, Formats::faDigitsIfFa(QString::number(p.prepaymentPercent)), this,
                   &ProjectFormController::prepaymentChanged);
    setClientUuid(p.clientUuid.value_or(QString()));
    // Goes through the setter, by name, so that m_statusRows follows the loaded status.
    setStatus(enumName(p.status));
    setBudgetTypeIndex(int(p.budgetType));
    m_startDate = p.startDate;
    m_dueDate = p.dueDate;
    emit datesChanged();
    // The change was first announced before the project was read; this second signal comes once
    // m_opened and the fields are in place, for bindings that depend on them.
    emit projectUuidChanged();
}

void ProjectFormController::setTitle(const QString& value) {
    updateProperty(m_title, value, this, &ProjectFormController::titleChanged);
}

void ProjectFormController::setTitleError(const QString& error) {
    updateProperty(m_titleError, error, this, &ProjectFormController::titleErrorChanged);
}

void ProjectFormController::setDescription(const QString& value) {
    updateProperty(m_description, value, this, &ProjectFormController::descriptionChanged);
}

void ProjectFormController::setBudgetAmount(const QString& value) {
    updateProperty(m_budgetAmount, value, this, &ProjectFormController::budgetAmountChanged);
}

void ProjectFormController::setHourlyRate(const QString& value) {
    updateProperty(m_hourlyRate, value, this, &ProjectFormController::hourlyRateChanged);
}

void ProjectFormController::setMonthlyFee(const QString& value) {
    updateProperty(m_monthlyFee, value, this, &ProjectFormController::monthlyFeeChanged);
}

void ProjectFormController::setScope(const QString& value) {
    updateProperty(m_scope, value, this, &ProjectFormController::scopeChanged);
}

// The text is brought to Latin digits and cut, then put into the interface's digits, so the same
// number ends up as the same text whichever digits were typed.
void ProjectFormController::setRevisions(const QString& value) {
    updateProperty(m_revisions, Formats::faDigitsIfFa(cappedDigits(value)), this,
                   &ProjectFormController::revisionsChanged);
}

void ProjectFormController::setRevisionFee(const QString& value) {
    updateProperty(m_revisionFee, value, this, &ProjectFormController::revisionFeeChanged);
}

void ProjectFormController::setPrepayment(const QString& value) {
    updateProperty(m_prepayment, Formats::faDigitsIfFa(cappedDigits(value)), this,
                   &ProjectFormController::prepaymentChanged);
}

void ProjectFormController::setClientUuid(const QString& uuid) {
    updateProperty(m_clientUuid, uuid, this, &ProjectFormController::clientChanged);
}

// A chosen client that is no longer in the repository reads as no choice, though m_clientUuid
// keeps it; should the client come back, the choice shows again. recordFrom() applies the same
// test.
QVariant ProjectFormController::clientValue() const {
    if (m_clientUuid.isEmpty() || !clientsRepoProvider().byUuid(m_clientUuid)) return {};
    return m_clientUuid;
}

QVariantList ProjectFormController::clientOptions() const {
    PickerOptions options;
    options.none(Localization::text("projects.no_client"));
    for (const Client& client : clientsRepoProvider().items())
        options.add(client.uuid, client.name, client.company);
    return options.list();
}

// An invalid, null or empty value leaves the present choice as it is.
void ProjectFormController::clientCreated(const QVariant& uuid) {
    if (!uuid.isValid() || uuid.isNull()) return;
    const QString text = uuid.toString();
    if (!text.isEmpty()) setClientUuid(text);
}

void ProjectFormController::setStatus(const QString& status) {
    const auto value = enumFromName<ProjectStatus>(status);
    if (value == m_status) return;
    m_status = value;
    // The rows are updated before the signal, so a listener finds both in the same state.
    m_statusRows->setCurrent(value);
    emit statusChanged();
}

void ProjectFormController::setBudgetTypeIndex(int index) {
    // A picker without a selection may report -1; casting that, or an index past the end, would
    // give a value outside the enum.
    if (index < 0 || index >= int(EnumInfo<BudgetType>::count)) return;
    const auto value = static_cast<BudgetType>(index);
    if (value == m_budgetType) return;
    m_budgetType = value;
    emit budgetTypeChanged();
}

// The order matters: a label's position is the index that setBudgetTypeIndex() casts back to a
// BudgetType.
QStringList ProjectFormController::budgetLabels() {
    QStringList labels;
    for (BudgetType type : enumValues<BudgetType>()) labels.append(budgetTypeLabel(type));
    return labels;
}

QString ProjectFormController::amountCaption() const {
    const char *key = m_budgetType == BudgetType::fixed    ? "projects.budget_amount"
                      : m_budgetType == BudgetType::hourly ? "projects.hourly_rate"
                                                           : "projects.monthly_fee";
    return Localization::text(key) + QStringLiteral(" (") + Localization::text("common.toman") +
           u')';
}

QVariant ProjectFormController::startDate() const {
    return dateValue(m_startDate);
}

QVariant ProjectFormController::dueDate() const {
    return dateValue(m_dueDate);
}

void ProjectFormController::setStartDate(const QVariant& date) {
    const auto value = dateFrom(date);
    // Setting an equal date stays silent, which keeps a two-way binding from looping. Both dates
    // share one signal.
    if (value == m_startDate) return;
    m_startDate = value;
    emit datesChanged();
}

void ProjectFormController::setDueDate(const QVariant& date) {
    const auto value = dateFrom(date);
    if (value == m_dueDate) return;
    m_dueDate = value;
    emit datesChanged();
}

QString ProjectFormController::startDateText() const {
    return dateButtonText(m_startDate);
}

QString ProjectFormController::dueDateText() const {
    return dateButtonText(m_dueDate);
}

// Empty text, a fraction and a number too large for qint64 all give 0, so a caller that must tell
// "2.5" from 0 has to look for the separator first, as refusal() does. A minus sign is accepted:
// "-5" gives -5.
qint64 ProjectFormController::wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = Digits::latinDigits(text.trimmed()).toLongLong(&ok);
    return ok ? value : 0;
}

void ProjectFormController::applyTemplate(const QString& templateUuid) {
    const auto item = projectTemplatesRepoProvider().byUuid(templateUuid);
    if (item) applyTemplate(*item);
}

// Overwrites the budget, scope and revision fields, but a description already typed is kept.
// Title, client, status and dates are left alone. The amounts of all budget types are filled, so
// switching the type afterwards still shows the template's values; recordFrom() keeps the one that
// applies.
void ProjectFormController::applyTemplate(const ProjectTemplate& item) {
    setBudgetTypeIndex(int(item.budgetType));
    if (m_description.trimmed().isEmpty()) setDescription(item.description);
    setBudgetAmount(moneyInputText(item.budgetAmount));
    setHourlyRate(moneyInputText(item.hourlyRate));
    setMonthlyFee(moneyInputText(item.monthlyFee));
    setRevisionFee(moneyInputText(item.extraRevisionFee));
    setScope(item.scope);
    setRevisions(QString::number(item.revisionsIncluded));
    setPrepayment(QString::number(item.prepaymentPercent));
    emit templateApplied(Localization::text("projects.template_applied", {{"name", item.name}}));
}

// Compares the status at opening with the one now picked. It is false for a new project, which has
// no m_opened, and for a move between two open or two closed statuses.
bool ProjectFormController::closesOpenProject() const {
    return m_opened && isOpenStatus(m_opened->status) && !isOpenStatus(m_status);
}

// Lists what would be left hanging by closing: a timer running on the project, unfinished tasks
// and invoices still open. An empty list means write() closes without asking.
QStringList ProjectFormController::closeItems() const {
    QStringList items;
    const auto& timer = runningTimerProvider().timer();
    if (timer && timer->projectUuid == m_projectUuid)
        items.append(Localization::text("projects.close_timer"));
    qint64 openTasks = 0;
    for (const TaskItem& task : tasksRepoProvider().items()) {
        if (task.projectUuid == m_projectUuid && task.status != TaskStatus::done) ++openTasks;
    }
    if (openTasks > 0) {
        items.append(Localization::counted("projects.close_open_tasks", openTasks));
    }
    qint64 unpaid = 0;
    for (const Invoice& invoice : invoicesRepoProvider().items()) {
        if (invoice.projectUuid != m_projectUuid) continue;
        if (MoneyRules::isOpen(invoice.status)) ++unpaid;
    }
    if (unpaid > 0) {
        items.append(Localization::counted("projects.close_unpaid", unpaid));
    }
    return items;
}

// The answer is stored before the signal, because askToClose() reads it as soon as it wakes.
void ProjectFormController::answerConfirm(bool confirmed) {
    m_confirmAnswer = confirmed;
    emit confirmAnswered();
}

QCoro::Task<bool> ProjectFormController::askToClose(QStringList items) {
    QPointer<ProjectFormController> self(this);
    // Must come before the request: an answer left from an earlier question would otherwise count
    // for this one, and clearing it afterwards would lose an answer given during the emit.
    m_confirmAnswer.reset();
    emit confirmRequested(Localization::text("projects.close_warning",
                                             {{"items", items.join(QStringLiteral(" \u00B7 "))}}));
    // The view may answer at once (a test) or when its dialog closes.
    if (self && !m_confirmAnswer) co_await qCoro(this, &ProjectFormController::confirmAnswered);
    // Checked before any member is read, as the form may have been destroyed by the view's
    // reaction or during the wait.
    if (!self) co_return false;
    // Waking without a stored answer counts as a "no".
    const bool confirmed = m_confirmAnswer.value_or(false);
    m_confirmAnswer.reset();
    co_return confirmed;
}

// Works on top of base, so whatever the form does not show keeps its stored value. Amounts that do
// not belong to the chosen budget type are written as 0: a project moved from an hourly rate of
// 500 to a fixed 1000 is saved with the amount 1000 and the rate 0. A retainer also loses its due
// date, revisions and prepayment.
Project ProjectFormController::recordFrom(const Project& base) const {
    const bool retainer = isRetainer();
    const auto& clients = clientsRepoProvider();
    // A client deleted while the form was open is saved as no client, not as a uuid that leads
    // nowhere.
    const std::optional<QString> client = !m_clientUuid.isEmpty() && clients.byUuid(m_clientUuid)
                                              ? std::optional(m_clientUuid)
                                              : std::nullopt;
    return base.copyWith({
        .title = m_title.trimmed(),
        .clientUuid = setTo(client),
        .description = m_description.trimmed(),
        .status = m_status,
        .budgetType = m_budgetType,
        .budgetAmount =
            m_budgetType == BudgetType::fixed ? MoneyInputFormatter::parse(m_budgetAmount) : 0,
        .hourlyRate =
            m_budgetType == BudgetType::hourly ? MoneyInputFormatter::parse(m_hourlyRate) : 0,
        .monthlyFee = retainer ? MoneyInputFormatter::parse(m_monthlyFee) : 0,
        .startDate = setTo(m_startDate),
        .dueDate = setTo(retainer ? std::nullopt : m_dueDate),
        .scope = m_scope.trimmed(),
        .revisionsIncluded = retainer ? 0 : wholeNumber(m_revisions),
        .extraRevisionFee = retainer ? 0 : MoneyInputFormatter::parse(m_revisionFee),
        .prepaymentPercent = retainer ? 0 : wholeNumber(m_prepayment),
    });
}

// Returns the message key of the first broken rule, or null when the fields can be saved. Amounts
// are checked for the chosen budget type alone, so text left in a field of another type does not
// block the save.
const char *ProjectFormController::refusal() const {
    if (m_title.trimmed().isEmpty()) return "validation.title_required";
    // "2.5" is refused in the field's own words, not read as 0, nor
    // "1500.5" tomans as 15,005.
    const bool fraction = isRetainer() ? MoneyInputFormatter::holdsFraction(m_monthlyFee)
                                       : IntInputFormatter::hasSeparator(m_prepayment) ||
                                             IntInputFormatter::hasSeparator(m_revisions) ||
                                             MoneyInputFormatter::holdsFraction(m_revisionFee) ||
                                             (m_budgetType == BudgetType::fixed &&
                                              MoneyInputFormatter::holdsFraction(m_budgetAmount)) ||
                                             (m_budgetType == BudgetType::hourly &&
                                              MoneyInputFormatter::holdsFraction(m_hourlyRate));
    if (fraction) return "common.whole_number_only";
    const qint64 prepayment = wholeNumber(m_prepayment);
    // 0 and 100 pass, -5 and 101 do not. A retainer skips the range because recordFrom() stores
    // its prepayment as 0.
    if (!isRetainer() && (prepayment < 0 || prepayment > 100)) return "validation.percent_range";
    return nullptr;
}

void ProjectFormController::checked(const char *refusal) {
    // Compared by text, since equal string literals need not share an address. Any other refusal,
    // and null, clears the error at the title field.
    const bool titleMissing = refusal && qstrcmp(refusal, "validation.title_required") == 0;
    setTitleError(titleMissing ? Localization::text("common.required_field") : QString());
}

QCoro::Task<bool> ProjectFormController::saveTask() {
    // The lambda just hands on the task of write() and is no coroutine itself, so its capture is
    // not needed once the call has returned.
    return saveWithTask([this] { return write(); });
}

// The question comes before the repository is read, so the record merged below is the one that
// exists after the wait, however long the dialog stayed open.
QCoro::Task<RecordFormController::Written> ProjectFormController::write() {
    QPointer<ProjectFormController> self(this);
    if (closesOpenProject()) {
        const QStringList items = closeItems();
        if (!items.isEmpty()) {
            const bool confirmed = co_await askToClose(items);
            // Gone meanwhile: the caller sees it and touches nothing.
            if (!self || !confirmed) co_return Written::StaysOpen;
        }
    }
    auto& repo = projectsRepoProvider();
    Project base;
    if (m_opened) {
        // The copy read when the page opened may be stale: saving it
        // would bring back a project deleted meanwhile.
        const auto current = repo.byUuid(m_projectUuid);
        if (!current) co_return Written::Gone;
        // The fields go onto the current record, so changes made elsewhere to parts the form does
        // not show survive the save.
        base = *current;
    } else {
        // recordFrom() does not set a uuid, so a new project must get its own here.
        base.uuid = newUuid();
        base.revisionsIncluded = 2;
        base.prepaymentPercent = 30;
    }
    repo.save(recordFrom(base));
    co_return Written::Saved;
}

// A plain entry point for callers that cannot await; it starts the task and returns without its
// result.
void ProjectFormController::save() {
    ScreenCall::start(this, saveTask(), "project save");
}

#include "moc_project_form_controller.cpp"
