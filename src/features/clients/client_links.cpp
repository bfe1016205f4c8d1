/*
 * Builds phone and mail links from plain text and hands them to the system's opener, turning every
 * failure into a false result.
 */
#include "features/clients/client_links.h"

#include "core/platform/url_opener.h"
#include "core/utils/logging.h"

#include <exception>

namespace {

QUrl linkOf(const QString& scheme, const QString& path) {
    // DecodedMode takes a percent sign literally, so "%3F" in the text is not read as an escaped
    // "?".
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

bool launchLink(const QUrl& link) {
    bool opened = false;
    try {
        opened = urlOpenerProvider().openUrl(link);
        // Only the scheme is logged, which keeps the phone number or address out of this line.
        if (!opened) qCDebug(lcUi).noquote() << "contact link refused:" << link.scheme();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "contact link failed:" << e.what();
    } catch (...) {
        qCDebug(lcUi).noquote() << "contact link failed";
    }
    return opened;
}

}  // namespace ClientLinks
