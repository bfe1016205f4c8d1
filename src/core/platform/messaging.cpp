/*
 * Turns a typed phone number into chat links and opens them. Each link is built from
 * internationalDigits(), so canMessage() and both link builders agree on which numbers are usable.
 * The opening methods report through a message key, empty when there is nothing to tell.
 */
#include "core/platform/messaging.h"

#include "core/platform/clipboard.h"
#include "core/platform/url_opener.h"
#include "core/utils/digits.h"
#include "core/utils/logging.h"

#include <exception>

namespace {

const char *const kContactFailed = "clients.contact_failed";

// Turns an exception from the opener into false, so callers have one kind of failure to handle.
bool open(const QUrl& link) {
    try {
        return urlOpenerProvider().openUrl(link);
    } catch (const std::exception& e) {
        qCDebug(lcPlatform) << "opening a chat link failed:" << e.what();
    } catch (...) {
        qCDebug(lcPlatform) << "opening a chat link failed";
    }
    return false;
}

}  // namespace

std::optional<QString> Messaging::internationalDigits(const QString& phone) {
    QString d = Digits::digitsOnly(phone);
    if (d.isEmpty()) return std::nullopt;
    // The 00 prefix goes first, so the national rule sees the bare number. 00989120000000 and
    // 09120000000 both end as 989120000000.
    if (d.startsWith(u"00")) d.remove(0, 2);
    if (d.startsWith(u'0') && d.size() == 11) d.replace(0, 1, QStringLiteral("98"));
    // Eight digits are the least accepted: 12345678 passes, 1234567 does not.
    if (d.size() > 7) return d;
    return std::nullopt;
}

bool Messaging::canMessage(const QString& phone) {
    return internationalDigits(phone).has_value();
}

// A text of "a+b & c" becomes "?text=a%2Bb%20%26%20c".
std::optional<QUrl> Messaging::whatsapp(const QString& phone, const QString& text) {
    const auto digits = internationalDigits(phone);
    if (!digits) return std::nullopt;
    QString link = QStringLiteral("https://%1/%2").arg(kWhatsappHost, *digits);
    // Encode everything but the unreserved characters: a bare "+" or "&" in a
    // query would read as a blank or a new parameter.
    if (!text.isEmpty())
        link += QStringLiteral("?text=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
    return QUrl(link, QUrl::StrictMode);
}

std::optional<QUrl> Messaging::telegram(const QString& phone) {
    const auto digits = internationalDigits(phone);
    if (!digits) return std::nullopt;
    return QUrl(QStringLiteral("https://%1/+%2").arg(kTelegramHost, *digits), QUrl::StrictMode);
}

QString Messaging::openWhatsapp(const QString& phone, const QString& text) {
    const auto link = whatsapp(phone, text);
    if (!link || !open(*link)) return QString::fromLatin1(kContactFailed);
    return {};
}

QString Messaging::openTelegram(const QString& phone, const QString& text) {
    const auto link = telegram(phone);
    if (!link) return QString::fromLatin1(kContactFailed);
    // Copied before the chat opens, so the message is ready to paste there. It stays on the
    // clipboard even if opening fails, while a number without a link leaves the clipboard
    // untouched.
    if (!text.isEmpty()) clipboardProvider().setText(text);
    if (!open(*link)) return QString::fromLatin1(kContactFailed);
    return text.isEmpty() ? QString() : QStringLiteral("clients.message_copied");
}
