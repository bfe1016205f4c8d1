/*
 * Fills a rule form from a stored rule or from today's date, takes the view's edits, and turns the
 * fields back into a LedgerRule to save. setExisting sends a stored rule through the checking
 * setters and writes a few members directly. saveTask checks amount and title, then hands the rule
 * to LedgerScheduling and waits for the run. m_existing decides between new and stored, and m_busy
 * holds off a second save meanwhile.
 */
#include "features/ledger/ledger_rule_form.h"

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

#include <algorithm>

namespace {
bool isLeadChoice(qint64 days) {
    return std::find(std::begin(kLedgerLeadDays), std::end(kLedgerLeadDays), days) !=
           std::end(kLedgerLeadDays);
}
}  // namespace

// A new rule starts now, and its day is today's day in the Jalali calendar, not the Gregorian one.
LedgerRuleFormController::LedgerRuleFormController(QObject *parent)
    : QObject(parent), m_start(DeviceClock::now()), m_newUuid(newUuid()) {
    m_day = Jalali::fromGregorian(m_start.date()).day;
}

// An unknown uuid returns before anything changes. m_existing is set ahead of the fields, so
// isNew() is already false while their signals go out; existingChanged comes last, when the fields
// are loaded.
void LedgerRuleFormController::setExisting(const QString& uuid) {
    if (uuid == m_existing) return;
    const auto rule = ledgerRulesRepoProvider().byUuid(uuid);
    if (!rule) return;
    m_existing = uuid;
    setKindIndex(rule->kind == LedgerKind::income ? 1 : 0);
    setTitle(rule->title);
    setAmountText(MoneyInputFormatter::initialFor(rule->amount));
    // setDayOfMonth ignores a day outside 1 to 31, so it gets a clamped one, and the next line
    // puts the stored value back for saving: a stored 35 goes in as 31, then m_day becomes 35
    // again.
    setDayOfMonth(int(std::clamp<qint64>(rule->dayOfMonth, 1, 31)));
    m_day = rule->dayOfMonth;
    setCategory(int(rule->category));
    setStartDate(rule->startDate);
    if (rule->endDate)
        setEndDate(*rule->endDate);
    else
        clearEnd();
    // Set directly because pickRemind would drop a value that is not among the choices.
    m_remind = rule->remindDaysBefore;
    emit remindChanged();
    setNote(rule->note);
    // Kept only to be written back, so that editing a paused rule does not resume it.
    m_active = rule->active;
    emit existingChanged();
}

void LedgerRuleFormController::setKindIndex(int index) {
    const LedgerKind kind = index == 1 ? LedgerKind::income : LedgerKind::expense;
    updateProperty(m_kind, kind, this, &LedgerRuleFormController::kindIndexChanged);
}

void LedgerRuleFormController::setTitle(const QString& title) {
    updateProperty(m_title, title, this, &LedgerRuleFormController::titleChanged);
}

void LedgerRuleFormController::setAmountText(const QString& text) {
    updateProperty(m_amountText, text, this, &LedgerRuleFormController::amountTextChanged);
}

void LedgerRuleFormController::setDayOfMonth(int day) {
    if (day < 1 || day > 31) return;
    updateProperty(m_day, qint64(day), this, &LedgerRuleFormController::dayOfMonthChanged);
}

void LedgerRuleFormController::setCategory(int category) {
    // The upper bound takes other as the last enumerator; a category placed after it would be
    // refused here.
    if (category < 0 || category > int(LedgerCategory::other)) return;
    updateProperty(m_category, LedgerCategory(category), this,
                   &LedgerRuleFormController::categoryChanged);
}

void LedgerRuleFormController::setStartDate(const QDateTime& date) {
    if (!date.isValid()) return;
    updateProperty(m_start, date, this, &LedgerRuleFormController::startDateChanged);
}

QString LedgerRuleFormController::startText() const {
    return Formats::shortDate(m_start);
}

void LedgerRuleFormController::setEndDate(const QDateTime& date) {
    if (!date.isValid()) return;
    if (m_end == date) return;
    m_end = date;
    emit endDateChanged();
}

void LedgerRuleFormController::clearEnd() {
    if (!m_end) return;
    m_end.reset();
    emit endDateChanged();
}

QString LedgerRuleFormController::endText() const {
    return m_end ? Formats::shortDate(*m_end) : Localization::text("ledger.no_end");
}

int LedgerRuleFormController::remindShown() const {
    return isLeadChoice(m_remind) ? int(m_remind) : 2;
}

void LedgerRuleFormController::pickRemind(int days) {
    if (!isLeadChoice(days) || days == m_remind) return;
    m_remind = days;
    emit remindChanged();
}

void LedgerRuleFormController::setNote(const QString& note) {
    updateProperty(m_note, note, this, &LedgerRuleFormController::noteChanged);
}

void LedgerRuleFormController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &LedgerRuleFormController::busyChanged);
}

void LedgerRuleFormController::save() {
    ScreenCall::start(this, saveTask(), "ledger rule save");
}

QCoro::Task<bool> LedgerRuleFormController::saveTask() {
    if (m_busy) co_return false;
    const qint64 amount = MoneyInputFormatter::parse(m_amountText);
    if (amount <= 0) {
        emit failed(QStringLiteral("validation.amount_invalid"));
        co_return false;
    }
    const QString title = m_title.trimmed();
    if (title.isEmpty()) {
        emit failed(QStringLiteral("validation.title_required"));
        co_return false;
    }
    // Set only after the checks, so a refused form can be corrected and saved again.
    setBusy(true);
    LedgerRule rule;
    rule.uuid = isNew() ? m_newUuid : m_existing;
    rule.kind = m_kind;
    rule.title = title;
    rule.amount = amount;
    rule.category = m_category;
    rule.dayOfMonth = m_day;
    rule.startDate = m_start;
    rule.endDate = m_end;
    rule.active = isNew() ? true : m_active;
    rule.remindDaysBefore = m_remind;
    rule.note = m_note.trimmed();
    // A QCoro task starts when it is called, so storing begins here; an exception inside waits in
    // the task until it is awaited.
    QCoro::Task<int> work = LedgerScheduling::saveRuleAndRun(std::move(rule));
    const auto done = co_await ScreenCall::run(
        this, std::move(work), {.what = "ledger rule save", .toastKey = "common.error_failed"});
    if (done.gone()) co_return false;
    if (!done) {
        setBusy(false);
        co_return false;
    }
    // Busy stays set after a success, so a further save() returns at the first check.
    emit saved();
    co_return true;
}
