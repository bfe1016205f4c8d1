/*
 * Fetches the published version once per run and, if it is newer than the built-in one, keeps the
 * reply in m_info. That optional is the whole dialog state: the properties are derived from it,
 * and dialogChanged() tells the views when it is filled or cleared. Parsing is strict and throws,
 * and check() turns any such failure into silence. The dialog's actions then close it, open a
 * download link or quit.
 */
#include "core/update/update_checker.h"

#include "core/api/api_client.h"
#include "core/l10n/localization.h"
#include "core/models/models.h"
#include "core/platform/url_opener.h"
#include "core/screens/screen_call.h"
#include "core/utils/provider_registry.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <array>

namespace {

std::unique_ptr<UpdateChecker> s_instance;
const QString kMetaPath = QStringLiteral("app/meta");

QString textMember(const Json& map, const char *key, const QString& fallback) {
    const auto it = map.find(key);
    if (it == map.end()) return fallback;
    // Only an absent key falls back; an explicit null is not a string and throws.
    if (!it->is_string()) throw RecordTypeError(std::string("app/meta: ") + key + " is not a text");
    return QString::fromStdString(it->get<std::string>());
}

// The version's first three parts; a part that is not a number counts as 0.
std::array<int, 3> versionParts(const QString& version) {
    // "2.10" gives 2, 10, 0, and "1.4.2-rc1" gives 1, 4, 0 because "2-rc1" does not convert as a
    // whole.
    std::array<int, 3> parts{0, 0, 0};
    const QStringList split = version.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < split.size(); ++i) {
        bool ok = false;
        const int n = split[i].trimmed().toInt(&ok);
        parts[size_t(i)] = ok ? n : 0;
    }
    return parts;
}

}  // namespace

UpdateInfo UpdateInfo::fromMap(const Json& map) {
    if (!map.is_object()) throw RecordTypeError("app/meta: the reply is not an object");
    UpdateInfo info;
    info.latestVersion = textMember(map, "latest_version", info.latestVersion);
    if (const auto it = map.find("force_update"); it != map.end()) {
        // A 1 or "true" is refused as well, and through check() that discards the entire reply.
        if (!it->is_boolean()) throw RecordTypeError("app/meta: force_update is not a bool");
        info.forceUpdate = it->get<bool>();
    }
    info.updateMessage = textMember(map, "update_message", {});
    if (const auto it = map.find("links"); it != map.end()) {
        if (!it->is_object()) throw RecordTypeError("app/meta: links is not an object");
        for (const auto& [name, value] : it->items()) {
            if (!value.is_string()) throw RecordTypeError("app/meta: a link is not a text");
            info.links.append(
                {QString::fromStdString(name), QString::fromStdString(value.get<std::string>())});
        }
    }
    return info;
}

QString UpdateInfo::platformKey() {
#ifdef Q_OS_MACOS
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

std::optional<QString> UpdateInfo::linkForThisPlatform() const {
    // The key is the outer loop, so this platform's link wins even when "web" comes earlier in the
    // list. An empty platform link falls through to "web".
    for (const QString& key : {platformKey(), QStringLiteral("web")}) {
        for (const auto& [name, link] : links)
            if (name == key && !link.isEmpty()) return link;
    }
    return std::nullopt;
}

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent), m_exit([] { QCoreApplication::exit(0); }) {}

UpdateChecker& updateCheckerProvider() {
    return Providers::instance(s_instance,
                               [] { return std::unique_ptr<UpdateChecker>(new UpdateChecker); });
}

UpdateChecker *UpdateChecker::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(updateCheckerProvider());
}

QString UpdateChecker::builtInVersion() {
    return QStringLiteral(KORVALT_APP_VERSION);
}

int UpdateChecker::compareVersions(const QString& version) {
    return compareVersions(version, builtInVersion());
}

int UpdateChecker::compareVersions(const QString& version, const QString& builtIn) {
    const auto given = versionParts(version);
    const auto ours = versionParts(builtIn);
    // The first differing part decides, compared as numbers: 1.10.0 against 1.9.9 returns 10 - 9 =
    // 1, so it is newer. Callers may rely on the sign only, not on the size.
    for (size_t i = 0; i < 3; ++i)
        if (given[i] != ours[i]) return given[i] - ours[i];
    return 0;
}

QCoro::Task<void> UpdateChecker::check(QPointer<QObject> context) {
    // One attempt per run, whatever its outcome.
    if (m_attempted) co_return;
    // Set before the co_await, so a second call made while the request is still pending returns at
    // once.
    m_attempted = true;
    std::optional<UpdateInfo> info;
    try {
        const Json reply = co_await apiClientProvider().get(kMetaPath);
        info = UpdateInfo::fromMap(reply);
    } catch (...) {
        // Silent by design: an unreachable server or an odd reply is no news.
        co_return;
    }
    // The context is tested after the wait, since the window may have been destroyed in the
    // meantime; the QPointer is null then.
    if (compareVersions(info->latestVersion) <= 0 || !context) co_return;
    m_info = std::move(info);
    emit dialogChanged();
}

void UpdateChecker::start(QObject *context) {
    // The QPointer is made here, while the window still exists, and travels with the suspended
    // task.
    ScreenCall::start(this, check(QPointer<QObject>(context)), "update check");
}

QString UpdateChecker::versionText() const {
    if (!m_info) return {};
    return localizationProvider().t(QStringLiteral("update.new_version"),
                                    {{QStringLiteral("version"), m_info->latestVersion}});
}

QString UpdateChecker::messageText() const {
    if (!m_info) return {};
    // An empty message from the server, which is also what an absent one becomes, gives way to the
    // localized default.
    return m_info->updateMessage.isEmpty()
               ? localizationProvider().t(QStringLiteral("update.message_default"))
               : m_info->updateMessage;
}

void UpdateChecker::later() {
    if (!forceUpdate()) close();
}

void UpdateChecker::dismiss() {
    if (!forceUpdate()) close();
}

bool UpdateChecker::openDownload() {
    if (!m_info) return false;
    const auto link = m_info->linkForThisPlatform();
    if (!link) return false;
    // The address comes from the server: only a web page is handed to the system.
    const QUrl url(*link);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    try {
        return urlOpenerProvider().openUrl(url);
    } catch (...) {
        // A throwing opener is reported like a refused link, so the calling view sees just false.
        return false;
    }
}

void UpdateChecker::exitApp() {
    // Quitting works only while a forced update is held; without one this call does nothing.
    if (forceUpdate() && m_exit) m_exit();
}

void UpdateChecker::close() {
    // With nothing shown there is no change to announce, so a repeated close emits no second
    // dialogChanged().
    if (!m_info) return;
    m_info.reset();
    emit dialogChanged();
}

void UpdateChecker::resetForTesting() {
    m_attempted = false;
    m_info.reset();
}

#include "moc_update_checker.cpp"
