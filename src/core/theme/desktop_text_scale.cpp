/*
 * Merges two optional factors, one from the desktop portal and one from the application font, into
 * a single text scale. The font is sampled at construction and again on each ApplicationFontChange
 * event, while portal values arrive later through the PortalSetting signal. Both private setters
 * compare scale() before and after storing, so changed() goes out only when the effective factor
 * moves.
 */
#include "core/theme/desktop_text_scale.h"

#include "core/theme/portal_setting.h"

#include <QEvent>
#include <QGuiApplication>

namespace {

// A desktop theme states the general font; Qt's own default on a platform
// without one is no statement.
bool desktopStatesFont(const QFont& font) {
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb" && !platform.startsWith(u"wayland")) return false;
    // Both parts must match to count as Qt's default: "Sans Serif" at 11 pt is a statement and
    // gives 1.1.
    return !(font.family() == u"Sans Serif" && qFuzzyCompare(font.pointSizeF(), 9.0));
}

}  // namespace

DesktopTextScale::DesktopTextScale(QObject *parent) : QObject(parent) {
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (desktopStatesFont(QGuiApplication::font())) m_font = ofFont(QGuiApplication::font());
        app->installEventFilter(this);
    }
    auto *setting = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                      QStringLiteral("text-scaling-factor"), this);
    connect(setting, &PortalSetting::valueChanged, this, &DesktopTextScale::setPortalValue);
}

qreal DesktopTextScale::scale() const {
    return m_portal.value_or(m_font.value_or(1.0));
}

qreal DesktopTextScale::ofFont(const QFont& font) {
    const qreal points = font.pointSizeF();
    return points > 0 ? points / kDesktopPointSize : 1.0;
}

std::optional<qreal> DesktopTextScale::ofPortalValue(const QVariant& value) {
    const QVariant inner = PortalSetting::unwrap(value);
    if (inner.metaType() != QMetaType::fromType<double>()) return std::nullopt;
    const qreal factor = inner.toDouble();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(factor >= 0.5 && factor <= 3.0)) return std::nullopt;
    return factor;
}

bool DesktopTextScale::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
        setFont(QGuiApplication::font());
    return QObject::eventFilter(watched, event);
}

void DesktopTextScale::setPortalValue(const QVariant& value) {
    const qreal before = scale();
    // An unusable value clears the portal factor, so a 12 pt font then takes over with 1.2.
    m_portal = ofPortalValue(value);
    if (scale() != before) emit changed();
}

void DesktopTextScale::setFont(const QFont& font) {
    const qreal before = scale();
    // While a portal factor is held, the new font is stored but changes nothing visible.
    m_font = ofFont(font);
    if (scale() != before) emit changed();
}

#include "moc_desktop_text_scale.cpp"
