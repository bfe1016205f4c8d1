#include "core/platform/url_opener.h"

#include <QDesktopServices>

UrlOpener& UrlOpener::current() {
    static DesktopUrlOpener desktop;
    return s_current ? *s_current : desktop;
}

void UrlOpener::setCurrent(UrlOpener *opener) {
    s_current = opener;
}

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
