#pragma once

#include "core/theme/system_color_scheme.h"

// Reads org.freedesktop.appearance color-scheme from the desktop portal's
// settings and follows its changes. Without a session bus or a portal it
// stays light.
class PortalColorScheme : public SystemColorScheme {
    Q_OBJECT

  public:
    explicit PortalColorScheme(QObject *parent = nullptr);
    [[nodiscard]] bool prefersDark() const override { return m_dark; }

    // The portal's value: 1 prefers dark, 0 (no preference) and 2 prefer light.
    [[nodiscard]] static bool isDarkValue(const QVariant& value);

  private:
    void apply(const QVariant& value);
    bool m_dark = false;
};
