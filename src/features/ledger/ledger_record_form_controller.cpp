/*
 * Holds the values that the entry and rule forms have in common and guards the way to storing
 * them. Setters called from QML, or by a subclass while it loads a record, go through
 * updateProperty() with their change signal. On save, refusal() names the first problem as a
 * translation key, and the subclass's write() receives the parsed amount and trimmed title.
 */
#include "features/ledger/ledger_record_form_controller.h"

#include "core/screens/screen_call.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"

void LedgerRecordFormController::setExisting(const QString& uuid) {
    if (uuid == m_existing) return;
    // The record's values are read as an edit of it: isNew() is false while
    // they are set, and existingChanged() comes once they all are.
    const QString before = std::exchange(m_existing, uuid);
    if (!load(uuid)) {
        // Nothing was loaded, so the form goes back to the record it had, and no signal is needed.
        m_existing = before;
        return;
    }
    emit existingChanged();
}

void LedgerRecordFormController::setKindIndex(int index) {
    // Every index other than 1 counts as expense.
    const LedgerKind kind = index == 1 ? LedgerKind::income : LedgerKind::expense;
    updateProperty(m_kind, kind, this, &LedgerRecordFormController::kindIndexChanged);
}

void LedgerRecordFormController::setTitle(const QString& title) {
    updateProperty(m_title, title, this, &LedgerRecordFormController::titleChanged);
}

void LedgerRecordFormController::setAmountText(const QString& text) {
    updateProperty(m_amountText, text, this, &LedgerRecordFormController::amountTextChanged);
}

void LedgerRecordFormController::setCategory(int category) {
    // An unknown category is ignored and the current one stays, so the cast below yields only real
    // categories.
    if (category < 0 || category > int(LedgerCategory::other)) return;
    updateProperty(m_category, LedgerCategory(category), this,
                   &LedgerRecordFormController::categoryChanged);
}

void LedgerRecordFormController::setNote(const QString& note) {
    updateProperty(m_note, note, this, &LedgerRecordFormController::noteChanged);
}

const char *LedgerRecordFormController::refusal() const {
    // "1500.5" is refused as it stands, never read as 15,005.
    if (MoneyInputFormatter::holdsFraction(m_amountText)) return "common.whole_number_only";
    // Zero and negative amounts are refused alike, before the title is looked at, so a form with
    // both problems reports the amount first.
    if (MoneyInputFormatter::parse(m_amountText) <= 0) return "validation.amount_invalid";
    if (m_title.trimmed().isEmpty()) return "validation.title_required";
    return nullptr;
}

void LedgerRecordFormController::save() {
    ScreenCall::start(this, saveTask(), what());
}

QCoro::Task<bool> LedgerRecordFormController::saveTask() {
    return saveWithTask(
        [this] { return write(MoneyInputFormatter::parse(m_amountText), m_title.trimmed()); });
}

#include "moc_ledger_record_form_controller.cpp"
