#include "desktop_text_scale.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("text-scaling-factor");

// Read() wraps the value in one more variant than ReadOne() does.
QVariant unwrap(QVariant value) {
    for (int i = 0; i < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = inner.variant();
    }
    return value;
}

// A desktop theme states the general font; Qt's own default on a platform
// without one is no statement.
bool desktopStatesFont(const QFont& font) {
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb" && !platform.startsWith(u"wayland")) return false;
    return !(font.family() == u"Sans Serif" && qFuzzyCompare(font.pointSizeF(), 9.0));
}

}  // namespace

DesktopTextScale::DesktopTextScale(QObject *parent) : QObject(parent) {
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (desktopStatesFont(QGuiApplication::font())) m_font = ofFont(QGuiApplication::font());
        app->installEventFilter(this);
    }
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
        if (!reply.isError()) setPortalValue(reply.value());
        w->deleteLater();
    });
}

qreal DesktopTextScale::scale() const {
    return m_portal.value_or(m_font.value_or(1.0));
}

qreal DesktopTextScale::ofFont(const QFont& font) {
    const qreal points = font.pointSizeF();
    return points > 0 ? points / kDesktopPointSize : 1.0;
}

std::optional<qreal> DesktopTextScale::ofPortalValue(const QVariant& value) {
    const QVariant inner = unwrap(value);
    if (inner.metaType() != QMetaType::fromType<double>()) return std::nullopt;
    const qreal factor = inner.toDouble();
    if (!(factor >= 0.5 && factor <= 3.0)) return std::nullopt;
    return factor;
}

bool DesktopTextScale::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
        setFont(QGuiApplication::font());
    return QObject::eventFilter(watched, event);
}

void DesktopTextScale::onSettingChanged(const QString& ns, const QString& key,
                                        const QDBusVariant& value) {
    if (ns == kNamespace && key == kKey) setPortalValue(value.variant());
}

void DesktopTextScale::setPortalValue(const QVariant& value) {
    const qreal before = scale();
    m_portal = ofPortalValue(value);
    if (scale() != before) emit changed();
}

void DesktopTextScale::setFont(const QFont& font) {
    const qreal before = scale();
    m_font = ofFont(font);
    if (scale() != before) emit changed();
}
