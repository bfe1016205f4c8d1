/*
 * Runs the expense form on top of a shared form base: this class adds the category, the record
 * being edited and the way an Expense is written, while amount, note, date and project go through
 * the base's accessors. Opening hands the base its fields, sets the category and then announces;
 * save gives the base a function that builds and stores the record. The tile state follows the
 * same split, rebuilding its texts for a uuid it is given.
 */
#include "features/finance/expense_form_controller.h"

#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/shared/finance_form_common.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/option_filter.h"

QColor expenseCategoryColor(ExpenseCategory category) {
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
        // Shares the final return with values that match no case.
        case ExpenseCategory::other:
            break;
    }
    return QColor(0x94, 0xA3, 0xB8);
}

ExpenseFormController::ExpenseFormController(QObject *parent)
    : FinanceRecordFormController("expense save", parent) {
    openWith(std::nullopt);
}

void ExpenseFormController::open(const QString& existingUuid) {
    openWith(existingUuid.isEmpty() ? std::nullopt : expensesRepoProvider().byUuid(existingUuid));
}

void ExpenseFormController::openWith(const std::optional<Expense>& existing) {
    m_existing = existing;
    const auto projects = projectsRepoProvider().list();
    if (existing) {
        openFields(*projects, existing->projectUuid, existing->amount, existing->note,
                   existing->date);
    } else {
        // A new expense passes no project, amount or date and leaves their starting values to the
        // base.
        openFields(*projects, std::nullopt, std::nullopt, QString(), std::nullopt);
    }
    // Set before the announcement, so a handler run by it reads this expense's category and not
    // the previous one's.
    m_category = existing ? existing->category : ExpenseCategory::other;
    announceOpened();
    emit categoryChanged();
}

QString ExpenseFormController::title() const {
    return Localization::text(isNew() ? "finance.expense_new" : "finance.expense_edit");
}

void ExpenseFormController::setCategory(int category) {
    // Keeps the cast below within the enumerators, provided they count up from 0: with a count of
    // 7, 6 passes while 7 and -1 are dropped.
    if (category < 0 || category >= int(EnumInfo<ExpenseCategory>::count)) return;
    updateProperty(m_category, ExpenseCategory(category), this,
                   &ExpenseFormController::categoryChanged);
}

QVariantList ExpenseFormController::categoryOptions() const {
    QVariantList options;
    for (const ExpenseCategory c : enumValues<ExpenseCategory>()) options.append(int(c));
    return options;
}

bool ExpenseFormController::save() {
    return saveWith([this] {
        Expense expense;
        // Reusing the uuid keeps an edit tied to the same expense. For a new one, an id is
        // generated each time this function runs.
        expense.uuid = m_existing ? m_existing->uuid : newUuid();
        expense.amount = amount();
        expense.date = date();
        expense.category = m_category;
        expense.projectUuid = projectUuid();
        expense.note = noteText().trimmed();
        // An exception thrown here leaves the function before Saved is returned, so the base never
        // gets a success value for a failed write.
        expensesRepoProvider().save(expense);
        return Written::Saved;
    });
}

TileTexts expenseTileTexts(const Expense& expense, const std::vector<Project>& projects) {
    TileTexts t;
    t.title = FinanceForm::moneyText(expense.amount);
    QStringList parts{expenseCategoryLabel(expense.category)};
    if (const auto project = findByUuid(projects, expense.projectUuid))
        parts.append(project->title);
    if (!expense.note.isEmpty()) parts.append(expense.note);
    t.subtitle = FinanceForm::dottedLine(parts);
    t.dateText = Formats::shortDate(expense.date);
    t.color = expenseCategoryColor(expense.category);
    return t;
}

// These are the two repositories remake reads: one for the expense, one for its project's title.
ExpenseTileState::ExpenseTileState(QObject *parent)
    : RecordTileState({&expensesRepoProvider(), &projectsRepoProvider()}, parent) {}

// Returns true only when the texts were replaced. A missing expense or equal texts give false and
// leave m_texts as it was.
bool ExpenseTileState::remake(const QString& uuid) {
    const auto expense = expensesRepoProvider().byUuid(uuid);
    if (!expense) return false;
    TileTexts texts = expenseTileTexts(*expense, projectsRepoProvider().items());
    if (texts == m_texts) return false;
    m_texts = std::move(texts);
    return true;
}

#include "moc_expense_form_controller.cpp"
