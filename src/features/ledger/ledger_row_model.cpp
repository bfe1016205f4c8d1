/*
 * Builds the rows of the ledger lists: a header for each category group, and tiles for entries and
 * rules. All three share one set of roles, so a row leaves blank what its type has no use for, and
 * rowType tells the view which it is. Each builder turns figures into finished, localized text and
 * a tone, leaving no formatting to the view. The builders keep no state: whatever depends on time
 * takes it as an argument.
 */
#include "features/ledger/ledger_row_model.h"

#include "core/accounts/ledger.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"

namespace {
QString headerKey(LedgerKind kind, LedgerCategory category) {
    // Made from the pair alone, so a group keeps its key when its count or total changes. The
    // prefix keeps it apart from the uuids that identify tiles.
    return QStringLiteral("group:%1:%2").arg(int(kind)).arg(int(category));
}
const QString kDot = QStringLiteral(" \u00B7 ");
}  // namespace

// The order here is a contract: the row builders list their values without role names, so each
// value must stand at the position of its role. A new role needs a value at the same place in
// headerRow(), entryRow() and ruleRow().
LedgerRowModel::LedgerRowModel(QObject *parent)
    : RowListModel({{RowTypeRole, "rowType"},
                    {UuidRole, "uuid"},
                    {IconRole, "icon"},
                    {IconFamilyRole, "iconFamily"},
                    {TitleRole, "title"},
                    {CountTextRole, "countText"},
                    {TotalTextRole, "totalText"},
                    {ToneRole, "tone"},
                    {ChangeTextRole, "changeText"},
                    {FirstRole, "first"},
                    {SubtitleRole, "subtitle"},
                    {ChipTextRole, "chipText"},
                    {ChipToneRole, "chipTone"},
                    {InstalmentTextRole, "instalmentText"},
                    {AmountTextRole, "amountText"},
                    {PaidRole, "paid"},
                    {ExtraTextRole, "extraText"}},
                   parent) {}

RowListModel::Row LedgerRowModel::headerRow(LedgerKind kind, LedgerCategory category, int count,
                                            qint64 total, bool first,
                                            std::optional<qint64> previous) {
    const bool income = kind == LedgerKind::income;
    // The uuid stays empty because a header stands for a group, not a stored record; the values
    // after first belong to tiles and are blank.
    return Row{headerKey(kind, category),
               {QStringLiteral("header"), QString(), ledgerCategoryIcon(category),
                ledgerCategoryIconFamily(category), ledgerCategoryLabel(category),
                Formats::number(count), ledgerSignedMoney(kind, total), income ? Positive : Default,
                ledgerChangeLabel(total, previous), first, QString(), QString(), Default, QString(),
                QString(), false, QString()}};
}

QString LedgerRowModel::instalmentLine(const LedgerRule& rule, const QDateTime& at) {
    const auto progress = LedgerProgress::of(rule, at);
    // A rule without progress to report gets no instalment line.
    if (!progress) return {};
    return Localization::text("ledger.instalment", {{"current", Formats::number(progress->current)},
                                                    {"total", Formats::number(progress->total)}}) +
           kDot + Localization::counted("ledger.months_left", progress->remaining);
}

RowListModel::Row LedgerRowModel::entryRow(const LedgerEntry& entry,
                                           const std::vector<LedgerRule>& rules,
                                           const QDateTime& now) {
    // Finds nothing for an entry made by hand or one whose rule has been deleted; the row then has
    // no instalment line.
    const auto rule = findByUuid(rules, entry.ruleUuid);
    const bool overdue = entry.isOverdue(now);
    const QString category = ledgerCategoryLabel(entry.category);
    // A title of spaces alone counts as missing and the category name stands in; any other title
    // is shown untrimmed.
    const QString title = entry.title.trimmed().isEmpty() ? category : entry.title;
    QString chip;
    int chipTone = Default;
    if (!entry.paid) {
        // Only unpaid entries carry a chip, and being overdue takes precedence over being merely
        // unpaid.
        chip = Localization::text(overdue ? "ledger.overdue" : "ledger.unpaid");
        chipTone = overdue ? Warning : Attention;
    }
    // An unpaid amount stays muted whatever its kind; colour marks money that has actually moved.
    int amountTone = Muted;
    if (entry.paid) amountTone = entry.kind == LedgerKind::income ? Positive : Default;
    // The instalment is worked out at the entry's own date, not now, so an older entry keeps
    // showing the instalment it stood for.
    return Row{entry.uuid,
               {QStringLiteral("tile"), entry.uuid, ledgerCategoryIcon(entry.category),
                ledgerCategoryIconFamily(entry.category), title, QString(), QString(), amountTone,
                QString(), false, category + kDot + Formats::shortDate(entry.date), chip, chipTone,
                rule ? instalmentLine(*rule, entry.date) : QString(),
                ledgerSignedMoney(entry.kind, entry.amount), entry.paid, QString()}};
}

RowListModel::Row LedgerRowModel::ruleRow(const LedgerRule& rule, const QDateTime& now) {
    QString instalment;
    // Unlike an entry's line, this one is measured at the present moment and ends with the amount
    // still to pay instead of the months left.
    if (const auto progress = LedgerProgress::of(rule, now)) {
        instalment = Localization::text("ledger.instalment",
                                        {{"current", Formats::number(progress->current)},
                                         {"total", Formats::number(progress->total)}}) +
                     kDot +
                     Localization::text("ledger.remaining",
                                        {{"amount", Formats::money(progress->remainingAmount)}});
    }
    // A paused rule is muted the way an unpaid entry is.
    int tone = Muted;
    if (rule.active) tone = rule.kind == LedgerKind::income ? Positive : Default;
    // A rule has no paid state, so that role carries whether it is active, and the extra text
    // names the pause. The chip stays empty.
    return Row{
        rule.uuid,
        {QStringLiteral("tile"), rule.uuid, ledgerCategoryIcon(rule.category),
         ledgerCategoryIconFamily(rule.category), rule.title, QString(), QString(), tone, QString(),
         false,
         Localization::text("ledger.day_of", {{"day", Formats::number(rule.dayOfMonth)}}) + kDot,
         QString(), Default, instalment,
         // The sign stays before its digits under right to left.
         Formats::bidiSafe(ledgerSignedMoney(rule.kind, rule.amount) + u' ' +
                           Localization::text("common.toman")),
         rule.active, rule.active ? QString() : kDot + Localization::text("ledger.paused")}};
}

#include "moc_ledger_row_model.cpp"
