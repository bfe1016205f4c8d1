/*
 * Turns records and amounts into what QML shows: picker lists, picker values and text lines. The
 * three option builders share one template that puts a null entry ahead of the records, while
 * uuidValue and dateFrom carry an optional across the boundary in opposite directions. The
 * functions keep no state and read the language when called, so texts made earlier do not follow a
 * later change of language.
 */
#include "core/shared/finance_form_common.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/widgets/picker_options.h"

#include <algorithm>

namespace FinanceForm {

namespace {

template <class T, class Label>
QVariantList optionsOf(const std::vector<T>& list, const char *noneKey, Label&& label) {
    return PickerOptions().none(Localization::text(noneKey)).records(list, label).list();
}

}  // namespace

QVariantList projectOptions(const std::vector<Project>& projects) {
    return optionsOf(projects, "tasks.no_project", [](const Project& p) { return p.title; });
}

QVariantList invoiceOptions(const std::vector<Invoice>& invoices) {
    return optionsOf(invoices, "finance.no_invoice", [](const Invoice& i) { return i.number; });
}

QVariantList clientOptions(const std::vector<Client>& clients) {
    return optionsOf(clients, "projects.no_client", [](const Client& c) { return c.name; });
}

QVariant uuidValue(const std::optional<QString>& uuid) {
    return uuid ? QVariant(*uuid) : QVariant();
}

// An undefined variant, a null one and one that does not convert to a valid date all give none, so
// a caller has only the optional to test.
std::optional<QDateTime> dateFrom(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QDateTime date = value.toDateTime();
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString moneyText(qint64 amount) {
    return Formats::money(amount) + u' ' + Localization::text("common.toman");
}

// The sign is taken off before the amount is formatted: -1500 becomes the minus sign and
// moneyText(1500). Zero counts as positive and gets the plus sign.
QString signedMoneyText(qint64 amount) {
    // The absolute value of the most negative amount does not fit.
    const qint64 magnitude = amount < 0 ? (amount == std::numeric_limits<qint64>::min()
                                               ? std::numeric_limits<qint64>::max()
                                               : -amount)
                                        : amount;
    // Under right to left the sign stays before its digits, as the ledger and
    // the PDFs show it, and not after them beside the unit word.
    return Formats::bidiSafe((amount < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                             moneyText(magnitude));
}

QString dottedLine(const QStringList& parts) {
    const bool rtl = Formats::isFa();
    // Only letters with a strong direction count. Digits, blanks and punctuation have none, so a
    // part made of digits alone is never foreign.
    const auto foreign = [rtl](const QString& part) {
        return std::any_of(part.begin(), part.end(), [rtl](QChar c) {
            const QChar::Direction d = c.direction();
            return rtl ? d == QChar::DirL : d == QChar::DirR || d == QChar::DirAL;
        });
    };
    if (std::none_of(parts.begin(), parts.end(), foreign))
        return parts.join(QStringLiteral(" \u00B7 "));
    // U+200F is the right-to-left mark, U+200E the left-to-right one.
    const QChar mark(rtl ? 0x200F : 0x200E);
    return mark + parts.join(QString(u' ') + mark + QChar(0x00B7) + mark + u' ');
}

}  // namespace FinanceForm
