#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <optional>

// The text size the desktop asks for, as a factor of the normal size (1.0
// when the desktop states none). Two places say it on a Linux desktop:
// GNOME's "text-scaling-factor", which the desktop portal passes on (the
// desktops whose portal answers for org.gnome.desktop.interface), and the
// general font that the platform theme reports (KDE's font size, a font set
// for the application). The portal's factor wins where it answers; the font
// counts against the usual 10 pt of a desktop, and only once a desktop theme
// states it: Qt's own 9 pt "Sans Serif" of a bare X session, and a platform
// without a desktop (offscreen), state nothing until the font is set.
class DesktopTextScale : public QObject {
    Q_OBJECT

  public:
    static constexpr qreal kDesktopPointSize = 10.0;

    explicit DesktopTextScale(QObject *parent = nullptr);
    [[nodiscard]] qreal scale() const;

    // The factor of a platform font; 1.0 for a font without a point size.
    [[nodiscard]] static qreal ofFont(const QFont& font);
    // The portal's text-scaling-factor (a double, possibly wrapped in
    // variants); none for anything else or a value outside 0.5 .. 3.
    [[nodiscard]] static std::optional<qreal> ofPortalValue(const QVariant& value);

  signals:
    void changed();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void setPortalValue(const QVariant& value);
    void setFont(const QFont& font);

    std::optional<qreal> m_portal;
    std::optional<qreal> m_font;
};
