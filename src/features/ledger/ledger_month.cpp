/*
 * Does the month arithmetic, the saturating money sums and the display texts that the rest of the
 * ledger builds on. A month is turned into a single index, stepped there and turned back, and
 * meets Gregorian dates only through its first and last day. The texts go through Localization and
 * Formats, so they follow the app's language.
 */
#include "features/ledger/ledger_month.h"

#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"

#include <cmath>
#include <limits>

LedgerMonth LedgerMonth::of(const QDate& day) {
    const JalaliDate jalali = Jalali::fromGregorian(day);
    return {jalali.year, jalali.month};
}

LedgerMonth LedgerMonth::fromIndex(int index) {
    // Floor division: the months of years before 1 have negative indexes.
    const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    // Index 16842 gives year 1403 and month 16842 - 16836 + 1 = 7. Index -1 gives year -1 and
    // month -1 + 12 + 1 = 12, where plain division would give year 0 and month 0.
    return {year, index - year * 12 + 1};
}

int LedgerMonth::index() const {
    return year * 12 + month - 1;
}

QDate LedgerMonth::firstDay() const {
    return Jalali::toGregorian(year, month, 1);
}

QDate LedgerMonth::lastDay() const {
    // The length depends on the year too, as Esfand has 29 or 30 days.
    return Jalali::toGregorian(year, month, Jalali::monthLength(year, month));
}

bool LedgerMonth::contains(const QDateTime& time) const {
    const QDate day = time.date();
    return day >= firstDay() && day <= lastDay();
}

QString LedgerMonth::label() const {
    return Formats::monthName(month) + u' ' + Formats::faDigitsIfFa(QString::number(year));
}

qint64 ledgerAdd(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 ledgerSubtract(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    // A difference overflows only when the signs differ: taking away a negative b runs past the
    // maximum, a positive one past the minimum.
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 ledgerMultiply(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    // Operands of unlike sign have a negative product, so they saturate at the minimum.
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min()
                              : std::numeric_limits<qint64>::max();
}

QString ledgerCategoryLabel(LedgerCategory category) {
    return Localization::text(QStringLiteral("ledger.cat_") + enumName(category));
}

QString ledgerCategoryIcon(LedgerCategory category) {
    switch (category) {
        case LedgerCategory::rent:
            return QStringLiteral("home");
        case LedgerCategory::bills:
            return QStringLiteral("receipt_long");
        case LedgerCategory::loan:
            return QStringLiteral("account_balance");
        case LedgerCategory::food:
            return QStringLiteral("restaurant");
        case LedgerCategory::transport:
            return QStringLiteral("directions_car");
        case LedgerCategory::health:
            return QStringLiteral("local_hospital");
        case LedgerCategory::education:
            return QStringLiteral("school");
        case LedgerCategory::family:
            return QStringLiteral("diversity_3");
        case LedgerCategory::subscription:
            return QStringLiteral("autorenew");
        case LedgerCategory::shopping:
            return QStringLiteral("shopping_bag");
        case LedgerCategory::salary:
            return QStringLiteral("payments");
        case LedgerCategory::other:
            return QStringLiteral("more_horiz");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a category without an icon.
    return QStringLiteral("more_horiz");
}

QString ledgerCategoryIconFamily(LedgerCategory category) {
    // Most of the icons are outlined glyphs; these two are the rounded set's.
    return category == LedgerCategory::subscription || category == LedgerCategory::other
               ? QStringLiteral("Material Icons Round")
               : QStringLiteral("Material Icons Outlined");
}

QString ledgerSignedMoney(LedgerKind kind, qint64 amount) {
    // The sign comes from the kind alone, not from the amount.
    return (kind == LedgerKind::income ? QStringLiteral("+") : kLedgerMinus) +
           Formats::money(amount);
}

QString ledgerChangeLabel(qint64 total, std::optional<qint64> previous) {
    // A zero or negative base has no meaningful percentage.
    if (!previous || *previous <= 0) return {};
    const double prev = double(*previous);
    const double pct = std::round(((double(total) - prev) / prev) * 100.0);
    // Tested after rounding: 1004 against 1000 is 0.4%, which rounds to 0 and shows nothing, while
    // 150 against 100 gives 50.
    if (pct == 0 || !std::isfinite(pct)) return {};
    // The cap keeps the double within qint64, since converting a larger one is undefined. The sign
    // dropped here comes back as the prefix below.
    const qint64 magnitude = qint64(std::min(std::fabs(pct), 9.0e15));
    return (pct > 0 ? QStringLiteral("+") : kLedgerMinus) + Formats::percent(magnitude);
}

QString ledgerLeadLabel(qint64 days) {
    // Zero and negative days both read as on the day.
    if (days > 0)
        return Localization::counted("ledger.remind_days", days, {{"days", Formats::number(days)}});
    return Localization::text("ledger.remind_on_day");
}
