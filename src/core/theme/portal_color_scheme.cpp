#include "portal_color_scheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read() wraps the value in one more variant than ReadOne() does.
QVariant unwrap(QVariant value) {
    for (int i = 0; i < 3 && value.canConvert<QDBusVariant>() &&
                    value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++i)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = inner.variant();
    }
    return value;
}

}  // namespace

PortalColorScheme::PortalColorScheme(QObject *parent) : SystemColorScheme(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError()) apply(reply.value());
        w->deleteLater();
    });
}

bool PortalColorScheme::isDarkValue(const QVariant& value) {
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    return ok && scheme == 1;
}

void PortalColorScheme::onSettingChanged(const QString& ns, const QString& key,
                                         const QDBusVariant& value) {
    if (ns == kNamespace && key == kKey) apply(value.variant());
}

void PortalColorScheme::apply(const QVariant& value) {
    const bool dark = isDarkValue(value);
    if (dark == m_dark) return;
    m_dark = dark;
    emit changed();
}
