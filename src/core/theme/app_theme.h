#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QQmlEngine;
class QJSEngine;
class DesktopTextScale;
class SystemColorScheme;
class ThemeModeController;

// One text style: size in logical pixels, CSS weight, and line height as a
// multiple of the size (0 keeps the toolkit's default).
struct TextStyle {
    qreal size = 14;
    int weight = 400;
    qreal lineHeight = 0;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The colour roles and text styles of one theme variant.
struct ThemeData {
    bool dark = false;
    QString fontFamily;

    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor inverseSurface, onInverseSurface;
    // Named colours: cards, dialogs, sheets, the navigation bar and field fills;
    // borders and dividers; the toast; a just-copied tick.
    QColor card, hairline, snackBackground, snackForeground, copied;

    qreal bodyLineHeight = 1.45;
    TextStyle displaySmall, headlineSmall, titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// The application's theme. light()/dark() build the two variants for a font
// family; the QML singleton shows the variant chosen by the theme mode
// ("system", "light", "dark"; "system" follows the desktop) in the current
// language's font.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY themeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY themeChanged)
    Q_PROPERTY(qreal bodyLineHeight READ bodyLineHeight NOTIFY themeChanged)
    // The desktop's text size clamped to 0.9 .. 1.2; the text styles below
    // carry it, and a view that sizes a text by hand multiplies by it.
    Q_PROPERTY(qreal textScale READ textScale NOTIFY themeChanged)

    Q_PROPERTY(QColor primary READ primary NOTIFY themeChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY themeChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY themeChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY themeChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY themeChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY themeChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY themeChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY themeChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY themeChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY themeChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY themeChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY themeChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY themeChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY themeChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY themeChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY themeChanged)
    Q_PROPERTY(QColor error READ error NOTIFY themeChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY themeChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY themeChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY themeChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY themeChanged)
    Q_PROPERTY(QColor card READ card NOTIFY themeChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY themeChanged)
    Q_PROPERTY(QColor snackBackground READ snackBackground NOTIFY themeChanged)
    Q_PROPERTY(QColor snackForeground READ snackForeground NOTIFY themeChanged)
    Q_PROPERTY(QColor copied READ copied NOTIFY themeChanged)

    Q_PROPERTY(QFont displaySmall READ displaySmall NOTIFY themeChanged)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall NOTIFY themeChanged)
    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY themeChanged)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY themeChanged)
    Q_PROPERTY(QFont titleSmall READ titleSmall NOTIFY themeChanged)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY themeChanged)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium NOTIFY themeChanged)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY themeChanged)
    Q_PROPERTY(QFont labelLarge READ labelLarge NOTIFY themeChanged)
    Q_PROPERTY(QFont labelMedium READ labelMedium NOTIFY themeChanged)
    Q_PROPERTY(QFont labelSmall READ labelSmall NOTIFY themeChanged)

  public:
    static constexpr qreal kMinTextScale = 0.9;
    static constexpr qreal kMaxTextScale = 1.2;

    static AppTheme *create(QQmlEngine *, QJSEngine *);
    ~AppTheme() override;

    [[nodiscard]] static ThemeData light(const QString& fontFamily);
    [[nodiscard]] static ThemeData dark(const QString& fontFamily);
    // A style as a font of the given family, its size times scale.
    [[nodiscard]] static QFont fontOf(const TextStyle& style, const QString& family,
                                      qreal scale = 1.0);

    // Takes the mode from the user's setting from now on (the QML singleton
    // does this when it is first made).
    void follow(ThemeModeController& controller);
    // Replaces the desktop preference source (tests pass a fake).
    void setSystemScheme(std::unique_ptr<SystemColorScheme> scheme);
    // The text size the desktop asks for, until the desktop says otherwise
    // (tests set it directly).
    void setSystemTextScale(qreal scale);
    [[nodiscard]] qreal textScale() const { return m_textScale; }

    [[nodiscard]] QString mode() const { return m_mode; }
    // "light", "dark" or "system"; anything else reads as "system".
    void setMode(const QString& mode);
    [[nodiscard]] const ThemeData& current() const { return m_data; }
    [[nodiscard]] bool isDark() const { return m_data.dark; }
    [[nodiscard]] QString fontFamily() const { return m_data.fontFamily; }
    [[nodiscard]] qreal bodyLineHeight() const { return m_data.bodyLineHeight; }

#define KORVALT_THEME_COLOR(name)       \
    [[nodiscard]] QColor name() const { \
        return m_data.name;             \
    }
    KORVALT_THEME_COLOR(primary)
    KORVALT_THEME_COLOR(onPrimary)
    KORVALT_THEME_COLOR(primaryContainer)
    KORVALT_THEME_COLOR(onPrimaryContainer)
    KORVALT_THEME_COLOR(inversePrimary)
    KORVALT_THEME_COLOR(secondary)
    KORVALT_THEME_COLOR(onSecondary)
    KORVALT_THEME_COLOR(secondaryContainer)
    KORVALT_THEME_COLOR(onSecondaryContainer)
    KORVALT_THEME_COLOR(tertiary)
    KORVALT_THEME_COLOR(onTertiary)
    KORVALT_THEME_COLOR(surface)
    KORVALT_THEME_COLOR(onSurface)
    KORVALT_THEME_COLOR(onSurfaceVariant)
    KORVALT_THEME_COLOR(surfaceContainerLowest)
    KORVALT_THEME_COLOR(surfaceContainerLow)
    KORVALT_THEME_COLOR(surfaceContainer)
    KORVALT_THEME_COLOR(surfaceContainerHigh)
    KORVALT_THEME_COLOR(surfaceContainerHighest)
    KORVALT_THEME_COLOR(outline)
    KORVALT_THEME_COLOR(outlineVariant)
    KORVALT_THEME_COLOR(error)
    KORVALT_THEME_COLOR(onError)
    KORVALT_THEME_COLOR(errorContainer)
    KORVALT_THEME_COLOR(onErrorContainer)
    KORVALT_THEME_COLOR(inverseSurface)
    KORVALT_THEME_COLOR(onInverseSurface)
    KORVALT_THEME_COLOR(card)
    KORVALT_THEME_COLOR(hairline)
    KORVALT_THEME_COLOR(snackBackground)
    KORVALT_THEME_COLOR(snackForeground)
    KORVALT_THEME_COLOR(copied)
#undef KORVALT_THEME_COLOR

#define KORVALT_THEME_FONT(name)                                    \
    [[nodiscard]] QFont name() const {                              \
        return fontOf(m_data.name, m_data.fontFamily, m_textScale); \
    }
    KORVALT_THEME_FONT(displaySmall)
    KORVALT_THEME_FONT(headlineSmall)
    KORVALT_THEME_FONT(titleLarge)
    KORVALT_THEME_FONT(titleMedium)
    KORVALT_THEME_FONT(titleSmall)
    KORVALT_THEME_FONT(bodyLarge)
    KORVALT_THEME_FONT(bodyMedium)
    KORVALT_THEME_FONT(bodySmall)
    KORVALT_THEME_FONT(labelLarge)
    KORVALT_THEME_FONT(labelMedium)
    KORVALT_THEME_FONT(labelSmall)
#undef KORVALT_THEME_FONT

    // A colour with its alpha set to percent (the channels unchanged).
    Q_INVOKABLE [[nodiscard]] static QColor alpha(const QColor& color, qreal percent);

  signals:
    void modeChanged();
    void themeChanged();

  private:
    friend AppTheme& appThemeProvider();
    explicit AppTheme(QObject *parent = nullptr);
    [[nodiscard]] static ThemeData build(bool dark, const QString& fontFamily);
    void refresh();

    QString m_mode = QStringLiteral("system");
    std::unique_ptr<SystemColorScheme> m_system;
    std::unique_ptr<DesktopTextScale> m_desktopText;
    qreal m_textScale = 1.0;
    QMetaObject::Connection m_modeConnection;
    ThemeData m_data;
};

AppTheme& appThemeProvider();
