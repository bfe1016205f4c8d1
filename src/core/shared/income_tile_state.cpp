/*
 * Makes the texts, colour and icon of an income tile from one payment record and keeps them
 * current. incomeTileTexts depends on its arguments and the formatting language; IncomeTileState
 * applies it to the repositories' present records each time the base class calls remake. The
 * result of remake tells the base whether to emit textsChanged.
 */
#include "core/shared/income_tile_state.h"

#include "core/accounts/settlement.h"
#include "core/finance/finance_vocab.h"
#include "core/finance/money_rules.h"
#include "core/repos/repos.h"
#include "core/shared/finance_form_common.h"
#include "core/utils/formats.h"

IncomeTileTexts incomeTileTexts(const PaymentRecord& record, const std::vector<Invoice>& invoices,
                                const std::vector<Project>& projects) {
    IncomeTileTexts t;
    t.transfer = MoneyRules::isTransfer(record);
    // Only a transfer can be outgoing: one of -500 gets call_made, the remaining colour and a
    // tinted title, while a negative amount on an ordinary record keeps the income look.
    const bool outgoing = t.transfer && record.amount < 0;
    t.color = outgoing ? FinanceForm::kRemainingColor : FinanceForm::kIncomeColor;
    t.titleTinted = outgoing;
    t.iconName = !t.transfer ? QStringLiteral("south_west")
                 : outgoing  ? QStringLiteral("call_made")
                             : QStringLiteral("call_received");
    t.title = t.transfer ? FinanceForm::signedMoneyText(record.amount)
                         : FinanceForm::moneyText(record.amount);
    QStringList parts;
    if (t.transfer) {
        parts.append(Formats::bidiSafe(Settlement::transferLabel(invoices, record)));
    } else {
        parts.append(payMethodLabel(record.method));
    }
    // A project that is not listed adds no part, so no stray dot appears.
    if (const auto project = findByUuid(projects, record.projectUuid)) parts.append(project->title);
    if (!t.transfer && !record.note.isEmpty()) parts.append(record.note);
    // Under right to left the dot stands between two right-to-left marks: the
    // transfer's invoice number and a Latin project title beside it would
    // otherwise join into one left-to-right run and swap places.
    t.subtitle = parts.join(Formats::isFa() ? QStringLiteral(" \u200F\u00B7\u200F ")
                                            : QStringLiteral(" \u00B7 "));
    t.dateText = Formats::shortDate(record.date);
    return t;
}

IncomeTileState::IncomeTileState(QObject *parent)
    : RecordTileState(
          {&paymentRecordsRepoProvider(), &projectsRepoProvider(), &invoicesRepoProvider()},
          parent) {}

// When the record is not found the previous texts stay as they are.
bool IncomeTileState::remake(const QString& uuid) {
    const auto record = paymentRecordsRepoProvider().byUuid(uuid);
    if (!record) return false;
    IncomeTileTexts texts =
        incomeTileTexts(*record, invoicesRepoProvider().items(), projectsRepoProvider().items());
    // The defaulted comparison includes the TileTexts base, so a new title or colour alone counts
    // as a change.
    if (texts == m_texts) return false;
    m_texts = std::move(texts);
    return true;
}

#include "moc_income_tile_state.cpp"
