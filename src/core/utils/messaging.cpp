/*
 * Turns a phone number into a chat link and hands it to the URL opener. Both link builders first
 * pass the number through internationalDigits, and no link is built when that gives nothing. The
 * open calls return whether the opener took the link, and report a failure as a toast on the
 * asking view. That view may be destroyed along the way, so it is tracked by Asker rather than by
 * a bare pointer.
 */
#include "core/utils/messaging.h"

#include "core/l10n/localization.h"
#include "core/platform/clipboard.h"
#include "core/platform/url_opener.h"
#include "core/utils/digits.h"
#include "core/utils/logging.h"
#include "core/widgets/snack_host.h"

#include <QPointer>
#include <QQuickItem>

#include <exception>

namespace {

void toast(QQuickItem *context, const char *key) {
    if (auto host = SnackHost::capture(context)) {
        host->show(localizationProvider().t(QString::fromLatin1(key)));
    }
}

// The view that asked, as a liveness check: a caller without a view always counts as alive.
class Asker {
  public:
    explicit Asker(QQuickItem *context) : m_view(context), m_hadView(context != nullptr) {}
    [[nodiscard]] bool alive() const { return !m_hadView || !m_view.isNull(); }
    [[nodiscard]] QQuickItem *view() const { return m_view; }

  private:
    QPointer<QQuickItem> m_view;
    // Tells a view that was destroyed from one that was never given: m_view is null in both cases.
    bool m_hadView;
};

// A false result and an exception end the same way, in one toast, which is left out when the
// asking view is gone.
bool open(const Asker& asker, const QUrl& link) {
    bool opened = false;
    try {
        opened = urlOpenerProvider().openUrl(link);
    } catch (const std::exception& e) {
        qCDebug(lcPlatform) << "opening a chat link failed:" << e.what();
    } catch (...) {
        qCDebug(lcPlatform) << "opening a chat link failed";
    }
    if (!opened && asker.alive()) toast(asker.view(), "clients.contact_failed");
    return opened;
}

}  // namespace

std::optional<QString> Messaging::internationalDigits(const QString& phone) {
    QString d = Digits::digitsOnly(phone);
    if (d.isEmpty()) return std::nullopt;
    // The 00 prefix goes first, so 00989120000000 becomes 989120000000 and skips the next step. A
    // national 09120000000 has 11 digits and a leading 0, which 98 replaces, giving the same
    // result.
    if (d.startsWith(u"00")) d.remove(0, 2);
    if (d.startsWith(u'0') && d.size() == 11) d.replace(0, 1, QStringLiteral("98"));
    // At least eight digits must remain; there is no upper limit.
    if (d.size() > 7) return d;
    return std::nullopt;
}

bool Messaging::canMessage(const QString& phone) {
    return internationalDigits(phone).has_value();
}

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

bool Messaging::openWhatsapp(QQuickItem *context, const QString& phone, const QString& text) {
    const auto link = whatsapp(phone, text);
    if (!link) {
        toast(context, "clients.contact_failed");
        return false;
    }
    return open(Asker(context), *link);
}

bool Messaging::openTelegram(QQuickItem *context, const QString& phone, const QString& text) {
    const auto link = telegram(phone);
    if (!link) {
        toast(context, "clients.contact_failed");
        return false;
    }
    const Asker asker(context);
    // This link carries no text, so the message goes to the clipboard for the user to paste. It is
    // copied before the link opens.
    if (!text.isEmpty()) {
        clipboardProvider().setText(text);
        if (asker.alive()) toast(asker.view(), "clients.message_copied");
    }
    // A view that has gone by now cancels the opening; a call made without a view goes on.
    if (!asker.alive()) return false;
    return open(asker, *link);
}
