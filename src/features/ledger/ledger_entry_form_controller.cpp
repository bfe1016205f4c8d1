/*
 * Supplies the entry-specific part of a ledger form whose shared fields, such as title, kind and
 * note, come from LedgerRecordFormController. The load override fills the form from a stored
 * entry, and write stores either an entry or, for a new one set to repeat, a monthly rule. The
 * date drives both the displayed texts and the rule's day of the month.
 */
#include "features/ledger/ledger_entry_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"
#include "core/utils/property_update.h"
#include "core/widgets/money_input_formatter.h"
#include "features/ledger/ledger_month.h"
#include "features/ledger/ledger_scheduling.h"

LedgerEntryFormController::LedgerEntryFormController(QObject *parent)
    : LedgerRecordFormController("ledger entry save", parent)
    , m_date(DeviceClock::now())
    , m_newRuleUuid(newUuid()) {}

bool LedgerEntryFormController::load(const QString& uuid) {
    const auto entry = ledgerEntriesRepoProvider().byUuid(uuid);
    // False means no such entry, and no field has been touched yet.
    if (!entry) return false;
    setKindIndex(entry->kind == LedgerKind::income ? 1 : 0);
    setTitle(entry->title);
    setAmountText(MoneyInputFormatter::initialFor(entry->amount));
    setDate(entry->date);
    setCategory(int(entry->category));
    setPaid(entry->paid);
    setNote(entry->note);
    // Kept apart from m_ruleUuid: this is the raw link written back on save, while m_ruleUuid is
    // empty once the rule itself is gone.
    m_storedRuleUuid = entry->ruleUuid;
    const auto rule = findByUuid(ledgerRulesRepoProvider().items(), entry->ruleUuid);
    m_ruleUuid = rule ? rule->uuid : QString();
    // No signal is sent for ruleUuid here; it notifies through existingChanged, which has to
    // follow the load.
    return true;
}

void LedgerEntryFormController::setPresetDate(const QDateTime& date) {
    if (!updateProperty(m_presetDate, date, this, &LedgerEntryFormController::presetDateChanged))
        return;
    // Applies to new entries only, so a preset cannot move a stored entry to another date.
    if (isNew() && date.isValid()) setDate(date);
}

void LedgerEntryFormController::setDate(const QDateTime& date) {
    // An invalid date is dropped, so the last valid one stays in the form.
    if (!date.isValid()) return;
    updateProperty(m_date, date, this, &LedgerEntryFormController::dateChanged);
}

QString LedgerEntryFormController::dateText() const {
    return Formats::shortDate(m_date);
}

void LedgerEntryFormController::setPaid(bool paid) {
    updateProperty(m_paid, paid, this, &LedgerEntryFormController::paidChanged);
}

void LedgerEntryFormController::setRepeatMonthly(bool repeat) {
    updateProperty(m_repeat, repeat, this, &LedgerEntryFormController::repeatMonthlyChanged);
}

QString LedgerEntryFormController::repeatText() const {
    const int day = Jalali::fromGregorian(m_date.date()).day;
    return Localization::text("ledger.repeat_sub", {{"day", Formats::number(day)}});
}

QCoro::Task<void> LedgerEntryFormController::write(qint64 amount, QString title) {
    if (isNew() && m_repeat) {
        LedgerRule rule;
        rule.uuid = m_newRuleUuid;
        rule.kind = kind();
        rule.title = title;
        rule.amount = amount;
        rule.startDate = m_date;
        rule.category = ledgerCategory();
        // The same Jalali day that repeatText shows, so the rule falls on the day the user was
        // told.
        rule.dayOfMonth = Jalali::fromGregorian(m_date.date()).day;
        rule.endDate = std::nullopt;
        rule.active = true;
        rule.remindDaysBefore = 2;
        rule.note = note().trimmed();
        // The rule has to be stored before scheduling runs, or that run could not find it in the
        // repository.
        ledgerRulesRepoProvider().save(rule);
        QCoro::Task<int> run = LedgerScheduling::run();
        co_await std::move(run);
        co_return;
    }
    LedgerEntry entry;
    entry.uuid = isNew() ? newUuid() : existing();
    entry.kind = kind();
    entry.title = title;
    entry.amount = amount;
    entry.date = m_date;
    entry.category = ledgerCategory();
    entry.paid = m_paid;
    // Writes back the link read by load, even when its rule no longer exists.
    entry.ruleUuid = isNew() ? std::nullopt : m_storedRuleUuid;
    entry.remindDaysBefore = 0;
    entry.note = note().trimmed();
    ledgerEntriesRepoProvider().save(entry);
}

#include "moc_ledger_entry_form_controller.cpp"
