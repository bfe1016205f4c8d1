/*
 * Feeds the form pickers with plain integers and turns each one back into its label on request, so
 * QML handles numbers and never the enum itself.
 */
#include "features/ledger/ledger_labels.h"

#include "core/utils/formats.h"
#include "features/ledger/ledger_month.h"

QVariantList LedgerLabels::categoryOptions() {
    QVariantList out;
    // Relies on other being the last category and on the values running from 0 without gaps.
    for (int c = 0; c <= int(LedgerCategory::other); ++c) out.append(c);
    return out;
}

QString LedgerLabels::categoryLabel(int category) {
    // Checked before the cast; a number outside the enum gets an empty label.
    if (category < 0 || category > int(LedgerCategory::other)) return {};
    return ledgerCategoryLabel(LedgerCategory(category));
}

QVariantList LedgerLabels::dayOptions() {
    QVariantList out;
    for (int d = 1; d <= 31; ++d) out.append(d);
    return out;
}

QString LedgerLabels::dayLabel(int day) {
    return Formats::number(day);
}

QVariantList LedgerLabels::remindOptions() {
    QVariantList out;
    for (int d : kLedgerLeadDays) out.append(d);
    return out;
}

QString LedgerLabels::remindLabel(int days) {
    return ledgerLeadLabel(days);
}

#include "moc_ledger_labels.cpp"
