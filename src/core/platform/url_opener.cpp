#include "core/platform/url_opener.h"

#include <QDesktopServices>

UrlOpener& urlOpenerProvider() {
    static DesktopUrlOpener desktop;
    return UrlOpener::s_current ? *UrlOpener::s_current : desktop;
}

void UrlOpener::setCurrent(UrlOpener *opener) {
    s_current = opener;
}

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
