/*
 * Keeps the schedule part of a rule form (day, start, end, reminder, active flag) on top of a base
 * controller that holds the kind, title, amount, category and note. load copies a stored rule into
 * both parts, and write gathers both into one LedgerRule and passes it to LedgerScheduling. The
 * setters ignore input out of range, which load has to work around for stored values.
 */
#include "features/ledger/ledger_rule_form_controller.h"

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

#include <algorithm>

namespace {
bool isLeadChoice(qint64 days) {
    return std::find(std::begin(kLedgerLeadDays), std::end(kLedgerLeadDays), days) !=
           std::end(kLedgerLeadDays);
}
}  // namespace

LedgerRuleFormController::LedgerRuleFormController(QObject *parent)
    : LedgerRecordFormController("ledger rule save", parent), m_start(DeviceClock::now()) {
    m_day = Jalali::fromGregorian(m_start.date()).day;
}

// Returns false for an unknown uuid, with no field touched.
bool LedgerRuleFormController::load(const QString& uuid) {
    const auto rule = ledgerRulesRepoProvider().byUuid(uuid);
    if (!rule) return false;
    setKindIndex(rule->kind == LedgerKind::income ? 1 : 0);
    setTitle(rule->title);
    setAmountText(MoneyInputFormatter::initialFor(rule->amount));
    // The setter would ignore a day out of range and leave the old one showing, so it is given the
    // nearest valid day. The raw value then replaces it without a signal: a stored 0 is announced
    // as 1 and saved as 0.
    setDayOfMonth(int(std::clamp<qint64>(rule->dayOfMonth, 1, 31)));
    m_day = rule->dayOfMonth;
    setCategory(int(rule->category));
    setStartDate(rule->startDate);
    if (rule->endDate)
        setEndDate(*rule->endDate);
    else
        clearEnd();
    // A stored lead time need not be one of the choices, so it goes past pickRemind's check.
    m_remind = rule->remindDaysBefore;
    emit remindChanged();
    setNote(rule->note);
    m_active = rule->active;
    return true;
}

void LedgerRuleFormController::setDayOfMonth(int day) {
    if (day < 1 || day > 31) return;
    updateProperty(m_day, qint64(day), this, &LedgerRuleFormController::dayOfMonthChanged);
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
    // An empty m_end equals no date, so a first end date gets through.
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
    // The comparison is with the kept value, not the shown one, so a listed choice can replace an
    // unlisted value.
    if (!isLeadChoice(days) || days == m_remind) return;
    m_remind = days;
    emit remindChanged();
}

QCoro::Task<void> LedgerRuleFormController::write(qint64 amount, QString title) {
    LedgerRule rule;
    rule.uuid = isNew() ? newUuid() : existing();
    rule.kind = kind();
    rule.title = title;
    rule.amount = amount;
    rule.category = ledgerCategory();
    rule.dayOfMonth = m_day;
    rule.startDate = m_start;
    rule.endDate = m_end;
    rule.active = isNew() ? true : m_active;
    rule.remindDaysBefore = m_remind;
    rule.note = note().trimmed();
    QCoro::Task<int> run = LedgerScheduling::saveRuleAndRun(std::move(rule));
    // Awaiting rethrows what the save or the run threw, so a failure leaves write as an exception;
    // the run's count is dropped.
    co_await std::move(run);
}

#include "moc_ledger_rule_form_controller.cpp"
