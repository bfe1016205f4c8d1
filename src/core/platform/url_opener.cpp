/*
 * Opens links through QDesktopServices, on Linux after asking a helper process whether the scheme
 * has a handler, and gives callers either that opener or the one set in its place.
 */
#include "core/platform/url_opener.h"

#include "core/utils/logging.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

// Bounds each blocking wait separately, not their sum.
constexpr int kHandlerQueryMs = 2000;

}  // namespace

UrlOpener& urlOpenerProvider() {
    static DesktopUrlOpener desktop;
    return UrlOpener::s_current ? *UrlOpener::s_current : desktop;
}

void UrlOpener::setCurrent(UrlOpener *opener) {
    s_current = opener;
}

bool DesktopUrlOpener::openUrl(const QUrl& url) {
#if defined(Q_OS_LINUX)
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Only a definite "none" stops here: an empty optional is not equal to false, so a failed
        // query still goes on to openUrl().
        if (hasSchemeHandler(scheme) == false) {
            qCDebug(lcPlatform).noquote() << "no application handles" << scheme << "links";
            return false;
        }
    }
#endif
    return QDesktopServices::openUrl(url);
}

std::optional<bool> DesktopUrlOpener::hasSchemeHandler(const QString& scheme,
                                                       const QString& program) {
    QProcess query;
    // Keeps warnings on stderr from passing for a handler name.
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(program, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForStarted(kHandlerQueryMs)) return std::nullopt;
    if (!query.waitForFinished(kHandlerQueryMs)) {
        query.kill();
        query.waitForFinished(kHandlerQueryMs);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit) return std::nullopt;
    // The exit code is not consulted: output of just a newline trims to empty and gives false.
    return !QString::fromUtf8(query.readAllStandardOutput()).trimmed().isEmpty();
}
