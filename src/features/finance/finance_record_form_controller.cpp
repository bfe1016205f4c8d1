/*
 * Holds what has been typed into a money record's form and judges whether it can be saved. The
 * amount is kept as text, so amount() and refusal() parse it anew on each call. Opening takes two
 * steps in this order: openFields() writes the members without a signal, then announceOpened()
 * tells the views.
 */
#include "features/finance/finance_record_form_controller.h"

#include "core/shared/finance_form_common.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/option_filter.h"

void FinanceRecordFormController::setAmountText(const QString& text) {
    updateProperty(m_amountText, text, this, &FinanceRecordFormController::amountTextChanged);
}

qint64 FinanceRecordFormController::amount() const {
    return MoneyInputFormatter::parse(m_amountText);
}

void FinanceRecordFormController::setNoteText(const QString& text) {
    updateProperty(m_noteText, text, this, &FinanceRecordFormController::noteTextChanged);
}

void FinanceRecordFormController::setDate(const QDateTime& date) {
    // An invalid date is dropped, so the one chosen before stays.
    if (!date.isValid()) return;
    updateProperty(m_date, date, this, &FinanceRecordFormController::dateChanged);
}

QString FinanceRecordFormController::dateText() const {
    return Formats::shortDate(m_date);
}

QVariant FinanceRecordFormController::projectValue() const {
    return FinanceForm::uuidValue(m_projectUuid);
}

void FinanceRecordFormController::setProjectValue(const QVariant& value) {
    updateProperty(m_projectUuid, chosenUuid(value), this,
                   &FinanceRecordFormController::projectChanged);
}

// Gives the translation key of what blocks a save, or null when nothing does. The fraction test
// has to come first, since the parsed amount of such a text can be above 0 and would pass the
// second test.
const char *FinanceRecordFormController::refusal() const {
    // "1500.5" is refused as it stands, never read as 15,005.
    if (MoneyInputFormatter::holdsFraction(m_amountText)) return "common.whole_number_only";
    return amount() <= 0 ? "validation.amount_invalid" : nullptr;
}

void FinanceRecordFormController::openFields(const std::vector<Project>& projects,
                                             std::optional<QString> projectUuid,
                                             std::optional<qint64> amount, const QString& note,
                                             const std::optional<QDateTime>& date) {
    renewUuid();
    m_projectOptions = m_keptProjects.of(projects, &FinanceForm::projectOptions);
    m_projectUuid = FinanceForm::keepIfListed(projects, projectUuid);
    m_amountText = amount ? MoneyInputFormatter::initialFor(*amount) : QString();
    m_noteText = note;
    m_date = date.value_or(DeviceClock::now());
}

// Emits without comparing values, because openFields() went round the setters that would have
// announced a change.
void FinanceRecordFormController::announceOpened() {
    emit opened();
    emit amountTextChanged();
    emit noteTextChanged();
    emit dateChanged();
    emit projectChanged();
    setBusy(false);
}

#include "moc_finance_record_form_controller.cpp"
