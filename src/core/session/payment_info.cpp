/*
 * Formats the payment fields of the signed-in user as labelled rows. The controller copies them
 * from the session at construction and on each stateChanged, and signals only when the copy
 * differs. rows() skips blank fields and formats the rest at each call, so the held values stay as
 * the profile had them.
 */
#include "core/session/payment_info.h"

#include "core/l10n/localization.h"
#include "core/session/session.h"
#include "core/utils/provider_registry.h"

namespace {

// 0x06F0 to 0x06F9 are the Persian digits; the separate Arabic-Indic ones from 0x0660 are not
// accepted.
bool isCardDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= QChar(0x06F0) && c <= QChar(0x06F9));
}

}  // namespace

QList<QPair<QString, QString>> PaymentInfo::rows() const {
    QList<QPair<QString, QString>> out;
    const auto add = [&out](const char *key, const QString& value) {
        out.append({localizationProvider().t(QString::fromLatin1(key)), value});
    };
    if (!holderName.trimmed().isEmpty()) add("settings.pay_holder", holderName.trimmed());
    if (!bankName.trimmed().isEmpty()) add("settings.pay_bank", bankName.trimmed());
    if (!cardNumber.trimmed().isEmpty()) add("settings.pay_card", groupCard(cardNumber));
    if (!sheba.trimmed().isEmpty()) add("settings.pay_sheba", formatSheba(sheba));
    return out;
}

QString PaymentInfo::groupCard(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (isCardDigit(c)) digits.append(c);
    }
    // Separators are already dropped here: 1234 5678 9012 3456 becomes 1234-5678-9012-3456, while
    // 15 digits return the trimmed input with its separators.
    if (digits.size() != 16) return text.trimmed();
    return digits.mid(0, 4) + u'-' + digits.mid(4, 4) + u'-' + digits.mid(8, 4) + u'-' +
           digits.mid(12, 4);
}

QString PaymentInfo::formatSheba(const QString& text) {
    QString compact = text;
    compact.remove(u' ');
    compact = compact.toUpper();
    // A bare 24 digits gain the prefix; ir followed by 24 digits is 26 characters long and only
    // comes out in upper case.
    if (compact.size() == 24 && std::all_of(compact.cbegin(), compact.cend(), isCardDigit)) {
        return QStringLiteral("IR") + compact;
    }
    return compact;
}

PaymentInfoController::PaymentInfoController(QObject *parent) : QObject(parent) {
    update();
    connect(&sessionProvider(), &SessionController::stateChanged, this,
            &PaymentInfoController::update);
}

PaymentInfoController *PaymentInfoController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(paymentInfoProvider());
}

void PaymentInfoController::update() {
    // Stays blank without a user, so signing out clears the previous user's details.
    PaymentInfo next;
    if (const auto& user = sessionProvider().state().user) {
        next = {user->bankHolderName, user->bankName, user->bankCardNumber, user->bankSheba};
    }
    if (next == m_info) return;
    m_info = std::move(next);
    emit infoChanged();
}

QVariantList PaymentInfoController::rowsForQml() const {
    QVariantList out;
    for (const auto& [label, value] : m_info.rows()) {
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    }
    return out;
}

PaymentInfoController& paymentInfoProvider() {
    static std::unique_ptr<PaymentInfoController> slot;
    return Providers::instance(slot,
                               [] { return std::make_unique<PaymentInfoController>(nullptr); });
}

#include "moc_payment_info.cpp"
