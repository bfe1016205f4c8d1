#include "features/clients/client_links.h"

#include "core/l10n/localization.h"
#include "core/platform/url_opener.h"
#include "core/utils/logging.h"
#include "core/widgets/snack_host.h"

#include <QPointer>
#include <QQuickItem>

#include <exception>

namespace {

QUrl linkOf(const QString& scheme, const QString& path) {
    QUrl url;
    url.setScheme(scheme);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

}  // namespace

namespace ClientLinks {

QUrl tel(const QString& phone) {
    return linkOf(QStringLiteral("tel"), phone);
}

QUrl mailto(const QString& email) {
    return linkOf(QStringLiteral("mailto"), email);
}

bool launchLink(const QQuickItem *context, const QUrl& link) {
    const QPointer<const QQuickItem> view(context);
    const auto host = SnackHost::capture(context);
    bool opened = false;
    try {
        opened = urlOpenerProvider().openUrl(link);
        if (!opened) qCDebug(lcUi).noquote() << "contact link refused:" << link.scheme();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "contact link failed:" << e.what();
    } catch (...) {
        qCDebug(lcUi).noquote() << "contact link failed";
    }
    const bool stillShown = !context || view;
    if (!opened && stillShown && host) host->show(Localization::text("clients.contact_failed"));
    return opened;
}

}  // namespace ClientLinks
