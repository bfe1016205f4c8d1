/*
 * Follows one portal setting by two paths: a signal subscription for later changes and a single
 * asynchronous read for the current value. Both strip the D-Bus wrapping and end in
 * valueChanged(). Without a session bus the constructor returns early and neither path exists.
 */
#include "core/theme/portal_setting.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace

PortalSetting::PortalSetting(QString ns, QString key, QObject *parent)
    : QObject(parent), m_namespace(std::move(ns)), m_key(std::move(key)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Subscribing before the read leaves no gap in which a change could go unnoticed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << m_namespace << m_key;
    // The call does not block; after 2000 ms without a reply it finishes as an error, which emits
    // nothing.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError()) emit valueChanged(unwrap(reply.value()));
        w->deleteLater();
    });
}

QVariant PortalSetting::unwrap(QVariant value) {
    // Each pass removes one wrapper, three at most; a value wrapped twice is bare after the second
    // pass.
    for (int i = 0; i < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = inner.variant();
    }
    return value;
}

void PortalSetting::onSettingChanged(const QString& ns, const QString& key,
                                     const QDBusVariant& value) {
    // The subscription is not narrowed to one setting, so both namespace and key are compared
    // here.
    if (ns == m_namespace && key == m_key) emit valueChanged(unwrap(value.variant()));
}

#include "moc_portal_setting.cpp"
