/*
 * Turns each value that PortalSetting reports into a dark flag and emits changed() only when the
 * flag flips, so a move from 0 to 2 passes silently.
 */
#include "core/theme/portal_color_scheme.h"

#include "core/theme/portal_setting.h"

PortalColorScheme::PortalColorScheme(QObject *parent) : SystemColorScheme(parent) {
    auto *setting = new PortalSetting(QStringLiteral("org.freedesktop.appearance"),
                                      QStringLiteral("color-scheme"), this);
    connect(setting, &PortalSetting::valueChanged, this, &PortalColorScheme::apply);
}

bool PortalColorScheme::isDarkValue(const QVariant& value) {
    bool ok = false;
    const uint scheme = PortalSetting::unwrap(value).toUInt(&ok);
    // A value that does not convert to a number leaves ok false and counts as light.
    return ok && scheme == 1;
}

void PortalColorScheme::apply(const QVariant& value) {
    const bool dark = isDarkValue(value);
    if (dark == m_dark) return;
    m_dark = dark;
    emit changed();
}

#include "moc_portal_color_scheme.cpp"
