/*
 * Holds the editable values of one expense between opening and saving, and derives the display
 * texts of expense tiles. Opening resets the whole form, and the setters then change the working
 * copy only; save checks the amount, builds a fresh Expense from that copy and hands it to the
 * repository. The tile state works in the other direction: it looks its expense up by uuid when
 * expenses, projects or the language change, and signals only when a text or the colour differs.
 */
#include "features/finance/expense_form.h"

#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/form_failure.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/option_filter.h"
#include "core/widgets/snack_host.h"
#include "features/finance/finance_form_common.h"

#include <QQuickItem>

QColor expenseCategoryColor(ExpenseCategory category) {
    // There is no default label, so a compiler with switch warnings on can point out a category
    // added later without a colour.
    switch (category) {
        case ExpenseCategory::software:
            return QColor(0x3B, 0x82, 0xF6);
        case ExpenseCategory::hardware:
            return QColor(0x8B, 0x5C, 0xF6);
        case ExpenseCategory::transport:
            return QColor(0xF5, 0x9E, 0x0B);
        case ExpenseCategory::office:
            return QColor(0x64, 0x74, 0x8B);
        case ExpenseCategory::outsourcing:
            return QColor(0x0E, 0xA5, 0xE9);
        case ExpenseCategory::tax:
            return QColor(0xC2, 0x41, 0x0C);
        // Falls through to the shared colour below, which also covers a value outside the listed
        // enumerators.
        case ExpenseCategory::other:
            break;
    }
    return QColor(0x94, 0xA3, 0xB8);
}

ExpenseFormModel::ExpenseFormModel(QObject *parent) : QObject(parent) {
    openWith(std::nullopt);
}

void ExpenseFormModel::open(const QVariant& existing) {
    const QString uuid = FinanceForm::recordUuid(existing);
    // An empty uuid, or one the repository can't find, arrives as nullopt and opens a blank form.
    openWith(uuid.isEmpty() ? std::nullopt : expensesRepoProvider().byUuid(uuid));
}

void ExpenseFormModel::openWith(const std::optional<Expense>& existing) {
    m_existing = existing;
    // A new expense gets its uuid on opening, not on saving, so a retry after a failed save writes
    // under the same id.
    m_uuid = existing ? existing->uuid : newUuid();
    const auto projects = projectsRepoProvider().list();
    m_projectOptions = FinanceForm::projectOptions(*projects);
    m_projectUuid =
        FinanceForm::keepIfListed(*projects, existing ? existing->projectUuid : std::nullopt);
    m_amountText = existing ? MoneyInputFormatter::initialFor(existing->amount) : QString();
    m_noteText = existing ? existing->note : QString();
    m_date = existing ? existing->date : DeviceClock::now();
    m_category = existing ? existing->category : ExpenseCategory::other;
    // A successful save leaves the flag set, so reopening has to clear it or the next save would
    // return at once.
    m_busy = false;
    // Signals go out only after all the values are in place, so a handler that reads several
    // properties sees one record and not a mix of old and new.
    emit opened();
    emit amountTextChanged();
    emit noteTextChanged();
    emit dateChanged();
    emit categoryChanged();
    emit projectChanged();
    emit busyChanged();
}

QString ExpenseFormModel::title() const {
    return Localization::text(isNew() ? "finance.expense_new" : "finance.expense_edit");
}

void ExpenseFormModel::setAmountText(const QString& text) {
    updateProperty(m_amountText, text, this, &ExpenseFormModel::amountTextChanged);
}

void ExpenseFormModel::setNoteText(const QString& text) {
    updateProperty(m_noteText, text, this, &ExpenseFormModel::noteTextChanged);
}

void ExpenseFormModel::setDate(const QDateTime& date) {
    // An invalid date is dropped without a signal and the previous one stays.
    if (!date.isValid()) return;
    updateProperty(m_date, date, this, &ExpenseFormModel::dateChanged);
}

qint64 ExpenseFormModel::amount() const {
    return MoneyInputFormatter::parse(m_amountText);
}

QString ExpenseFormModel::dateText() const {
    return Formats::shortDate(m_date);
}

void ExpenseFormModel::setCategory(int category) {
    // Guards the cast below, which relies on enumerators numbered consecutively from zero: with
    // seven names, 6 passes while 7 and -1 are ignored.
    if (category < 0 || category >= int(EnumInfo<ExpenseCategory>::names.size())) return;
    updateProperty(m_category, ExpenseCategory(category), this, &ExpenseFormModel::categoryChanged);
}

QVariantList ExpenseFormModel::categoryOptions() const {
    QVariantList options;
    for (const ExpenseCategory c : enumValues<ExpenseCategory>()) options.append(int(c));
    return options;
}

QVariant ExpenseFormModel::projectValue() const {
    return FinanceForm::uuidValue(m_projectUuid);
}

void ExpenseFormModel::setProjectValue(const QVariant& value) {
    updateProperty(m_projectUuid, chosenUuid(value), this, &ExpenseFormModel::projectChanged);
}

void ExpenseFormModel::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &ExpenseFormModel::busyChanged);
}

bool ExpenseFormModel::save(QQuickItem *context) {
    if (m_busy) return false;
    const auto host = SnackHost::capture(context);
    const qint64 amount = MoneyInputFormatter::parse(m_amountText);
    // Zero and negative amounts are refused before the form turns busy, so the input stays as
    // typed and can be corrected.
    if (amount <= 0) {
        if (host) host->show(Localization::text("validation.amount_invalid"));
        return false;
    }
    Expense expense;
    expense.uuid = m_uuid;
    expense.amount = amount;
    expense.date = m_date;
    expense.category = m_category;
    expense.projectUuid = m_projectUuid;
    expense.note = m_noteText.trimmed();
    // Set before the repository call, so a save re-entered during it stops at the guard at the
    // top.
    setBusy(true);
    try {
        expensesRepoProvider().save(expense);
    } catch (...) {
        // Cleared before reporting, so the form can be submitted again with its values and uuid
        // intact.
        setBusy(false);
        reportFormFailure("expense save", host);
        return false;
    }
    emit saved();
    return true;
}

ExpenseTileTexts expenseTileTexts(const Expense& expense, const std::vector<Project>& projects) {
    ExpenseTileTexts t;
    t.title = FinanceForm::moneyText(expense.amount);
    // The category is the one part that is always there. With project "Site" and note "Licence"
    // the subtitle has three parts in that order; without a matching project or a note it has
    // fewer.
    QStringList parts{expenseCategoryLabel(expense.category)};
    if (const auto project = findByUuid(projects, expense.projectUuid))
        parts.append(project->title);
    if (!expense.note.isEmpty()) parts.append(expense.note);
    t.subtitle = FinanceForm::dottedLine(parts);
    t.dateText = Formats::shortDate(expense.date);
    t.color = expenseCategoryColor(expense.category);
    return t;
}

ExpenseTileState::ExpenseTileState(QObject *parent) : QObject(parent) {
    const auto refreshNow = [this] { refresh(); };
    connect(&expensesRepoProvider(), &RecordRepoModel::itemsChanged, this, refreshNow);
    connect(&projectsRepoProvider(), &RecordRepoModel::itemsChanged, this, refreshNow);
    connect(&localizationProvider(), &Localization::languageChanged, this, refreshNow);
}

void ExpenseTileState::setRecord(const QVariant& record) {
    m_record = record;
    // Only the uuid is used for lookups, so the texts follow the repository's current expense and
    // not the copy passed in.
    m_uuid = FinanceForm::recordUuid(record);
    emit recordChanged();
    refresh();
}

void ExpenseTileState::refresh() {
    const auto expense = expensesRepoProvider().byUuid(m_uuid);
    // When the expense can't be found, the last texts stay in place and nothing is emitted.
    if (!expense) return;
    ExpenseTileTexts texts = expenseTileTexts(*expense, projectsRepoProvider().items());
    if (texts.title == m_texts.title && texts.subtitle == m_texts.subtitle &&
        texts.dateText == m_texts.dateText && texts.color == m_texts.color)
        return;
    m_texts = std::move(texts);
    emit textsChanged();
}
