/*
 * Supplies the labels, colours and reminder text for invoices, payments and expenses. The free
 * functions take enum values and do the work; FinanceVocab offers them to QML, where enums arrive
 * as plain ints that enumAt() turns back into enum values. Labels are looked up on each call.
 */
#include "core/finance/finance_vocab.h"

#include "core/l10n/localization.h"
#include "core/utils/formats.h"

#include <QQmlEngine>

#include <array>

namespace {

struct StatusInfo {
    const char *key;
    QRgb color;
};

// In InvoiceStatus order. Voided's key does not follow its enum name.
constexpr std::array<StatusInfo, 6> kStatuses = {{
    {"finance.status_draft", 0xFF64748B},
    {"finance.status_sent", 0xFF3B82F6},
    {"finance.status_partial", 0xFFF59E0B},
    {"finance.status_paid", 0xFF1DB954},
    {"finance.status_overdue", 0xFFC2410C},
    {"finance.status_void", 0xFF94A3B8},
}};

// The status value is the row number, so the table and the enum must change together. A value of
// 6, or a negative one, which wraps to a huge index, falls back to row 0, the draft status.
const StatusInfo& infoOf(InvoiceStatus status) {
    const auto index = std::size_t(status);
    return kStatuses[index < kStatuses.size() ? index : 0];
}

// The index is a position in enumValues(), and one outside that list gives the enum's declared
// fallback instead of reading past the end.
template <RecordEnum E>
E enumAt(int index) {
    const auto values = enumValues<E>();
    return index >= 0 && index < values.size() ? values[index] : EnumInfo<E>::fallback;
}

}  // namespace

QString invoiceStatusLabel(InvoiceStatus status) {
    return Localization::text(infoOf(status).key);
}

QColor invoiceStatusColor(InvoiceStatus status) {
    return QColor::fromRgba(infoOf(status).color);
}

QString payMethodLabel(PayMethod method) {
    // The enum's name completes the translation key, so a new method needs a matching
    // "finance.method_" entry. Expense categories work the same way with their own prefix.
    return localizationProvider().t(QStringLiteral("finance.method_") + enumName(method));
}

QString expenseCategoryLabel(ExpenseCategory category) {
    return localizationProvider().t(QStringLiteral("finance.category_") + enumName(category));
}

QString paymentReminderText(qint64 amount, const QString& clientName,
                            const QStringList& invoiceNumbers, const QString& senderName) {
    // The numbers are joined first and made bidi-safe as one run, separators included.
    const QString separator = Formats::listSeparator();
    // One invoice is named in the singular.
    return Localization::counted(
        "finance.reminder_message", invoiceNumbers.size(),
        {{QStringLiteral("client"), clientName},
         {QStringLiteral("amount"), Formats::money(amount)},
         {QStringLiteral("invoices"), Formats::bidiSafe(invoiceNumbers.join(separator))},
         {QStringLiteral("me"), senderName}});
}

// The static pointer gives every caller the same object, built on the first call.
FinanceVocab *FinanceVocab::create(QQmlEngine *, QJSEngine *) {
    static FinanceVocab *self = new FinanceVocab;
    // Without C++ ownership a QML engine could delete the object and leave the static pointer
    // dangling for the next call.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

QString FinanceVocab::statusLabel(int status) const {
    return invoiceStatusLabel(enumAt<InvoiceStatus>(status));
}

QColor FinanceVocab::statusColor(int status) const {
    return invoiceStatusColor(enumAt<InvoiceStatus>(status));
}

QString FinanceVocab::methodLabel(int method) const {
    return payMethodLabel(enumAt<PayMethod>(method));
}

QString FinanceVocab::categoryLabel(int category) const {
    return expenseCategoryLabel(enumAt<ExpenseCategory>(category));
}

QString FinanceVocab::reminderText(qint64 amount, const QString& clientName,
                                   const QStringList& invoiceNumbers,
                                   const QString& senderName) const {
    return paymentReminderText(amount, clientName, invoiceNumbers, senderName);
}

#include "moc_finance_vocab.cpp"
