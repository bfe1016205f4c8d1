/*
 * Holds the fields of the ledger entry sheet and stores them as a single entry or as a monthly
 * rule. The setters go through updateProperty, and setExisting fills the same fields from a stored
 * entry. Saving checks the amount and the title, sets busy, and runs the write through ScreenCall.
 * A failed write clears busy so the user can try again, while a successful one emits saved with
 * busy still set.
 */
#include "features/ledger/ledger_entry_form.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"
#include "core/utils/property_update.h"
#include "core/utils/screen_call.h"
#include "core/widgets/money_input_formatter.h"
#include "features/ledger/ledger_month.h"
#include "features/ledger/ledger_scheduling.h"

LedgerEntryFormController::LedgerEntryFormController(QObject *parent)
    : QObject(parent), m_date(DeviceClock::now()), m_newUuid(newUuid()), m_newRuleUuid(newUuid()) {}

void LedgerEntryFormController::setExisting(const QString& uuid) {
    if (uuid == m_existing) return;
    const auto entry = ledgerEntriesRepoProvider().byUuid(uuid);
    // An unknown uuid changes nothing, so the form stays in its current mode.
    if (!entry) return;
    // Set before the fields, so isNew is already false while their change signals run.
    m_existing = uuid;
    setKindIndex(entry->kind == LedgerKind::income ? 1 : 0);
    setTitle(entry->title);
    setAmountText(MoneyInputFormatter::initialFor(entry->amount));
    setDate(entry->date);
    setCategory(int(entry->category));
    setPaid(entry->paid);
    setNote(entry->note);
    m_storedRuleUuid = entry->ruleUuid;
    const auto rule = findByUuid(ledgerRulesRepoProvider().items(), entry->ruleUuid);
    // Only a rule that still exists is exposed; m_storedRuleUuid keeps the link either way, so
    // saving the entry does not drop it.
    m_ruleUuid = rule ? rule->uuid : QString();
    // Emitted last, because isNew and ruleUuid also notify through this signal.
    emit existingChanged();
}

void LedgerEntryFormController::setPresetDate(const QDateTime& date) {
    if (!updateProperty(m_presetDate, date, this, &LedgerEntryFormController::presetDateChanged))
        return;
    // The order of the two properties does not matter: a preset that comes after setExisting is
    // ignored here, and one that comes before is overwritten by the stored date.
    if (isNew() && date.isValid()) setDate(date);
}

void LedgerEntryFormController::setKindIndex(int index) {
    // An index other than 1 counts as expense.
    const LedgerKind kind = index == 1 ? LedgerKind::income : LedgerKind::expense;
    updateProperty(m_kind, kind, this, &LedgerEntryFormController::kindIndexChanged);
}

void LedgerEntryFormController::setTitle(const QString& title) {
    updateProperty(m_title, title, this, &LedgerEntryFormController::titleChanged);
}

void LedgerEntryFormController::setAmountText(const QString& text) {
    updateProperty(m_amountText, text, this, &LedgerEntryFormController::amountTextChanged);
}

void LedgerEntryFormController::setDate(const QDateTime& date) {
    if (!date.isValid()) return;
    updateProperty(m_date, date, this, &LedgerEntryFormController::dateChanged);
}

QString LedgerEntryFormController::dateText() const {
    return Formats::shortDate(m_date);
}

void LedgerEntryFormController::setCategory(int category) {
    // The bound relies on other being the last enumerator; a category added after it would be
    // refused here.
    if (category < 0 || category > int(LedgerCategory::other)) return;
    updateProperty(m_category, LedgerCategory(category), this,
                   &LedgerEntryFormController::categoryChanged);
}

void LedgerEntryFormController::setPaid(bool paid) {
    updateProperty(m_paid, paid, this, &LedgerEntryFormController::paidChanged);
}

void LedgerEntryFormController::setRepeatMonthly(bool repeat) {
    updateProperty(m_repeat, repeat, this, &LedgerEntryFormController::repeatMonthlyChanged);
}

QString LedgerEntryFormController::repeatText() const {
    // The day is counted in the Jalali calendar: 21 March 2025 is 1 Farvardin 1404, so the text
    // shows day 1.
    const int day = Jalali::fromGregorian(m_date.date()).day;
    return Localization::text("ledger.repeat_sub", {{"day", Formats::number(day)}});
}

void LedgerEntryFormController::setNote(const QString& note) {
    updateProperty(m_note, note, this, &LedgerEntryFormController::noteChanged);
}

void LedgerEntryFormController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &LedgerEntryFormController::busyChanged);
}

void LedgerEntryFormController::save() {
    ScreenCall::start(this, saveTask(), "ledger entry save");
}

QCoro::Task<bool> LedgerEntryFormController::saveTask() {
    // Stops a second tap from starting another write while the first is suspended.
    if (m_busy) co_return false;
    const qint64 amount = MoneyInputFormatter::parse(m_amountText);
    // Both checks run before busy is set, so a refusal leaves the form ready for correction.
    if (amount <= 0) {
        emit failed(QStringLiteral("validation.amount_invalid"));
        co_return false;
    }
    const QString title = m_title.trimmed();
    if (title.isEmpty()) {
        emit failed(QStringLiteral("validation.title_required"));
        co_return false;
    }
    setBusy(true);
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine frame, while captures would die with the temporary closure at the end of this
    // statement.
    QCoro::Task<int> work = [](LedgerEntryFormController *self, qint64 amount,
                               QString title) -> QCoro::Task<int> {
        // Only a new entry can become a rule. This branch saves no entry itself and leaves m_paid
        // unused; the scheduling run follows once the rule is saved.
        if (self->isNew() && self->m_repeat) {
            LedgerRule rule;
            rule.uuid = self->m_newRuleUuid;
            rule.kind = self->m_kind;
            rule.title = title;
            rule.amount = amount;
            rule.startDate = self->m_date;
            rule.category = self->m_category;
            rule.dayOfMonth = Jalali::fromGregorian(self->m_date.date()).day;
            rule.endDate = std::nullopt;
            rule.active = true;
            rule.remindDaysBefore = 2;
            rule.note = self->m_note.trimmed();
            ledgerRulesRepoProvider().save(rule);
            co_return co_await LedgerScheduling::run();
        }
        LedgerEntry entry;
        entry.uuid = self->isNew() ? self->m_newUuid : self->m_existing;
        entry.kind = self->m_kind;
        entry.title = title;
        entry.amount = amount;
        entry.date = self->m_date;
        entry.category = self->m_category;
        entry.paid = self->m_paid;
        // An edited entry keeps its link to the rule that made it; a new one starts with none.
        entry.ruleUuid = self->isNew() ? std::nullopt : self->m_storedRuleUuid;
        entry.remindDaysBefore = 0;
        entry.note = self->m_note.trimmed();
        ledgerEntriesRepoProvider().save(entry);
        co_return 0;
    }(this, amount, title);
    const auto done = co_await ScreenCall::run(
        this, std::move(work), {.what = "ledger entry save", .toastKey = "common.error_failed"});
    // Returns before a member is touched; the code below uses this.
    if (done.gone()) co_return false;
    if (!done) {
        setBusy(false);
        co_return false;
    }
    // Busy stays set: the sheet closes.
    emit saved();
    co_return true;
}
