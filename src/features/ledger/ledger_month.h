#pragma once

#include "core/models/models.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// One Jalali month of the personal ledger. Months are numbered so that
// consecutive months have consecutive indexes (year × 12 + month − 1), which
// makes stepping across Esfand/Farvardin plain arithmetic.
struct LedgerMonth {
    int year = 0;
    // 1 to 12.
    int month = 1;

    [[nodiscard]] static LedgerMonth of(const QDate& day);
    [[nodiscard]] static LedgerMonth of(const QDateTime& time) { return of(time.date()); }
    [[nodiscard]] static LedgerMonth fromIndex(int index);
    [[nodiscard]] int index() const;
    [[nodiscard]] LedgerMonth stepped(int delta) const { return fromIndex(index() + delta); }
    // Gregorian days of the 1st and the last day of this month.
    [[nodiscard]] QDate firstDay() const;
    [[nodiscard]] QDate lastDay() const;
    // Whether the local date of time falls in this month.
    [[nodiscard]] bool contains(const QDateTime& time) const;
    // "Mehr 1403", "فروردین ۱۴۰۴".
    [[nodiscard]] QString label() const;

    bool operator==(const LedgerMonth&) const = default;
};

// Money sums saturate instead of wrapping: a corrupt or absurd amount must
// not turn a total negative.
[[nodiscard]] qint64 ledgerAdd(qint64 a, qint64 b);
[[nodiscard]] qint64 ledgerSubtract(qint64 a, qint64 b);
[[nodiscard]] qint64 ledgerMultiply(qint64 a, qint64 b);

// "ledger.cat_rent", ... translated.
[[nodiscard]] QString ledgerCategoryLabel(LedgerCategory category);
// The Material glyph of a category and its font family.
[[nodiscard]] QString ledgerCategoryIcon(LedgerCategory category);
[[nodiscard]] QString ledgerCategoryIconFamily(LedgerCategory category);
// "+" for income, "−" (U+2212) for expense, then the money text.
[[nodiscard]] QString ledgerSignedMoney(LedgerKind kind, qint64 amount);
// The change of a group against the previous month's total of its pair:
// "+50%", "−1%", or empty when there is nothing to compare with or no change.
[[nodiscard]] QString ledgerChangeLabel(qint64 total, std::optional<qint64> previous);
// "2 days before" or "on the day".
[[nodiscard]] QString ledgerLeadLabel(qint64 days);
// The days of advance reminder a rule may choose.
inline constexpr int kLedgerLeadDays[] = {0, 1, 2, 3, 5, 7};

inline const QString kLedgerMinus = QStringLiteral("\u2212");
